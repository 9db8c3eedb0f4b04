// What the browser tests share: the environment they need, the native command's
// reference screens and their PNG files, the page's watcher and the ways to read what
// the page shows.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';

// The page's own files, apart from the PC (kaleidrome.js and kaleidrome.wasm); the
// service worker, the web app manifest and the icons are the served site's.
export const PageFiles = ['index.html', 'page.css', 'monitor.js', 'input.js', 'page.js'];
export const SiteFiles = ['sw.js', 'site.webmanifest', 'icon-192.png', 'icon-512.png'];

export const FigureMs = 125;
export const PolygonMs = 2000;
export const ExitPauseMs = 1000;

// ---- the environment ---------------------------------------------------------------------

export function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (tests/web/CMakeLists.txt sets it)`);
  return value;
}

export function loadPlaywright() {
  try {
    return createRequire(import.meta.url)('playwright-core');
  } catch (error) {
    throw new Error(`playwright-core is missing: run npm ci --prefix tests/web (${error.message})`);
  }
}

// ---- PNG files of the native command -------------------------------------------------------

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Decodes a non-interlaced PNG of 8-bit RGB(A) or 1- to 8-bit palette pixels to RGBA.
export function decodePng(bytes) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let depth = 0;
  let colorType = 0;
  let palette = null;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      colorType = body[9];
      assert.equal(body[12], 0, 'interlaced PNGs are not read here');
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const channels = { 2: 3, 3: 1, 6: 4 }[colorType];
  assert.ok(channels, `PNG colour type ${colorType} is not read here`);
  const bitsPerPixel = channels * depth;
  const stride = Math.ceil((width * bitsPerPixel) / 8);
  const step = Math.max(1, bitsPerPixel / 8);
  const raw = inflateSync(Buffer.concat(data));
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const input = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= step ? rows[y * stride + x - step] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= step && y > 0 ? rows[(y - 1) * stride + x - step] : 0;
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      rows[y * stride + x] = (input[x] + predictor) & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const out = (y * width + x) * 4;
      if (colorType === 3) {
        const bit = x * depth;
        const index = (rows[y * stride + (bit >> 3)] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
        palette.copy(rgba, out, index * 3, index * 3 + 3);
        rgba[out + 3] = 255;
      } else {
        const input = y * stride + x * channels;
        rows.copy(rgba, out, input, input + 3);
        rgba[out + 3] = channels === 4 ? rows[input + 3] : 255;
      }
    }
  }
  return { width, height, rgba };
}

// ---- the reference screens ------------------------------------------------------------------

let command = '';
let scratch = '';
let referenceCount = 0;

// The native command and the scratch folder that reference() runs it with.
export function useCommand(path, folder) {
  command = path;
  scratch = folder;
}

// A fresh name in the scratch folder.
export const scratchPath = (name) => join(scratch, `${++referenceCount}-${name}`);

// Runs kaleidrome headless (the virtual clock) and gives the screen it ended on, with its
// dump's cursor.
export function reference(args, cwd = scratch) {
  const name = `reference-${++referenceCount}`;
  const png = join(scratch, `${name}.png`);
  const dump = join(scratch, `${name}.json`);
  const run = spawnSync(command, ['--display=headless', `--screenshot=${png}`, `--dump-screen=${dump}`, ...args], {
    cwd,
    encoding: 'utf8',
  });
  assert.ok(run.status === 0 || run.status === 124, `kaleidrome ${args.join(' ')} ended ${run.status}: ${run.stderr}`);
  const screen = decodePng(readFileSync(png));
  screen.dump = JSON.parse(readFileSync(dump, 'utf8'));
  return screen;
}

// The 8x16 cell that the text screen's cursor stands in, when it is visible.
export function cursorCell(screen) {
  const text = screen.dump.text;
  if (!text || !text.cursor.visible || screen.dump.screen !== 'text') return null;
  return { x: (text.cursor.column - 1) * 8, y: (text.cursor.row - 1) * 16, width: 8, height: 16 };
}

function inside(cell, x, y) {
  return cell && x >= cell.x && x < cell.x + cell.width && y >= cell.y && y < cell.y + cell.height;
}

// Null when the pictures are the same (outside `skip`), else where they first differ.
export function difference(actual, expected, skip = null) {
  if (actual.width !== expected.width || actual.height !== expected.height) {
    return `the page shows ${actual.width}x${actual.height}, the PC ${expected.width}x${expected.height}`;
  }
  let first = null;
  let count = 0;
  for (let y = 0; y < actual.height; ++y) {
    for (let x = 0; x < actual.width; ++x) {
      if (inside(skip, x, y)) continue;
      const i = (y * actual.width + x) * 4;
      if (actual.rgba[i] !== expected.rgba[i] || actual.rgba[i + 1] !== expected.rgba[i + 1] ||
          actual.rgba[i + 2] !== expected.rgba[i + 2]) {
        ++count;
        if (!first) {
          const got = [...actual.rgba.subarray(i, i + 3)].join(',');
          const want = [...expected.rgba.subarray(i, i + 3)].join(',');
          first = `first differing pixel (${x}, ${y}): page ${got}, PC ${want}`;
        }
      }
    }
  }
  return first && `${count} pixels differ; ${first}`;
}

export function assertSame(actual, expected, what, skip = null) {
  const found = difference(actual, expected, skip);
  assert.equal(found, null, `${what}: ${found}`);
}

// ---- the picture as the canvas shows it ---------------------------------------------------------

// The canvas holds the PC's screen scaled to its own device size by area averaging: each
// shown pixel the mean of the screen's area under it, per axis. This is a reference of
// that rule of its own (floating point, one axis after the other), not the page's code.

// For each of `dest` shown pixels along an axis of `source` screen pixels: the screen
// pixels under it with the share of it that each covers.
function areaTaps(source, dest) {
  const taps = [];
  for (let d = 0; d < dest; ++d) {
    // In units of 1 / dest of a screen pixel: shown pixel d spans [d * source, (d + 1) * source).
    const low = d * source;
    const high = (d + 1) * source;
    const under = [];
    for (let s = Math.floor(low / dest); s < source && s * dest < high; ++s) {
      const overlap = Math.min(high, (s + 1) * dest) - Math.max(low, s * dest);
      if (overlap > 0) under.push([s, overlap / source]);
    }
    taps.push(under);
  }
  return taps;
}

// `picture` (RGBA) scaled to width x height by area averaging; `whole` when both axes
// are whole multiples (every shown pixel one screen colour).
export function areaAveraged(picture, width, height) {
  const columns = areaTaps(picture.width, width);
  const rows = areaTaps(picture.height, height);
  const across = new Float64Array(picture.height * width * 3);
  for (let y = 0; y < picture.height; ++y) {
    for (let x = 0; x < width; ++x) {
      const out = (y * width + x) * 3;
      for (const [s, share] of columns[x]) {
        const i = (y * picture.width + s) * 4;
        for (let c = 0; c < 3; ++c) across[out + c] += picture.rgba[i + c] * share;
      }
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const out = (y * width + x) * 4;
      for (let c = 0; c < 3; ++c) {
        let sum = 0;
        for (const [s, share] of rows[y]) sum += across[(s * width + x) * 3 + c] * share;
        rgba[out + c] = Math.min(255, Math.round(sum));
      }
      rgba[out + 3] = 255;
    }
  }
  const whole = width % picture.width === 0 && height % picture.height === 0;
  return { width, height, rgba, whole };
}

// `picture` scaled to width x height by dropping and repeating rows and columns (what
// the canvas must not show: thin strokes and captions lose pixels).
export function nearestNeighbour(picture, width, height) {
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    const sy = Math.floor(((y + 0.5) * picture.height) / height);
    for (let x = 0; x < width; ++x) {
      const sx = Math.floor(((x + 0.5) * picture.width) / width);
      picture.rgba.copy(rgba, (y * width + x) * 4, (sy * picture.width + sx) * 4, (sy * picture.width + sx) * 4 + 4);
    }
  }
  return { width, height, rgba };
}

// A rectangle of the screen as it lands on a canvas of width x height, widened by the
// shown pixel on each side that the averaging blends it into.
function reachOf(cell, picture, width, height) {
  const x0 = Math.max(0, Math.floor((cell.x * width) / picture.width) - 1);
  const y0 = Math.max(0, Math.floor((cell.y * height) / picture.height) - 1);
  const x1 = Math.min(width, Math.ceil(((cell.x + cell.width) * width) / picture.width) + 1);
  const y1 = Math.min(height, Math.ceil(((cell.y + cell.height) * height) / picture.height) + 1);
  return { x: x0, y: y0, width: x1 - x0, height: y1 - y0 };
}

// How far apart two pictures of one size are, within `area` (default: all of it): the
// largest difference of a channel and how many pixels differ by more than `tolerance`.
export function apart(actual, expected, tolerance = 0, area = null, skip = null) {
  const { x: ax, y: ay, width: aw, height: ah } = area || { x: 0, y: 0, width: actual.width, height: actual.height };
  let most = 0;
  let count = 0;
  let first = null;
  for (let y = ay; y < ay + ah; ++y) {
    for (let x = ax; x < ax + aw; ++x) {
      if (inside(skip, x, y)) continue;
      const i = (y * actual.width + x) * 4;
      let worst = 0;
      for (let c = 0; c < 3; ++c) worst = Math.max(worst, Math.abs(actual.rgba[i + c] - expected.rgba[i + c]));
      most = Math.max(most, worst);
      if (worst > tolerance) {
        ++count;
        if (!first) {
          const got = [...actual.rgba.subarray(i, i + 3)].join(',');
          const want = [...expected.rgba.subarray(i, i + 3)].join(',');
          first = `first at (${x}, ${y}): page ${got}, expected ${want}`;
        }
      }
    }
  }
  return { most, count, first };
}

// Null when `actual` (the canvas) is the PC's screen `native` as the canvas shows it:
// equal where the scale is whole, within 2 levels of the area average elsewhere
// (outside `skip`, a rectangle of the screen, such as the cursor's cell); else where not.
export function shownDifference(actual, native, skip = null) {
  const expected = areaAveraged(native, actual.width, actual.height);
  const tolerance = expected.whole ? 0 : 2;
  const skipped = skip && reachOf(skip, native, actual.width, actual.height);
  const { count, most, first } = apart(actual, expected, tolerance, null, skipped);
  if (count === 0) return null;
  return `${count} pixels of the ${actual.width}x${actual.height} canvas are off the PC's ${native.width}x${native.height} ` +
    `screen averaged to it by more than ${tolerance} (at most ${most}); ${first}`;
}

