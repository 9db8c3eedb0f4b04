// The PC's keyboard on the page: key presses, taps on the screen and the row of
// on-screen keys, each handed to page.js as a press ({key, code, shift, ctrl, alt}).
//
// The browser's own keys (reload, zoom, find, new tab or window, close, the address
// bar, developer tools, F11) are left to it: never cancelled and never typed into the
// PC. Every other key is the PC's. A tap on the screen is a key (Space: the "any key"
// of the help screen and the random display), and the row under the screen types Esc,
// P, H and Space (which clears the random display).
'use strict';

window.KaleidromeInput = (function () {
  const area = document.getElementById('screen-area');
  const restartButton = document.getElementById('restart');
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
    if (mac) return false;  // Ctrl and Alt keys are the PC's there
    if (event.altKey) return !event.ctrlKey && !event.shiftKey && key === 'd';  // Alt+D: the address bar
    if (!event.ctrlKey) return false;
    if (ZoomCodes.has(event.code)) return true;
    return (event.shiftKey ? CtrlShiftKeys : CtrlKeys).has(key);
  }

  const Space = { key: ' ', code: 'Space', shift: false, ctrl: false, alt: false };
  let target = null;  // {running(), ended(), type(press), restart()} from page.js

  // Esc in full screen is the browser's for leaving it, where the browser takes it: the
  // press waits this long and reaches the PC only if the page is still full screen.
  const EscHoldMs = 200;

  window.addEventListener('keydown', (event) => {
    if (event.isComposing || browserKey(event) || !target) return;
    // Keys in the share link's field are for selecting and copying it.
    if (event.target instanceof HTMLInputElement) return;
    if (target.ended()) {
      if (event.key === 'Enter' && !event.repeat && document.activeElement !== restartButton) {
        event.preventDefault();
        target.restart();
      }
      return;
    }
    if (!target.running()) return;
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
    if (target.ended()) target.restart();
    else if (target.running()) target.type(Space);
  });

  for (const button of document.querySelectorAll('#keys button')) {
    button.addEventListener('click', () => {
      button.blur();
      if (target && target.running()) {
        target.type({ key: button.dataset.key, code: button.dataset.code, shift: false, ctrl: false, alt: false });
      }
    });
  }

  return {
    touch,
    attach(handlers) {
      target = handlers;
    },
    runningHelp: touch
      ? 'Tap to start. The keys under the screen: Esc ends the demo, P shows polygons, H the help screen, Clear a fresh screen.'
      : 'Keys go to the PC: any key starts, Esc ends the demo, P shows polygons, H the help screen. The browser keeps its own keys (reload, zoom, find, F11).',
    endedHelp: touch ? 'Tap the screen or Restart to run it again.' : 'Press Enter or click Restart to run it again.',
  };
})();
