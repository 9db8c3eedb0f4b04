// The page around the PC: it owns the canvas, the keyboard and the runs. Each run is a
// new instance of the compiled module (kaleidrome.js), handed a `page` object through
// which the web display (src/host/web/WebDisplay.cpp) shows the screen, takes
// keys and waits:
//
//   keydown -> page.queue -> takeKey()           present(pixels) -> putImageData
//   waitInput(ms) -> a promise: a timer or the next key, whichever comes first
//   runEnded(status) -> the exit screen stays, Enter or the button starts a new run
//
// Events for whoever watches the page (the browser tests): "kaleidrome-frame" on the
// canvas after each picture, "kaleidrome-ended" when a run ends; body[data-state] is
// loading, running, ended or error.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const area = document.getElementById('screen-area');
  const statusLine = document.getElementById('status');
  const restartButton = document.getElementById('restart');
  const context = canvas.getContext('2d', { alpha: false });

  const RunningHelp = 'Keys go to the PC: Esc ends the demo, P shows polygons, H the help screen.';

  // ---- the monitor's shape ------------------------------------------------------------

  // A PC monitor is 4:3 whatever the mode's resolution. The width is a whole multiple
  // of the mode's columns in device pixels when that costs little of the window, so
  // that every column is equally wide; otherwise the picture fills the window.
  const SnapShare = 0.85;
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    let width = Math.min(area.clientWidth, (area.clientHeight * 4) / 3);
    const whole = Math.floor((width * ratio) / canvas.width);
    if (whole >= 1 && whole * canvas.width >= SnapShare * width * ratio) width = (whole * canvas.width) / ratio;
    canvas.style.width = width + 'px';
    canvas.style.height = (width * 3) / 4 + 'px';
  }
  window.addEventListener('resize', fitCanvas);
  fitCanvas();

  // ---- turns that are not timers --------------------------------------------------------

  // A timer set from a timer's callback is held back to at least 4 ms after a few
  // rounds, which would stretch the demo's 1 ms pauses; a message is not. Every wake-up
  // goes through a message, so the next timer starts unthrottled.
  const channel = new MessageChannel();
  const woken = [];
  channel.port1.onmessage = () => {
    const wake = woken.shift();
    if (wake) wake();
  };
  function wakeSoon(wake) {
    woken.push(wake);
    channel.port2.postMessage(0);
  }

  // The last stretch of a wait is taken in message turns, as a timer may fire late.
  const TimerLeadMs = 2;

  // ---- one run ----------------------------------------------------------------------------

  let current = null;

  function makePage() {
    const queue = [];
    let waiter = null;
    const page = {
      query: window.location.search,
      retired: false,
      ended: false,
      failed: false,

      present(pixels, width, height) {
        if (page.retired) return;
        if (canvas.width !== width || canvas.height !== height) {
          canvas.width = width;
          canvas.height = height;
          fitCanvas();
        }
        const image = new ImageData(new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, pixels.length), width, height);
        context.putImageData(image, 0, 0);
        canvas.dispatchEvent(new CustomEvent('kaleidrome-frame', { bubbles: true, detail: { width, height, time: performance.now() } }));
      },

      pushKey(press) {
        queue.push(press);
        if (waiter) waiter();
      },

      takeKey() {
        return queue.length > 0 ? queue.shift() : null;
      },

      waitInput(ms) {
        return new Promise((resolve) => {
          if (page.retired || queue.length > 0) {
            wakeSoon(resolve);
            return;
          }
          let timer = 0;
          const finish = () => {
            if (waiter !== finish) return;
            waiter = null;
            clearTimeout(timer);
            wakeSoon(resolve);
          };
          waiter = finish;
          if (ms >= 0) {
            if (ms > TimerLeadMs) timer = setTimeout(finish, ms - TimerLeadMs);
            else finish();
          }
        });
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
          document.body.dataset.state = 'ended';
          const how = reason === 'exit' ? 'The demo ended' : 'The run was ended (' + reason + ')';
          statusLine.textContent = how + ', exit status ' + status + '. Press Enter or click Restart to run it again.';
        }
        canvas.dispatchEvent(new CustomEvent('kaleidrome-ended', { bubbles: true, detail: { status, reason } }));
      },

      showError(message) {
        if (page.retired) return;
        page.failed = true;
        document.body.dataset.state = 'error';
        statusLine.textContent = 'kaleidrome: ' + message;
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
    document.body.dataset.state = 'running';
    statusLine.textContent = RunningHelp;
    restartButton.hidden = true;
    KaleidromeModule({
      page,
      instantiateWasm,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: (what) => page.showError('the PC stopped: ' + what),
    });
  }

  // ---- keys ---------------------------------------------------------------------------------

  window.addEventListener('keydown', (event) => {
    if (event.metaKey || event.isComposing) return;  // the system's and the input method's
    if (!current) return;
    if (current.ended || current.failed) {
      if (event.key === 'Enter' && !event.repeat && document.activeElement !== restartButton) {
        event.preventDefault();
        start();
      }
      return;
    }
    event.preventDefault();
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    current.pushKey({
      key: event.key,
      code: event.code,
      shift: event.shiftKey,
      ctrl: event.ctrlKey && !altGraph,
      alt: event.altKey && !altGraph,
    });
  });

  restartButton.addEventListener('click', () => {
    restartButton.blur();
    start();
  });

  start();
})();