export function assertShown(actual, native, what, skip = null) {
  const found = shownDifference(actual, native, skip);
  assert.equal(found, null, `${what}: ${found}`);
}

// Where the pixels of colour `rgb` are in a picture: their bounding box, or null.
export function boundsOf(picture, rgb, area = null) {
  const { x: ax, y: ay, width: aw, height: ah } = area || { x: 0, y: 0, width: picture.width, height: picture.height };
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -1;
  let y1 = -1;
  for (let y = ay; y < ay + ah; ++y) {
    for (let x = ax; x < ax + aw; ++x) {
      const i = (y * picture.width + x) * 4;
      if (picture.rgba[i] !== rgb[0] || picture.rgba[i + 1] !== rgb[1] || picture.rgba[i + 2] !== rgb[2]) continue;
      x0 = Math.min(x0, x);
      y0 = Math.min(y0, y);
      x1 = Math.max(x1, x + 1);
      y1 = Math.max(y1, y + 1);
    }
  }
  return x1 < 0 ? null : { x: x0, y: y0, width: x1 - x0, height: y1 - y0 };
}

// Where a rectangle of the screen lands on a canvas of width x height (with its blended edges).
export const shownArea = (rect, native, width, height) => reachOf(rect, native, width, height);

// ---- the page ---------------------------------------------------------------------------------

