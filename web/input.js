// The PC's keyboard on the page: key presses, taps on the screen and the row of
// on-screen keys, each handed to page.js as a press ({key, code, shift, ctrl, alt}).
//
// Keys go to the PC while the focus is on its screen or on nothing in particular (the
// page as it opens, after a click on the page); on one of the page's controls they are
// that control's (Enter and Space press a button, the arrows choose in a list). Tab and
// Shift+Tab always move the focus, so every control can be reached from the keyboard.
// The Pause key pauses and resumes the PC (Ctrl+Pause stays the PC's Ctrl+Break).
//
// The browser's own keys (reload, zoom, find, new tab or window, close, the address
// bar, developer tools, F11) are left to it: never cancelled and never typed into the
// PC. A tap on the screen is a key (Space: the "any key" of the help screen and the
// displays); the keys beside the screen type Esc, P, H and Space (Start, Clear or Back,
// as the screen takes it).
'use strict';

window.KaleidromeInput = (function () {
  const area = document.getElementById('screen-area');
  const canvas = document.getElementById('screen');
  const platform = (navigator.userAgentData && navigator.userAgentData.platform) || navigator.platform || '';
  const mac = /Mac|iPhone|iPad|iPod/.test(platform);
  const touch = navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;

  // The browser's keys with Ctrl (Cmd on macOS, where every Cmd key is the browser's or
  // the system's): the key in lower case, or the physical key for the zoom keys.
  const CtrlKeys = new Set(['r', 'f', 't', 'n', 'w', 'l', 'F4', '=', '+', '-', '_', '0']);
  const CtrlShiftKeys = new Set(['r', 't', 'n', 'w', 'i', 'j', 'c', '+', '_']);
  const ZoomCodes = new Set(['Equal', 'Minus', 'Digit0', 'NumpadAdd', 'NumpadSubtract', 'Numpad0']);
  // Reload, the address bar, full screen and developer tools, with any modifier.
  const FunctionKeys = new Set(['F5', 'F6', 'F11', 'F12']);

  function browserKey(event) {
    if (event.metaKey) return true;
    const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    if (FunctionKeys.has(key)) return true;
    if (key === 'Tab' && !event.ctrlKey && !event.altKey) return true;  // the focus's
    if (mac) return false;  // Ctrl and Alt keys are the PC's there
    if (event.altKey) return !event.ctrlKey && !event.shiftKey && key === 'd';  // Alt+D: the address bar
    if (!event.ctrlKey) return false;
    if (ZoomCodes.has(event.code)) return true;
    return (event.shiftKey ? CtrlShiftKeys : CtrlKeys).has(key);
  }

  // The focus is on one of the page's controls, whose keys are its own.
  function onControl() {
    const focused = document.activeElement;
    return focused !== null && focused !== document.body && focused !== canvas && focused !== document.documentElement;
  }

  const Space = { key: ' ', code: 'Space', shift: false, ctrl: false, alt: false };
  // {running(), ended(), paused(), type(press), restart(), togglePause()} from page.js
  let target = null;

  // Esc in full screen is the browser's for leaving it, where the browser takes it: the
  // press waits this long and reaches the PC only if the page is still full screen.
  const EscHoldMs = 200;

  window.addEventListener('keydown', (event) => {
    if (event.isComposing || browserKey(event) || !target || onControl()) return;
    if (event.key === 'Pause' && !event.ctrlKey) {
      event.preventDefault();
      if (!event.repeat) target.togglePause();
      return;
    }
    if (target.ended()) {
      if (event.key === 'Enter' && !event.repeat) {
        event.preventDefault();
        target.restart();
      }
      return;
    }
    if (!target.running() || target.paused()) return;
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    const press = {
      key: event.key,
      code: event.code,
      shift: event.shiftKey,
      ctrl: event.ctrlKey && !altGraph,
      alt: event.altKey && !altGraph,
    };
    const monitor = window.KaleidromeMonitor;
    if (event.key === 'Escape' && (monitor.isFullscreen() || performance.now() - monitor.leftFullscreenAt() < EscHoldMs)) {
      if (!monitor.isFullscreen()) return;  // it has just left full screen
      setTimeout(() => monitor.isFullscreen() && target.running() && target.type(press), EscHoldMs);
      return;
    }
    event.preventDefault();
    target.type(press);
  });

  area.addEventListener('pointerdown', (event) => {
    if (!event.isPrimary || event.button !== 0 || !target) return;
    event.preventDefault();
    canvas.focus({ preventScroll: true });
    if (target.ended()) target.restart();
    else if (target.paused()) target.togglePause();
    else if (target.running()) target.type(Space);
  });

  // A click or tap on a control leaves the focus where keys reach the PC; pressed from
  // the keyboard (Enter or Space on it: no clicks counted), it keeps the focus. Whatever
  // the control then focuses itself (the settings' first field) keeps it.
  document.addEventListener('click', (event) => {
    const control = event.target instanceof Element && event.target.closest('button, a');
    if (control && event.detail > 0) control.blur();
  }, true);

  for (const button of document.querySelectorAll('#keys button[data-key]')) {
    button.addEventListener('click', () => {
      if (target && target.running() && !target.paused()) {
        target.type({ key: button.dataset.key, code: button.dataset.code, shift: false, ctrl: false, alt: false });
      }
    });
  }

  return {
    touch,
    attach(handlers) {
      target = handlers;
    },
  };
})();
