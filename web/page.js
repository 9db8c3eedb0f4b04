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
//   offerRunFile(get) -> "Save this run" and "Copy share link" ask get() for the run file
//
// A run is started from a query: the address's, or for a run file opened on the page
// (the file input, or dropped on it) `?replay=` and the file, as the share link has it.
// A restart runs the same query again.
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
  const saveLink = document.getElementById('save-run');
  const shareButton = document.getElementById('share');
  const shareField = document.getElementById('share-link');
  const fileInput = document.getElementById('run-file');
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
  let runQuery = window.location.search;

  const replays = (query) => new URLSearchParams(query).has('replay');

  function makePage(query) {
    const queue = [];
    let waiter = null;
    let rearm = null;
    let cells = null;
    const page = {
      query,
      startedAt: new Date(),
      runFile: null,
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
          setState('running', (replays(page.query) ? 'Replaying a saved run; keys typed are added to it. ' : '') +
            input.runningHelp);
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

      // `get` gives the run file of the run so far (WebMain.cpp's KaleidromeRunFile).
      offerRunFile(get) {
        if (page.retired) return;
        page.runFile = get;
        saveLink.hidden = false;
        shareButton.hidden = false;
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
        // A run that could not start shows no screen, not the one before it.
        if (!page.shown) context.clearRect(0, 0, canvas.width, canvas.height);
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

  function start(query = runQuery) {
    if (current) current.retire();
    runQuery = query;
    const page = makePage(query);
    current = page;
    setState('loading', 'Loading the PC…');
    restartButton.hidden = true;
    saveLink.hidden = true;
    shareButton.hidden = true;
    shareField.hidden = true;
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

  // ---- saved runs ---------------------------------------------------------------------------

  const runText = () => (current && current.runFile && !current.retired ? current.runFile() : '');
  const twoDigits = (n) => String(n).padStart(2, '0');
  // kaleidrome-YYYYMMDD-HHMMSS.run, from the local time the run started.
  function runFileName(date) {
    const day = `${date.getFullYear()}${twoDigits(date.getMonth() + 1)}${twoDigits(date.getDate())}`;
    const time = `${twoDigits(date.getHours())}${twoDigits(date.getMinutes())}${twoDigits(date.getSeconds())}`;
    return `kaleidrome-${day}-${time}.run`;
  }

  // The file is made at the click, so it holds the run up to now (and its end, once it
  // has ended).
  saveLink.addEventListener('click', (event) => {
    saveLink.blur();
    const text = runText();
    if (!text) {
      event.preventDefault();
      return;
    }
    if (saveLink.href.startsWith('blob:')) URL.revokeObjectURL(saveLink.href);
    saveLink.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    saveLink.download = runFileName(current.startedAt);
  });

  const shareLink = (text) => window.location.origin + window.location.pathname + '?replay=' + encodeURIComponent(text);
  shareButton.addEventListener('click', () => {
    shareButton.blur();
    const text = runText();
    if (!text) return;
    shareField.value = shareLink(text);
    const showField = () => {
      shareField.hidden = false;
      shareField.focus();
      shareField.select();
    };
    if (!navigator.clipboard || !navigator.clipboard.writeText) {
      showField();
      return;
    }
    navigator.clipboard.writeText(shareField.value).then(() => {
      shareField.hidden = true;
      shareButton.textContent = 'Link copied';
      setTimeout(() => (shareButton.textContent = 'Copy share link'), 2000);
    }, showField);
  });

  function replayFile(file) {
    file.text().then(
      (text) => start('?replay=' + encodeURIComponent(text)),
      (error) => setState('error', `kaleidrome: ${file.name}: ${error}`));
  }

  fileInput.addEventListener('change', () => {
    const file = fileInput.files[0];
    fileInput.value = '';  // the same file again is a change too
    if (file) replayFile(file);
  });

  const carriesFiles = (event) => event.dataTransfer && [...event.dataTransfer.types].includes('Files');
  window.addEventListener('dragover', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
    document.body.classList.add('dragging');
  });
  window.addEventListener('dragleave', (event) => {
    if (event.relatedTarget === null) document.body.classList.remove('dragging');
  });
  window.addEventListener('drop', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    document.body.classList.remove('dragging');
    if (event.dataTransfer.files.length > 0) replayFile(event.dataTransfer.files[0]);
  });

  // The PC itself, loaded only now that the page knows it has a server.
  const script = document.createElement('script');
  script.src = 'kaleidrome.js';
  script.onload = () => start();
  script.onerror = () => setState('error', 'kaleidrome: the PC could not be loaded: kaleidrome.js is missing');
  document.body.appendChild(script);
})();