// Runs in the page before its own scripts: notes every picture (with its pixels while
// `keep` is set), every end of a run and the time of every key press.
export function watchPage() {
  const watch = { frames: [], ended: [], keys: [], queued: [], keep: false, loading: null };
  window.kaleidromeTest = watch;
  document.addEventListener('DOMContentLoaded', () => {
    watch.loading = { state: document.body.dataset.state, status: document.getElementById('status').textContent };
  });
  document.addEventListener('kaleidrome-frame', (event) => {
    const frame = { ...event.detail };
    if (watch.keep) {
      const canvas = event.target;
      frame.pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    }
    watch.frames.push(frame);
  });
  document.addEventListener('kaleidrome-key', (event) => watch.queued.push({ ...event.detail, time: performance.now() }));
  document.addEventListener('kaleidrome-ended', (event) => {
    watch.ended.push({ ...event.detail, time: performance.now() });
  });
  window.addEventListener('keydown', (event) => watch.keys.push({ key: event.key, time: performance.now() }), true);
}

export const frameCount = (page) => page.evaluate(() => window.kaleidromeTest.frames.length);

// The frames from index `from` on, without their pixels.
export const framesFrom = (page, from) =>
  page.evaluate((start) => window.kaleidromeTest.frames.slice(start).map(({ pixels, ...rest }) => rest), from);

