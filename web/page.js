// The page around the PC: it owns the runs, the page's clock and the waits. Each run is
// a new instance of the compiled module (kaleidrome.js), handed a `page` object through
// which the web display (src/host/web/WebDisplay.cpp) shows the screen, takes keys and
// waits:
//
//   input.js press -> page.queue -> takeKey()       present(pixels) -> putImageData
//   waitInput(ms) -> a promise: a timer or the next key, whichever comes first
//   share(cells) -> the page's clock (which stands still while the page is hidden) and
//                   the queue's length, mirrored into the PC's memory
//   runEnded(status) -> the exit screen stays, Enter, a tap or the button starts a new run
//
// A hidden page runs nothing: the waiting run's timer is not set again until the page
// is shown, and the page's clock leaves the hidden stretch out, so the PC goes on from
// the moment it was hidden. Opened from disk (file://), the page cannot fetch the PC and
// says so instead of loading it.
//
// Events for whoever watches the page (the browser tests), on the canvas:
// "kaleidrome-frame" after each picture ({width, height, time, clockMs, text}),
// "kaleidrome-key" for each press queued for the PC, "kaleidrome-ended" when a run
// ends; body[data-state] is loading, running, ended, error or needs-server.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const statusLine = document.getElementById('status');
  const restartButton = document.getElementById('restart');
  const context = canvas.getContext('2d', { alpha: false });
  const monitor = window.KaleidromeMonitor;
  const input = window.KaleidromeInput;

  function setState(state, text) {
    document.body.dataset.state = state;
    statusLine.textContent = text;
  }

  if (window.location.protocol === 'file:') {
    setState('needs-server',
      'This page needs a web server: browsers do not let a page opened from disk (file://) fetch its ' +
      'program, kaleidrome.wasm. Run web/serve.sh and open http://127.0.0.1:8000/, or serve this folder ' +
      'with any static web server.');
    return;
  }

  // ---- the page's clock -------------------------------------------------------------------

  let hiddenSince = document.hidden ? performance.now() : null;
  let hiddenMs = 0;
  const clockMs = () => (hiddenSince === null ? performance.now() : hiddenSince) - hiddenMs;

  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      if (hiddenSince === null) hiddenSince = performance.now();
    } else if (hiddenSince !== null) {
      hiddenMs += performance.now() - hiddenSince;
      hiddenSince = null;
    }
    if (current) current.visibilityChanged();
  });

  // ---- one run ----------------------------------------------------------------------------

  let current = null;

  function makePage() {
    const queue = [];
    let waiter = null;
    let rearm = null;
    let cells = null;
    const page = {
      query: window.location.search,
      retired: false,
      shown: false,
      ended: false,
      failed: false,

      present(pixels, width, height, pcClockMs, text) {
        if (page.retired) return;
        monitor.setPicture(width, height, text);
        const image = new ImageData(new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, pixels.length), width, height);
        context.putImageData(image, 0, 0);
        if (!page.shown && !page.failed) {
          page.shown = true;
          setState('running', input.runningHelp);
        }
        const detail = { width, height, time: performance.now(), clockMs: pcClockMs, text };
        canvas.dispatchEvent(new CustomEvent('kaleidrome-frame', { bubbles: true, detail }));
      },

      // The cells in the PC's memory that mirror the clock and the queue (WebDisplay.cpp).
      share(writers) {
        cells = writers;
        page.shareClock();
        cells.queued(queue.length);
      },

      shareClock() {
        if (cells) cells.clock(hiddenMs, hiddenSince === null ? -1 : hiddenSince - hiddenMs);
      },

      pushKey(press) {
        queue.push(press);
        if (cells) cells.queued(queue.length);
        canvas.dispatchEvent(new CustomEvent('kaleidrome-key', { bubbles: true, detail: { key: press.key, code: press.code } }));
        if (waiter) waiter();
      },

      takeKey() {
        const press = queue.length > 0 ? queue.shift() : null;
        if (cells) cells.queued(queue.length);
        return press;
      },

      // Resolves after `ms` of the page's time (none: never), or at the next key press.
      waitInput(ms) {
        return new Promise((resolve) => {
          if (page.retired || queue.length > 0) {
            resolve();
            return;
          }
          const until = ms >= 0 ? clockMs() + ms : Infinity;
          let timer = 0;
          const finish = () => {
            if (waiter !== finish) return;
            waiter = null;
            rearm = null;
            clearTimeout(timer);
            resolve();
          };
          const arm = () => {
            clearTimeout(timer);
            if (document.hidden || until === Infinity) return;
            timer = setTimeout(() => document.hidden || finish(), Math.max(0, until - clockMs()));
          };
          waiter = finish;
          rearm = arm;
          arm();
        });
      },

      visibilityChanged() {
        page.shareClock();
        if (rearm) rearm();
      },

      retire() {
        page.retired = true;
        if (waiter) waiter();
      },

      restartRequested() {
        return page.retired;
      },

      runEnded(status, reason) {
        if (page.retired) return;
        page.ended = true;
        restartButton.hidden = false;
        if (!page.failed) {  // else the error stays on the status line
          const how = reason === 'exit' ? 'The demo ended' : 'The run was ended (' + reason + ')';
          setState('ended', how + ', exit status ' + status + '. ' + input.endedHelp);
        }
        canvas.dispatchEvent(new CustomEvent('kaleidrome-ended', { bubbles: true, detail: { status, reason } }));
      },

      showError(message) {
        if (page.retired) return;
        page.failed = true;
        setState('error', 'kaleidrome: ' + message);
        restartButton.hidden = false;
      },
    };
    return page;
  }

  // The compiled code is fetched and compiled once; each run gets a fresh instance of it.
  let compiled = null;
  function instantiateWasm(imports, receive) {
    if (!compiled) compiled = WebAssembly.compileStreaming(fetch('kaleidrome.wasm'));
    compiled
      .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
      .catch((error) => current && current.showError('the PC could not be loaded: ' + error));
    return {};
  }

  function start() {
    if (current) current.retire();
    const page = makePage();
    current = page;
    setState('loading', 'Loading the PC…');
    restartButton.hidden = true;
    KaleidromeModule({
      page,
      instantiateWasm,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: (what) => page.showError('the PC stopped: ' + what),
    });
  }

  input.attach({
    running: () => current !== null && !current.ended && !current.failed,
    ended: () => current !== null && (current.ended || current.failed),
    type: (press) => current.pushKey(press),
    restart: start,
  });

  restartButton.addEventListener('click', () => {
    restartButton.blur();
    start();
  });

  // The PC itself, loaded only now that the page knows it has a server.
  const script = document.createElement('script');
  script.src = 'kaleidrome.js';
  script.onload = start;
  script.onerror = () => setState('error', 'kaleidrome: the PC could not be loaded: kaleidrome.js is missing');
  document.body.appendChild(script);
})();
