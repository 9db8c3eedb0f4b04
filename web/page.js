// The page around the PC: it owns the runs, the page's clock, the waits and the
// controls. Each run is a new instance of the compiled module (kaleidrome.js), handed a
// `page` object through which the web display (src/host/web/WebFrontend.cpp) shows the
// screen, takes keys and waits:
//
//   input.js press -> page.queue -> takeKey()  present(pixels, areas) -> monitor.draw
//   waitInput(ms) -> a promise: a timer or the next key, whichever comes first
//   share(cells) -> the page's clock (which stands still while the page is hidden or
//                   paused), the queue's length, the restart request and the canvas's
//                   size in device pixels, mirrored into the PC's memory; a new size
//                   wakes the PC, which draws the picture afresh at that size
//   screen(name) -> the status line and the keys that act on that screen
//   runEnded(status) -> the exit screen stays, Enter, a tap or the button starts a new run
//   offerControls(c) -> the run file, a check of a query, a screenshot, a recording
//
// A run is started from a query: the address's, or for a run file opened on the page
// (the file button, or dropped on it) `?replay=` and the file, as the share link has it.
// A restart runs the same query again; the settings panel runs another.
//
// A hidden or paused page runs nothing: the waiting run's timer is not set again until
// the page is shown and resumed, and the page's clock leaves that stretch out, so the PC
// goes on from the moment it stopped. Opened from disk (file://), the served page cannot
// fetch the PC and says so; the single-file page (kaleidrome.html) holds it.
//
// Events for whoever watches the page (the browser tests), on the canvas:
// "kaleidrome-frame" after each picture ({width, height: the screen's own resolution;
// canvasWidth, canvasHeight: the canvas's, which the screen was scaled to; areas: the
// rectangles put, [x, y, width, height] each; device: the size told to the PC; time,
// clockMs, text}),
// "kaleidrome-key" for each press queued for the PC, "kaleidrome-ended" when a run
// ends, "kaleidrome-screen" when the demo's screen becomes another ({name});
// body[data-state] is loading, running, paused, ended, error or needs-server and
// body[data-screen] the demo's screen.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const statusLine = document.getElementById('status');
  const notice = document.getElementById('notice');
  const noticeText = document.getElementById('notice-text');
  const restartButton = document.getElementById('restart');
  const againButton = document.getElementById('again');
  const pauseButton = document.getElementById('pause');
  const shotButton = document.getElementById('screenshot');
  const recordButton = document.getElementById('record');
  const settingsButton = document.getElementById('settings-button');
  const settingsForm = document.getElementById('settings');
  const saveLink = document.getElementById('save-run');
  const shareButton = document.getElementById('share');
  const shareField = document.getElementById('share-link');
  const openButton = document.getElementById('open-run');
  const fileInput = document.getElementById('run-file');
  const spaceKey = document.querySelector('#keys [data-key=" "]');
  const monitor = window.KaleidromeMonitor;
  const input = window.KaleidromeInput;
  const touch = input.touch;
  const singleFile = typeof window.KaleidromeWasm === 'string';

  const emit = (name, detail) => canvas.dispatchEvent(new CustomEvent(name, { bubbles: true, detail }));

  // ---- what the page says ------------------------------------------------------------------

  // The demo's screens (src/host/web/ScreenGuide.h): what each is, the keys that act
  // there, and what the Space key is called on it.
  const Screens = {
    'start-help': {
      text: touch ? 'The help screen. Tap the picture or Start to begin; Esc ends the demo.'
        : 'The help screen. Any key starts the random display; Esc ends the demo.',
      space: 'Start',
    },
    random: {
      text: touch ? 'The random display: P shows polygons, H the help screen, Clear (or a tap) a fresh screen, Esc ends the demo.'
        : 'The random display: P shows polygons, H the help screen, Esc ends the demo; any other key clears the screen.',
      space: 'Clear',
    },
    polygon: {
      text: touch ? 'The polygon display: Back (or a tap) returns to the random display, H shows the help screen, Esc ends the demo.'
        : 'The polygon display: any key returns to the random display, H shows the help screen, Esc ends the demo.',
      space: 'Back',
    },
    help: {
      text: touch ? 'The help screen: Back (or a tap) returns to the display; Esc ends the demo.'
        : 'The help screen: any key but Esc returns to the display; Esc ends the demo.',
      space: 'Back',
    },
    exit: { text: 'The exit screen: the demo is ending.', space: '' },
  };

  // A line of the command line's (ParsePageQuery, the run file's reader) in the page's
  // words.
  function inPageWords(message) {
    let match = /^--replay: (.*)$/.exec(message);
    if (match) return `This saved run cannot be replayed: ${match[1]}.`;
    match = /^page option '([^']*)' is not available in the browser/.exec(message);
    if (match) {
      return `The address asks for “${match[1]}”, which the page does not have. It takes adapter, ` +
        'video-memory, mono, seed, keys, stop-after, monitor, capture-aspect and replay.';
    }
    match = /^--([a-z-]+): (.*)$/.exec(message);
    if (match) return `The address's ${match[1]} cannot be used: ${match[2]}.`;
    match = /^--([a-z-]+) (.*)$/.exec(message);
    if (match) return `The address's ${match[1]} ${match[2]}.`;
    match = /^malformed %-escape in the page option '(.*)'$/.exec(message);
    if (match) return `The address's “${match[1]}” has a broken %-escape.`;
    return `The PC could not start: ${message}.`;
  }

  function showNotice(text, dismissable) {
    noticeText.textContent = text;
    notice.querySelector('button').hidden = !dismissable;
    notice.hidden = false;
  }
  const hideNotice = () => (notice.hidden = true);
  document.getElementById('notice-close').addEventListener('click', () => {
    hideNotice();
    canvas.focus({ preventScroll: true });
  });

  let current = null;

  // The status line and the keys, from the run's state and screen.
  function refresh() {
    const page = current;
    const state = document.body.dataset.state;
    const screen = page && page.screenName;
    document.body.dataset.screen = screen || '';
    let text = '';
    if (state === 'loading') text = 'Loading the PC…';
    else if (state === 'error') text = 'The PC could not start: see the message over the picture.';
    else if (state === 'ended') {
      const how = page.endReason === 'exit' ? 'The demo ended' : `The run was ended (${page.endReason}`;
      text = `${how}${page.endReason === 'exit' ? ' (' : ', '}exit status ${page.endStatus}). ` +
        (touch ? 'Tap the picture or Again to run it again.' : 'Press Enter or Restart to run it again.');
    } else if (state === 'paused') {
      text = 'Paused: the PC\'s clock stands still. Resume, the Pause key or a tap on the picture goes on.';
    } else if (state === 'running') {
      text = (replays(page.query) ? 'Replaying a saved run; keys typed are added to it. ' : '') +
        (screen ? Screens[screen].text : 'The PC is starting.');
    }
    if (recording) text += ' Recording a GIF.';
    if (state !== 'needs-server') statusLine.textContent = text;

    const shown = state === 'ended' ? 'ended' : state === 'running' ? screen : null;
    for (const key of document.querySelectorAll('#keys button')) {
      key.hidden = !shown || !key.dataset.screens.split(' ').includes(shown);
    }
    if (screen && Screens[screen].space) spaceKey.textContent = Screens[screen].space;
    const live = state === 'running' || state === 'paused';
    pauseButton.disabled = !live;
    pauseButton.textContent = state === 'paused' ? 'Resume' : 'Pause';
    pauseButton.setAttribute('aria-pressed', String(state === 'paused'));
    shotButton.disabled = !(live || state === 'ended') || !page.controls;
    recordButton.disabled = !recording && (!live || !page.controls);
    recordButton.textContent = recording ? 'Stop recording' : 'Record GIF';
    recordButton.setAttribute('aria-pressed', String(recording));
    restartButton.hidden = !(state === 'ended' || state === 'error' || live);
    const keeps = page && page.controls && !page.failed && (live || state === 'ended');
    saveLink.hidden = !keeps;
    shareButton.hidden = !keeps;
    if (!keeps) shareField.hidden = true;
  }

  function setState(state) {
    document.body.dataset.state = state;
    refresh();
  }

  if (window.location.protocol === 'file:' && !singleFile) {
    document.body.dataset.state = 'needs-server';
    statusLine.textContent =
      'This page needs a web server: browsers do not let a page opened from disk (file://) fetch its ' +
      'program, kaleidrome.wasm. Open kaleidrome.html instead, the page in one file that web/build.sh ' +
      'makes beside this folder, or run web/serve.sh and open http://127.0.0.1:8000/ (any static web ' +
      'server will do).';
    return;
  }

  // ---- the page's clock ---------------------------------------------------------------------

  // The clock stops while the page is hidden or paused, and goes on from there.
  let hidden = document.hidden;
  let paused = false;
  let stoppedSince = hidden ? performance.now() : null;
  let stoppedMs = 0;
  const clockMs = () => (stoppedSince === null ? performance.now() : stoppedSince) - stoppedMs;
  const stopped = () => hidden || paused;

  function clockChanged() {
    if (stopped() && stoppedSince === null) stoppedSince = performance.now();
    if (!stopped() && stoppedSince !== null) {
      stoppedMs += performance.now() - stoppedSince;
      stoppedSince = null;
    }
    if (current) current.clockChanged();
  }

  document.addEventListener('visibilitychange', () => {
    hidden = document.hidden;
    clockChanged();
  });

  function setPaused(value) {
    if (!current || current.ended || current.failed || paused === value) return;
    paused = value;
    clockChanged();
    setState(paused ? 'paused' : 'running');
  }

  // ---- one run -------------------------------------------------------------------------------

  let runQuery = window.location.search;
  let recording = false;

  const replays = (query) => readQuery(query).some(([name]) => name === 'replay');

  function makePage(query) {
    const queue = [];
    let waiter = null;
    let rearm = null;
    let cells = null;
    const page = {
      query,
      startedAt: new Date(),
      controls: null,
      screenName: null,
      retired: false,
      shown: false,
      ended: false,
      failed: false,
      endStatus: 0,
      endReason: '',

      present(pixels, canvasWidth, canvasHeight, areas, width, height, pcClockMs, text) {
        if (page.retired) return;
        monitor.draw(pixels, canvasWidth, canvasHeight, areas);
        if (!page.shown && !page.failed) {
          page.shown = true;
          setState('running');
        }
        const device = cells ? cells.canvasSize() : [0, 0];
        emit('kaleidrome-frame', {
          width, height, canvasWidth, canvasHeight, areas, time: performance.now(), clockMs: pcClockMs, text, device,
        });
      },

      screen(name) {
        if (page.retired) return;
        page.screenName = name;
        refresh();
        emit('kaleidrome-screen', { name });
      },

      // The cells in the PC's memory that mirror the page (WebFrontend.cpp).
      share(writers) {
        cells = writers;
        page.shareClock();
        cells.queued(queue.length);
        if (page.retired) cells.restart();
        monitor.onDeviceSize((width, height) => {
          if (page.retired) return;
          cells.canvas(width, height);
          // The PC draws at the new size at once rather than at its next wake-up (up to 2 s
          // away in the polygon display); it goes back to its wait from there.
          if (waiter) waiter();
        });
      },

      shareClock() {
        if (cells) cells.clock(stoppedMs, stoppedSince === null ? -1 : stoppedSince - stoppedMs);
      },

      pushKey(press) {
        queue.push(press);
        if (cells) cells.queued(queue.length);
        emit('kaleidrome-key', { key: press.key, code: press.code });
        if (waiter) waiter();
      },

      takeKey() {
        const press = queue.length > 0 ? queue.shift() : null;
        if (cells) cells.queued(queue.length);
        return press;
      },

      // Resolves after `ms` of the page's time (none: never), or at the next key press.
      // The timer is a macrotask, so the browser paints and takes input in between.
      waitInput(ms) {
        return new Promise((resolve) => {
          if (page.retired || queue.length > 0) {
            setTimeout(resolve, 0);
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
            if (stopped() || until === Infinity) return;
            timer = setTimeout(() => stopped() || finish(), Math.max(0, until - clockMs()));
          };
          waiter = finish;
          rearm = arm;
          arm();
        });
      },

      clockChanged() {
        page.shareClock();
        if (rearm) rearm();
      },

      // A new run replaces this one: the PC's next wait ends it (its stop request).
      retire() {
        page.retired = true;
        if (cells) cells.restart();
        if (waiter) waiter();
      },

      offerControls(controls) {
        if (page.retired) return;
        page.controls = controls;
        refresh();
      },

      runEnded(status, reason) {
        if (page.retired) return;
        page.ended = true;
        page.endStatus = status;
        page.endReason = reason;
        if (recording) finishRecording();
        if (!page.failed) setState('ended');  // else the error stays
        emit('kaleidrome-ended', { status, reason });
      },

      showError(message) {
        if (page.retired) return;
        page.failed = true;
        // A run that could not start shows no screen, not the one before it.
        if (!page.shown) monitor.clear();
        showNotice(inPageWords(message), false);
        setState('error');
      },
    };
    return page;
  }

  // The compiled code is compiled once; each run gets a fresh instance of it. The
  // single-file page holds it as base64.
  let compiled = null;
  function wasmBytes() {
    const text = atob(window.KaleidromeWasm);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }
  function instantiateWasm(imports, receive) {
    if (!compiled) {
      compiled = singleFile ? WebAssembly.compile(wasmBytes()) : WebAssembly.compileStreaming(fetch('kaleidrome.wasm'));
    }
    compiled
      .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
      .catch((error) => current && current.showError('the PC could not be loaded: ' + error));
    return {};
  }

  function start(query = runQuery) {
    if (recording) finishRecording();
    if (current) current.retire();
    runQuery = query;
    paused = false;
    clockChanged();
    hideNotice();
    const page = makePage(query);
    current = page;
    setState('loading');
    KaleidromeModule({
      page,
      instantiateWasm,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: (what) => page.showError('the PC stopped: ' + what),
    });
  }

  // A run file, or settings, replace the run only when the PC takes them: a file that
  // --replay would refuse is one line over the picture, and the run goes on.
  function replaceRun(query, what) {
    const page = current;
    if (page && page.controls && !page.failed && !page.retired) {
      const error = page.controls.check(query);
      if (error) {
        showNotice(`${inPageWords(error)} ${what}`, true);
        return false;
      }
    }
    start(query);
    return true;
  }

  input.attach({
    running: () => current !== null && !current.ended && !current.failed && current.shown,
    ended: () => current !== null && (current.ended || current.failed),
    paused: () => paused,
    type: (press) => current.pushKey(press),
    restart: () => start(),
    togglePause: () => setPaused(!paused),
  });

  restartButton.addEventListener('click', () => start());
  againButton.addEventListener('click', () => start());
  pauseButton.addEventListener('click', () => setPaused(!paused));

  // ---- files for the visitor -------------------------------------------------------------------

  const twoDigits = (n) => String(n).padStart(2, '0');
  // YYYYMMDD-HHMMSS in local time.
  function stamp(date) {
    const day = `${date.getFullYear()}${twoDigits(date.getMonth() + 1)}${twoDigits(date.getDate())}`;
    return `${day}-${twoDigits(date.getHours())}${twoDigits(date.getMinutes())}${twoDigits(date.getSeconds())}`;
  }

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  // A screenshot: the picture as the command's screenshot takes it (its capture look),
  // as a PNG. Numbered as the command numbers its own.
  let screenshots = 0;
  shotButton.addEventListener('click', () => {
    if (!current || !current.controls) return;
    const shot = current.controls.screenshot();
    if (!shot.width) return;
    const picture = document.createElement('canvas');
    picture.width = shot.width;
    picture.height = shot.height;
    const pixels = new Uint8ClampedArray(shot.bytes.buffer, shot.bytes.byteOffset, shot.width * shot.height * 4);
    picture.getContext('2d').putImageData(new ImageData(pixels, shot.width, shot.height), 0, 0);
    const name = `kaleidrome-screenshot-${++screenshots}.png`;
    picture.toBlob((blob) => download(blob, name), 'image/png');
  });

  // A GIF recording, started and stopped: the command's recorder in the page.
  let recordings = 0;
  let recordingPage = null;
  function finishRecording() {
    recording = false;
    const page = recordingPage;
    recordingPage = null;
    const result = page.controls.stopRecording();
    if (result.gif) download(new Blob([result.gif], { type: 'image/gif' }), `kaleidrome-recording-${++recordings}.gif`);
    else showNotice(`The recording could not be made: ${result.error}.`, true);
    refresh();
  }
  recordButton.addEventListener('click', () => {
    if (recording) {
      finishRecording();
      return;
    }
    if (!current || !current.controls || !current.controls.startRecording()) return;
    recording = true;
    recordingPage = current;
    refresh();
  });

  // ---- settings --------------------------------------------------------------------------------

  // A query as its name and value pairs, %-escapes decoded; a "+" stands for itself, as
  // the PC's page options take it (PageOptions.h), which URLSearchParams would not do.
  function readQuery(query) {
    return query.replace(/^\?/, '').split('&').filter((part) => part !== '').map((part) => {
      const equals = part.indexOf('=');
      const decode = (text) => {
        try {
          return decodeURIComponent(text);
        } catch {
          return text;
        }
      };
      return equals < 0 ? [decode(part), null] : [decode(part.slice(0, equals)), decode(part.slice(equals + 1))];
    });
  }
  const writeQuery = (pairs) =>
    pairs.length === 0 ? '' : '?' + pairs.map(([name, value]) =>
      value === null ? encodeURIComponent(name) : `${encodeURIComponent(name)}=${encodeURIComponent(value)}`).join('&');

  const SettingNames = ['adapter', 'video-memory', 'monitor', 'seed', 'capture-aspect'];
  // What a saved run sets itself, which the command refuses beside --replay.
  const SetByRunFile = ['adapter', 'video-memory', 'seed'];
  const fields = {
    adapter: document.getElementById('set-adapter'),
    'video-memory': document.getElementById('set-video-memory'),
    monitor: document.getElementById('set-monitor'),
    seed: document.getElementById('set-seed'),
    'capture-aspect': document.getElementById('set-capture-aspect'),
  };
  const Defaults = { adapter: 'svga', 'video-memory': '1024', monitor: 'color', seed: '' };

  function openSettings(open) {
    settingsForm.hidden = !open;
    settingsButton.setAttribute('aria-expanded', String(open));
    if (!open) return;
    const pairs = readQuery(runQuery);
    const value = (name) => {
      const found = pairs.filter(([key]) => key === name).at(-1);
      return found ? found[1] : undefined;
    };
    for (const name of ['adapter', 'video-memory', 'monitor', 'seed']) fields[name].value = value(name) ?? Defaults[name];
    fields['capture-aspect'].checked = pairs.some(([name]) => name === 'capture-aspect');
    const replay = replays(runQuery);
    for (const name of SetByRunFile) fields[name].disabled = replay;
    document.getElementById('settings-note').hidden = !replay;
    fields.adapter.focus();
  }
  settingsButton.addEventListener('click', () => openSettings(settingsForm.hidden));
  document.getElementById('settings-cancel').addEventListener('click', () => {
    openSettings(false);
    settingsButton.focus();
  });
  settingsForm.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      openSettings(false);
      settingsButton.focus();
    }
  });
  fields.adapter.addEventListener('change', () => {
    fields['video-memory'].disabled = fields.adapter.value !== 'svga' || replays(runQuery);
  });

  // The current query with the panel's settings in place of its own, defaults left out.
  function settingsQuery() {
    const replay = replays(runQuery);
    const pairs = readQuery(runQuery).filter(([name]) => !SettingNames.includes(name));
    for (const name of ['adapter', 'video-memory', 'monitor', 'seed']) {
      if (replay && SetByRunFile.includes(name)) continue;
      const value = fields[name].value.trim();
      if (value !== '' && value !== Defaults[name]) pairs.push([name, value]);
    }
    if (fields['capture-aspect'].checked) pairs.push(['capture-aspect', null]);
    return writeQuery(pairs);
  }

  const pageAddress = () => window.location.href.split(/[?#]/)[0];
  function keepInAddress(query) {
    try {
      window.history.replaceState(null, '', pageAddress() + query);
    } catch (error) {
      console.warn('the address keeps its old settings: ' + error);
    }
  }

  settingsForm.addEventListener('submit', (event) => {
    event.preventDefault();
    const query = settingsQuery();
    if (replaceRun(query, 'The run goes on with its settings.')) {
      keepInAddress(query);
      openSettings(false);
      canvas.focus({ preventScroll: true });
    }
  });

  // ---- saved runs ------------------------------------------------------------------------------

  const runText = () => (current && current.controls && !current.retired && !current.failed ? current.controls.runFile() : '');

  // The file is made at the click, so it holds the run up to now (and its end, once it
  // has ended).
  saveLink.addEventListener('click', (event) => {
    const text = runText();
    if (!text) {
      event.preventDefault();
      return;
    }
    if (saveLink.href.startsWith('blob:')) URL.revokeObjectURL(saveLink.href);
    saveLink.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    saveLink.download = `kaleidrome-${stamp(current.startedAt)}.run`;
  });

  // The options a replay keeps beside the run file: how it is shown and captured.
  const ShownOptions = ['monitor', 'capture-aspect'];
  const replayQuery = (text) =>
    writeQuery([['replay', text], ...readQuery(runQuery).filter(([name]) => ShownOptions.includes(name))]);

  const shareLink = (text) => pageAddress() + replayQuery(text);
  shareButton.addEventListener('click', () => {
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
      (text) => {
        const query = replayQuery(text);
        if (replaceRun(query, 'The run goes on.')) keepInAddress('');
      },
      (error) => showNotice(`The file ${file.name} could not be read: ${error}.`, true));
  }

  openButton.addEventListener('click', () => fileInput.click());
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

  // ---- the PC itself -----------------------------------------------------------------------------

  // The served site works offline once loaded: its service worker keeps its files.
  if (!singleFile && 'serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn('offline use is not available: ' + error));
  }

  if (singleFile) {
    start();
  } else {
    // Loaded only now that the page knows it has a server.
    const script = document.createElement('script');
    script.src = 'kaleidrome.js';
    script.onload = () => start();
    script.onerror = () => {
      showNotice('The PC could not be loaded: kaleidrome.js is missing from the site.', false);
      setState('error');
    };
    document.body.appendChild(script);
  }
})();