export async function waitForFrames(page, from, count, what, timeout = 10000) {
  await page
    .waitForFunction(([start, n]) => window.kaleidromeTest.frames.length >= start + n, [from, count], { timeout })
    .catch(() => assert.fail(`${what}: fewer than ${count} pictures in ${timeout} ms`));
  return framesFrom(page, from);
}

export async function waitForEnd(page, count, timeout = 10000) {
  await page
    .waitForFunction((n) => window.kaleidromeTest.ended.length >= n, count, { timeout })
    .catch(() => assert.fail(`the run did not end within ${timeout} ms`));
  return page.evaluate((n) => window.kaleidromeTest.ended[n - 1], count);
}

export function fromBase64(text, width, height) {
  return { width, height, rgba: Buffer.from(text, 'base64') };
}

// The pixels that the canvas holds now.
export async function canvasPicture(page) {
  const { width, height, data } = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < pixels.length; i += 0x8000) binary += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, data: btoa(binary) };
  });
  return fromBase64(data, width, height);
}

// The pixels of a kept frame.
export async function framePicture(page, index) {
  const { width, height, data } = await page.evaluate((i) => {
    const frame = window.kaleidromeTest.frames[i];
    if (!frame.pixels) return { width: 0, height: 0, data: '' };
    let binary = '';
    for (let j = 0; j < frame.pixels.length; j += 0x8000) {
      binary += String.fromCharCode(...frame.pixels.subarray(j, j + 0x8000));
    }
    return { width: frame.canvasWidth, height: frame.canvasHeight, data: btoa(binary) };
  }, index);
  assert.ok(width > 0, `frame ${index} was not kept`);
  return fromBase64(data, width, height);
}

// Starts or stops keeping pixels; gives the number of frames so far, the last of them
// kept when stopping.
export const keep = (page, on) =>
  page.evaluate((value) => {
    window.kaleidromeTest.keep = value;
    return window.kaleidromeTest.frames.length;
  }, on);
export const lastKeyTime = (page) => page.evaluate(() => window.kaleidromeTest.keys.at(-1).time);
export const pageState = (page) => page.evaluate(() => document.body.dataset.state);
export const statusText = (page) => page.evaluate(() => document.getElementById('status').textContent);
export const noticeText = (page) => page.evaluate(() => document.getElementById('notice-text').textContent);

// The canvas as shown: its size in device pixels, the size of the picture it holds, its
// shape.
export const screenShape = (page) =>
  page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio;
    return {
      width: Math.round(box.width * ratio),
      height: Math.round(box.height * ratio),
      canvasWidth: canvas.width,
      canvasHeight: canvas.height,
      ratio: box.width / box.height,
    };
  });

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

export function intervals(frames) {
  return frames.slice(1).map((frame, i) => frame.time - frames[i].time);
}

// The number of figures that the random display painted between its first picture and
// a later one, from the PC's clock of each.
export const figuresBetween = (first, later) => Math.round((later.clockMs - first.clockMs) / FigureMs);

// The page hidden and shown again as the browser does it for a background tab. Chromium's
// DevTools protocol cannot hide a headless page (neither the lifecycle state "frozen" nor
// a minimised window changes document.visibilityState there), so the page's view of its
// visibility is set here, with the event the browser sends. Timers set by the page are
// counted, to see that nothing runs while it is hidden.
export function hideable() {
  let hidden = false;
  window.kaleidromeTimers = 0;
  const setTimer = window.setTimeout;
  window.setTimeout = (...args) => {
    ++window.kaleidromeTimers;
    return setTimer(...args);
  };
  Object.defineProperty(Document.prototype, 'hidden', { get: () => hidden });
  Object.defineProperty(Document.prototype, 'visibilityState', { get: () => (hidden ? 'hidden' : 'visible') });
  window.kaleidromeSetHidden = (value) => {
    hidden = value;
    document.dispatchEvent(new Event('visibilitychange'));
  };
}

// ---- GIF files ---------------------------------------------------------------------------------

