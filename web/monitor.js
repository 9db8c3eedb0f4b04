// The PC's monitor on the page: the picture box's size and place, full screen, and the
// canvas's size in device pixels.
//
// One 4:3 box shows every screen, graphics and text alike, as the monitor's tube did, as
// large as the room allows: with the keys under it (a portrait screen: the full width)
// or beside it (a landscape one: the full height), whichever leaves the larger picture.
// The panel (status, controls, the introduction) goes beside the keys when that leaves it
// a usable column, else under everything: it never takes the picture's room.
//
// Full screen (the Fullscreen API, the button hidden where the browser has none) takes
// the picture and its keys, laid out by the same rule in the whole screen.
//
// The picture is drawn into the canvas in one place (draw). The box's size in device
// pixels is told to whoever listens (onDeviceSize): the PC scales its screen to exactly
// that size (the shared scaler: area averaging), the canvas holds that many pixels and
// the browser shows them one to one, with no scaling of its own. Only the rectangles
// that changed are put.
'use strict';

window.KaleidromeMonitor = (function () {
  const monitor = document.getElementById('monitor');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const button = document.getElementById('fullscreen');
  const root = document.documentElement;

  // The keys' bar: a 48 px key and its margins, across or along the picture.
  const Bar = 64;
  // The narrowest column the panel is put beside the keys in.
  const PanelColumn = 240;
  let deviceListener = null;
  let deviceSize = [0, 0];

  const fullscreenElement = () => document.fullscreenElement || document.webkitFullscreenElement || null;

  // The largest 4:3 box in width x height with the keys' bar under it or beside it.
  function arrange(width, height) {
    const below = Math.min(width, ((height - Bar) * 4) / 3);
    const beside = Math.min(width - Bar, (height * 4) / 3);
    const keysBeside = beside > below;
    const boxWidth = Math.max(0, Math.floor(keysBeside ? beside : below));
    return { boxWidth, boxHeight: Math.floor((boxWidth * 3) / 4), keysBeside };
  }

  function fit() {
    const full = fullscreenElement() === monitor;
    const width = full ? monitor.clientWidth : root.clientWidth;
    const height = full ? monitor.clientHeight : window.innerHeight;
    const { boxWidth, boxHeight, keysBeside } = arrange(width, height);
    let layout = 'below';
    if (keysBeside) layout = width - boxWidth - Bar >= PanelColumn ? 'side' : 'beside';
    if (!full) document.body.dataset.layout = layout;
    monitor.dataset.keys = keysBeside ? 'beside' : 'below';
    root.style.setProperty('--box-width', boxWidth + 'px');
    root.style.setProperty('--box-height', boxHeight + 'px');
    const ratio = window.devicePixelRatio || 1;
    const size = [Math.round(boxWidth * ratio), Math.round(boxHeight * ratio)];
    if (size[0] !== deviceSize[0] || size[1] !== deviceSize[1]) {
      deviceSize = size;
      if (deviceListener) deviceListener(size[0], size[1]);
    }
  }
  new ResizeObserver(fit).observe(root);
  window.addEventListener('resize', fit);
  // A change of devicePixelRatio (zoom, another screen) changes the device size alone.
  (function watchRatio() {
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener('change', () => {
      fit();
      watchRatio();
    }, { once: true });
  })();
  fit();

  // Full screen, with the prefixed names of older Safari.
  const request = monitor.requestFullscreen || monitor.webkitRequestFullscreen;
  const exit = document.exitFullscreen || document.webkitExitFullscreen;
  const enabled = document.fullscreenEnabled || document.webkitFullscreenEnabled;
  let leftAt = -Infinity;
  button.hidden = !(request && exit && enabled);
  const toggleFullscreen = () => {
    const result = fullscreenElement() ? exit.call(document) : request.call(monitor, { navigationUI: 'hide' });
    if (result && result.catch) result.catch((error) => console.warn('full screen: ' + error));
  };
  button.addEventListener('click', toggleFullscreen);
  for (const name of ['fullscreenchange', 'webkitfullscreenchange']) {
    document.addEventListener(name, () => {
      const on = fullscreenElement() !== null;
      if (!on) leftAt = performance.now();
      button.textContent = on ? 'Leave full screen' : 'Full screen';
      fit();
    });
  }

  return {
    // Puts the rectangles `areas` ([x, y, width, height] each) of a picture's RGBA
    // (width x height, row by row) on the canvas, which becomes that size (its device
    // size, or the screen's own before the PC was told it).
    draw(rgba, width, height, areas) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, width * height * 4);
      const image = new ImageData(pixels, width, height);
      for (const [x, y, w, h] of areas) context.putImageData(image, 0, 0, x, y, w, h);
    },
    clear() {
      context.clearRect(0, 0, canvas.width, canvas.height);
    },
    // `listener(width, height)`: the box's size in device pixels, now and at each change.
    onDeviceSize(listener) {
      deviceListener = listener;
      listener(deviceSize[0], deviceSize[1]);
    },
    toggleFullscreen,
    isFullscreen: () => fullscreenElement() !== null,
    // When full screen was last left (performance.now()), -Infinity if never.
    leftFullscreenAt: () => leftAt,
  };
})();
