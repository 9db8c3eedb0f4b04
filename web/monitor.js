// The PC's monitor on the page: the canvas's shape on screen and full screen.
//
// Graphics fill the monitor's 4:3 shape whatever the mode's resolution; the text screen
// (640x400) is drawn at a whole-number scale in device pixels wherever one fits and is
// not too small to read, so every stroke of every letter is equally thick. Full screen (the Fullscreen API, the
// button hidden where the browser has none) takes the picture and its row of keys.
'use strict';

window.KaleidromeMonitor = (function () {
  const monitor = document.getElementById('monitor');
  const area = document.getElementById('screen-area');
  const canvas = document.getElementById('screen');
  const button = document.getElementById('fullscreen');
  let text = true;

  // Graphics: the width is a whole multiple of the mode's columns in device pixels when
  // that costs little of the room, so that every column is equally wide.
  const SnapShare = 0.85;
  const MinTextShare = 0.5;
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const roomWidth = area.clientWidth * ratio;
    const roomHeight = area.clientHeight * ratio;
    const whole = Math.floor(Math.min(roomWidth / canvas.width, roomHeight / canvas.height));
    let width = 0;
    let height = 0;
    // A whole scale that leaves the text smaller than half its size in CSS pixels (a
    // phone's 640 device pixels are a third of its width) would be unreadable: the text
    // screen then fills the 4:3 room like the graphics.
    if (text && whole >= 1 && whole / ratio >= MinTextShare) {
      width = whole * canvas.width;
      height = whole * canvas.height;
    } else {
      width = Math.min(roomWidth, (roomHeight * 4) / 3);
      const columns = Math.floor(width / canvas.width);
      if (columns >= 1 && columns * canvas.width >= SnapShare * width) width = columns * canvas.width;
      height = (width * 3) / 4;
    }
    canvas.style.width = width / ratio + 'px';
    canvas.style.height = height / ratio + 'px';
  }
  new ResizeObserver(fit).observe(area);
  fit();

  // Full screen, with the prefixed names of older Safari.
  const request = monitor.requestFullscreen || monitor.webkitRequestFullscreen;
  const exit = document.exitFullscreen || document.webkitExitFullscreen;
  const enabled = document.fullscreenEnabled || document.webkitFullscreenEnabled;
  const fullscreenElement = () => document.fullscreenElement || document.webkitFullscreenElement || null;
  let leftAt = -Infinity;
  button.hidden = !(request && exit && enabled);
  button.addEventListener('click', () => {
    button.blur();
    const result = fullscreenElement() ? exit.call(document) : request.call(monitor, { navigationUI: 'hide' });
    if (result && result.catch) result.catch((error) => console.warn('full screen: ' + error));
  });
  for (const name of ['fullscreenchange', 'webkitfullscreenchange']) {
    document.addEventListener(name, () => {
      const on = fullscreenElement() !== null;
      if (!on) leftAt = performance.now();
      button.textContent = on ? 'Leave full screen' : 'Full screen';
      fit();
    });
  }

  return {
    // The picture's size changed, or it became (or stopped being) the text screen.
    setPicture(width, height, isText) {
      if (canvas.width === width && canvas.height === height && text === isText) return;
      canvas.width = width;
      canvas.height = height;
      text = isText;
      fit();
    },
    isFullscreen: () => fullscreenElement() !== null,
    // When full screen was last left (performance.now()), -Infinity if never.
    leftFullscreenAt: () => leftAt,
  };
})();