// Decodes a GIF into the pictures a viewer shows after each frame (RGBA, the whole
// screen) with each frame's delay in hundredths of a second. Frames are not disposed of
// (the recorder's disposal), transparent pixels keep what was there.
export function decodeGif(bytes) {
  assert.equal(bytes.toString('latin1', 0, 6), 'GIF89a', 'a GIF89a file');
  const width = bytes.readUInt16LE(6);
  const height = bytes.readUInt16LE(8);
  let offset = 13;
  const readTable = (flags) => {
    const size = 2 << (flags & 7);
    const table = bytes.subarray(offset, offset + size * 3);
    offset += size * 3;
    return table;
  };
  const globalTable = bytes[10] & 0x80 ? readTable(bytes[10]) : null;
  const readBlocks = () => {
    const parts = [];
    while (bytes[offset] !== 0) {
      parts.push(bytes.subarray(offset + 1, offset + 1 + bytes[offset]));
      offset += 1 + bytes[offset];
    }
    offset += 1;
    return Buffer.concat(parts);
  };
  const screen = Buffer.alloc(width * height * 4);
  for (let i = 3; i < screen.length; i += 4) screen[i] = 255;
  const frames = [];
  let delayCs = 0;
  let transparent = -1;
  while (offset < bytes.length) {
    const kind = bytes[offset++];
    if (kind === 0x3b) break;
    if (kind === 0x21) {
      const label = bytes[offset++];
      const data = readBlocks();
      if (label === 0xf9) {
        delayCs = data.readUInt16LE(1);
        transparent = data[0] & 1 ? data[3] : -1;
      }
      continue;
    }
    assert.equal(kind, 0x2c, `a block of kind ${kind} at ${offset - 1}`);
    const left = bytes.readUInt16LE(offset);
    const top = bytes.readUInt16LE(offset + 2);
    const frameWidth = bytes.readUInt16LE(offset + 4);
    const frameHeight = bytes.readUInt16LE(offset + 6);
    const flags = bytes[offset + 8];
    offset += 9;
    assert.equal(flags & 0x40, 0, 'interlaced frames are not read here');
    const table = flags & 0x80 ? readTable(flags) : globalTable;
    const minCodeSize = bytes[offset++];
    const indices = lzwDecode(readBlocks(), minCodeSize, frameWidth * frameHeight);
    for (let y = 0; y < frameHeight; ++y) {
      for (let x = 0; x < frameWidth; ++x) {
        const index = indices[y * frameWidth + x];
        if (index === transparent) continue;
        const at = ((top + y) * width + left + x) * 4;
        table.copy(screen, at, index * 3, index * 3 + 3);
      }
    }
    frames.push({ delayCs, picture: { width, height, rgba: Buffer.from(screen) } });
    delayCs = 0;
    transparent = -1;
  }
  return { width, height, frames };
}

function lzwDecode(data, minCodeSize, count) {
  const out = new Uint8Array(count);
  const clear = 1 << minCodeSize;
  const end = clear + 1;
  let size = minCodeSize + 1;
  let prefix = new Int32Array(4096);
  let suffix = new Uint8Array(4096);
  let first = new Uint8Array(4096);
  let length = new Int32Array(4096);
  for (let i = 0; i < clear; ++i) {
    suffix[i] = i;
    first[i] = i;
    length[i] = 1;
  }
  let next = end + 1;
  let previous = -1;
  let written = 0;
  let bits = 0;
  let held = 0;
  let at = 0;
  const emit = (code) => {
    const n = length[code];
    let c = code;
    for (let i = n - 1; i >= 0; --i) {
      if (written + i < count) out[written + i] = suffix[c];
      c = prefix[c];
    }
    written += n;
  };
  while (at < data.length || bits >= size) {
    while (bits < size && at < data.length) {
      held |= data[at++] << bits;
      bits += 8;
    }
    if (bits < size) break;
    const code = held & ((1 << size) - 1);
    held >>= size;
    bits -= size;
    if (code === clear) {
      size = minCodeSize + 1;
      next = end + 1;
      previous = -1;
      continue;
    }
    if (code === end) break;
    if (previous < 0) {
      emit(code);
      previous = code;
      continue;
    }
    const known = code < next;
    if (next < 4096) {
      prefix[next] = previous;
      first[next] = first[previous];
      suffix[next] = known ? first[code] : first[previous];
      length[next] = length[previous] + 1;
      ++next;
      if (next === 1 << size && size < 12) ++size;
    }
    emit(code);
    previous = code;
  }
  assert.equal(written, count, 'the frame has all its pixels');
  return out;
}
