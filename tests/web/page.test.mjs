// The web page in a real browser: headless Chromium (playwright-core) opens the built
// page on 127.0.0.1, the test types keys and reads the canvas back, and compares what
// it shows with this build's kaleidrome, run headless with the same adapter, seed and
// keys, as the PC's own rendering of the same screen scaled to the canvas's device size
// by area averaging (support.mjs).
//
// Environment (set by tests/web/CMakeLists.txt):
//   KALEIDROME_WEB_SITE  the built page (web/build.sh's BUILD/site)
//   KALEIDROME_COMMAND   the native kaleidrome, for the reference screens
//   KALEIDROME_DRIVERS   the folder holding the built BGI256.BGI
//   KALEIDROME_TEST_TMP  a scratch folder
//   KALEIDROME_CHROMIUM  the browser (default /usr/bin/chromium)
// Every one of them, playwright-core and the browser must be there: a missing one fails
// the run with its name, it never skips.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { basename, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';

import { startServer } from '../../web/serve.mjs';
import {
  ExitPauseMs, FigureMs, PageFiles, PolygonMs, SiteFiles, assertShown, boundsOf, canvasPicture, cursorCell, decodePng,
  figuresBetween, frameCount, framePicture, framesFrom, hideable, intervals, keep, lastKeyTime, loadPlaywright, median,
  noticeText, pageState, reference, required, scratchPath, screenShape, shownDifference, statusText, useCommand, waitForEnd,
  waitForFrames, watchPage,
} from './support.mjs';

let command = '';
let drivers = '';
let scratch = '';

// ---- the page ---------------------------------------------------------------------------------

let browser = null;
let server = null;
let siteUrl = '';
const requests = [];

// The desktop and the phone (touch, mobile) profiles: one browser, two contexts.
let desktop = null;
let phone = null;

async function openPage(query, context = desktop, setUp = null) {
  const page = await context.newPage();
  if (setUp) await page.addInitScript(setUp);
  page.on('request', (request) => requests.push(request.url()));
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  await page.addInitScript(watchPage);
  await page.goto(siteUrl + query);
  return page;
}

// The final screen's frames after a run ended: every one is the PC's exit screen, the
// cursor's cell on in some and off in others.
async function assertExitScreenBlinks(page, from, to, expected) {
  const frames = (await framesFrom(page, from)).slice(0, to - from);
  assert.ok(frames.length >= 3, `${frames.length} pictures of the exit screen`);
  const cell = cursorCell(expected);
  assert.ok(cell, 'the exit screen shows the cursor');
  let on = 0;
  let off = 0;
  for (let i = 0; i < frames.length; ++i) {
    const picture = await framePicture(page, from + i);
    assertShown(picture, expected, `exit screen, picture ${i}`, cell);
    if (shownDifference(picture, expected) === null) ++on;
    else ++off;
  }
  assert.ok(on > 0 && off > 0, `the cursor blinks: ${on} pictures with it, ${off} without`);
}

// ---- the tests ----------------------------------------------------------------------------------

before(async () => {
  const site = required('KALEIDROME_WEB_SITE');
  command = required('KALEIDROME_COMMAND');
  drivers = required('KALEIDROME_DRIVERS');
  for (const file of [...PageFiles, ...SiteFiles, 'kaleidrome.js', 'kaleidrome.wasm']) {
    assert.ok(existsSync(join(site, file)), `the built page lacks ${file} (${site}); web/build.sh makes it`);
  }
  assert.ok(existsSync(command), `kaleidrome is missing: ${command}`);
  assert.ok(existsSync(join(drivers, 'BGI256.BGI')), `BGI256.BGI is missing in ${drivers}`);
  const base = process.env.KALEIDROME_TEST_TMP;
  if (base) mkdirSync(base, { recursive: true });
  scratch = mkdtempSync(join(base || '/tmp', 'web-page-'));
  useCommand(command, scratch);

  const chromiumPath = process.env.KALEIDROME_CHROMIUM || '/usr/bin/chromium';
  assert.ok(existsSync(chromiumPath), `Chromium is missing: ${chromiumPath} (Debian: apt-get install chromium)`);
  const { chromium } = loadPlaywright();
  ({ server, url: siteUrl } = await startServer(site, 0));
  browser = await chromium.launch({ executablePath: chromiumPath, headless: true });
  desktop = await browser.newContext({ viewport: { width: 1000, height: 800 } });
  // A phone as they are: three device pixels to the CSS pixel.
  phone = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

test('a run from the help screen through both displays to the exit screen and a restart', async (t) => {
  const page = await openPage('?adapter=vga&seed=1');
  const help = reference(['--adapter=vga', '--seed=1']);

  await t.test('the help screen shows the PC text screen, averaged to the canvas\'s device pixels', async () => {
    const [frame] = await waitForFrames(page, 0, 1, 'the help screen');
    assert.deepEqual(await page.evaluate(() => window.kaleidromeTest.loading), { state: 'loading', status: 'Loading the PC…' });
    assertShown(await canvasPicture(page), help, 'help screen');
    // The text screen fills the monitor's 4:3 box as graphics do, drawn at the box's
    // device size: the browser scales nothing.
    const shape = await screenShape(page);
    assert.deepEqual([frame.width, frame.height, frame.canvasWidth, frame.canvasHeight], [640, 400, shape.width, shape.height]);
    assert.deepEqual([shape.canvasWidth, shape.canvasHeight], [shape.width, shape.height], 'the canvas holds the box\'s pixels');
    assert.ok(Math.abs(shape.ratio - 4 / 3) < 0.01, `the text screen is shown ${shape.width}x${shape.height} device pixels`);
    assert.equal(await statusText(page), 'The help screen. Any key starts the random display; Esc ends the demo.');
  });

  let randomFrom = 0;
  let figureFrames = [];
  await t.test('a key starts the random display, one figure every 125 ms', async () => {
    randomFrom = await frameCount(page);
    await keep(page, true);
    await page.keyboard.press('Enter');
    await page.waitForTimeout(2600);
    figureFrames = await framesFrom(page, randomFrom);
    assert.ok(figureFrames.every((frame) => frame.width === 640 && frame.height === 480), 'VGA graphics, 640x480');
    const shape = await screenShape(page);
    assert.ok(Math.abs(shape.ratio - 4 / 3) < 0.01, `graphics are shown 4:3, not ${shape.ratio}`);
    assert.deepEqual([shape.canvasWidth, shape.canvasHeight], [shape.width, shape.height], 'the canvas holds the box\'s pixels');
    assert.ok(figureFrames.length >= 15, `${figureFrames.length} figures in 2.6 s`);
    // Each figure puts only the part of the canvas that it changed; the first picture of
    // graphics, a new mode, is put whole.
    const whole = shape.width * shape.height;
    const put = (frame) => frame.areas.reduce((sum, [, , w, h]) => sum + w * h, 0);
    assert.equal(put(figureFrames[0]), whole, 'the first picture of graphics is put whole');
    const partial = figureFrames.filter((frame) => put(frame) < whole / 2).length;
    assert.ok(partial >= figureFrames.length / 2, `${partial} of ${figureFrames.length} figures put less than half the canvas`);
    const gaps = intervals(figureFrames);
    const mean = gaps.reduce((sum, gap) => sum + gap, 0) / gaps.length;
    assert.ok(Math.abs(median(gaps) - FigureMs) <= 10, `median time between figures ${median(gaps)} ms`);
    assert.ok(Math.abs(mean - FigureMs) <= 8, `mean time between figures ${mean} ms`);
    // The figures are the PC's: the first and the sixth as kaleidrome paints them.
    for (const figure of [1, 6]) {
      const expected = reference(['--adapter=vga', '--seed=1', '--keys=Enter', `--stop-after=${(figure - 1) * FigureMs + 60}`]);
      assertShown(await framePicture(page, randomFrom + figure - 1), expected, `figure ${figure}`);
    }
  });

  await t.test('P gives the polygon display with its caption, a polygon every 2 s', async () => {
    await page.keyboard.press('p');
    const pressed = await lastKeyTime(page);
    const frames = await waitForFrames(page, randomFrom, 1, 'polygons', 0);
    const figures = frames.filter((frame) => frame.time < pressed).length;
    const polygonFrom = randomFrom + figures;
    const polygons = await waitForFrames(page, polygonFrom, 2, 'two polygons', PolygonMs + 3000);
    await keep(page, false);
    const gap = polygons[1].time - polygons[0].time;
    assert.ok(Math.abs(gap - PolygonMs) <= 150, `${gap} ms between polygons`);
    const first = await framePicture(page, polygonFrom);
    const pressAt = figures * FigureMs - 60;
    const expected = reference(['--adapter=vga', '--seed=1', `--keys=Enter +${pressAt} P`, `--stop-after=${pressAt + 1000}`]);
    assertShown(first, expected, `the first polygon after ${figures} figures`);
    // Its caption, "N pts" in yellow, stands at the bottom of the screen compared.
    const caption = boundsOf(expected, [255, 255, 85], { x: 0, y: 465, width: 640, height: 15 });
    assert.ok(caption && caption.width > 20, `the caption: ${JSON.stringify(caption)}`);
  });

  const exitScreen = reference(['--adapter=vga', '--seed=1', '--keys=Enter +500 Esc']);
  await t.test('Esc shows the summary for a second and ends the run', async () => {
    await keep(page, true);
    const from = await frameCount(page);
    await page.keyboard.press('Escape');
    const pressed = await lastKeyTime(page);
    const ended = await waitForEnd(page, 1);
    assert.deepEqual({ status: ended.status, reason: ended.reason }, { status: 0, reason: 'exit' });
    assert.ok(ended.time - pressed >= ExitPauseMs - 50, `the summary stood ${ended.time - pressed} ms`);
    assert.equal(await pageState(page), 'ended');
    assert.match(await statusText(page), /exit status 0/);
    const endFrom = await frameCount(page);
    await page.waitForTimeout(700);
    const endTo = await keep(page, false);
    assertShown(await framePicture(page, from), exitScreen, 'the summary before the pause', cursorCell(exitScreen));
    await assertExitScreenBlinks(page, endFrom, endTo, exitScreen);
  });

  await t.test('Restart runs the demo afresh, and Esc on its help screen ends it', async () => {
    const from = await frameCount(page);
    await page.click('#restart');
    await waitForFrames(page, from, 1, 'the help screen again');
    assert.equal(await pageState(page), 'running');
    assertShown(await canvasPicture(page), help, 'help screen after the restart');
    await page.keyboard.press('Escape');
    const ended = await waitForEnd(page, 2);
    assert.equal(ended.status, 0);
    const expected = reference(['--adapter=vga', '--seed=1', '--keys=Esc']);
    assertShown(await canvasPicture(page), expected, 'exit screen from the help screen', cursorCell(expected));

    const again = await frameCount(page);
    await page.keyboard.press('Enter');  // the key that restarts
    await waitForFrames(page, again, 1, 'the help screen after Enter');
    assertShown(await canvasPicture(page), help, 'help screen after Enter');
    assert.deepEqual(page.errors, []);
  });
  await page.close();
});

test('the arrow keys are the PC keys: Down is 0 then 80, which the random display reads as P', async () => {
  const page = await openPage('?adapter=vga&seed=2');
  await waitForFrames(page, 0, 1, 'the help screen');
  await page.keyboard.press('Enter');
  await waitForFrames(page, 1, 3, 'figures');
  await page.keyboard.press('ArrowDown');
  const pressed = await lastKeyTime(page);
  // The 0 clears the screen (one more figure follows), the 80 starts the polygons.
  await page
    .waitForFunction((time) => window.kaleidromeTest.frames.filter((frame) => frame.time > time).length >= 3, pressed, {
      timeout: PolygonMs + 4000,
    })
    .catch(() => assert.fail('fewer than 3 pictures after Down'));
  const late = (await framesFrom(page, 0)).filter((frame) => frame.time > pressed);
  const gaps = intervals(late);
  assert.ok(gaps[0] < FigureMs + 50, `a figure after the clear, then the polygon: ${gaps[0]} ms`);
  assert.ok(Math.abs(gaps[1] - PolygonMs) <= 150, `the polygon display: ${gaps[1]} ms between pictures`);
  await page.close();
});

test('page options come from the query string, as on the command line', async (t) => {
  await t.test('adapter, seed and keys run the demo by themselves', async () => {
    const page = await openPage('?adapter=ega&seed=3&keys=%2B300,Enter,%2B1000,Esc');
    const ended = await waitForEnd(page, 1, 15000);
    assert.equal(ended.status, 0);
    const frames = await framesFrom(page, 0);
    assert.ok(frames.some((frame) => frame.width === 640 && frame.height === 350), 'EGA graphics, 640x350');
    const expected = reference(['--adapter=ega', '--seed=3', '--keys=+300 Enter +1000 Esc']);
    assertShown(await canvasPicture(page), expected, 'EGA exit screen', cursorCell(expected));
    await page.close();
  });

  await t.test('the svga adapter runs the page\'s BGI256.BGI at 1024x768 in 256 colours', async () => {
    const page = await openPage('?seed=5&keys=Enter,%2B600,Esc');
    const ended = await waitForEnd(page, 1, 15000);
    assert.equal(ended.status, 0);
    const frames = await framesFrom(page, 0);
    assert.ok(frames.some((frame) => frame.width === 1024 && frame.height === 768), 'BGI256 graphics, 1024x768');
    const expected = reference(['--seed=5', '--keys=Enter +600 Esc'], drivers);
    assertShown(await canvasPicture(page), expected, 'BGI256 exit screen', cursorCell(expected));
    await page.close();
  });

  await t.test('stop-after ends the run from outside, with 124', async () => {
    const page = await openPage('?adapter=vga&stop-after=700');
    const ended = await waitForEnd(page, 1);
    assert.deepEqual({ status: ended.status, reason: ended.reason }, { status: 124, reason: 'stop-after' });
    assert.match(await statusText(page), /^The run was ended \(stop-after, exit status 124\)\. Press Enter or Restart to run it again\.$/);
    assertShown(await canvasPicture(page), reference(['--adapter=vga']), 'the help screen it stopped on');
    await page.close();
  });

  for (const [query, message] of [
    ['?adapter=bogus', "The address's adapter cannot be used: unknown adapter 'bogus' (svga, vga, ega, cga, mcga, " +
     'herc, att, pc3270, ibm8514, none).'],
    ['?display=window', 'The address asks for “display”, which the page does not have. It takes adapter, ' +
     'video-memory, mono, seed, keys, stop-after, monitor, capture-aspect and replay.'],
    ['?seed=1&keys=Bogus', "The address's keys cannot be used: unknown key or token 'Bogus'."],
    ['?seed', "The address's seed needs a value."],
  ]) {
    await t.test(`${query} is refused with the reason`, async () => {
      const page = await openPage(query);
      await page.waitForFunction(() => document.body.dataset.state === 'error', null, { timeout: 10000 });
      const said = await noticeText(page);
      assert.equal(said, message, 'the notice over the picture');
      assert.equal(await page.isVisible('#notice'), true);
      assert.equal(await frameCount(page), 0, 'no PC screen is shown');
      await page.close();
    });
  }
});

test('a phone: a tap starts the demo, the keys under the screen give the polygons, the help screen and the summary', async (t) => {
  const page = await openPage('?adapter=vga&seed=4', phone);
  await waitForFrames(page, 0, 1, 'the help screen');
  await keep(page, true);

  await t.test('the status says what to tap, and the keys stand under the picture', async () => {
    assert.equal(await statusText(page), 'The help screen. Tap the picture or Start to begin; Esc ends the demo.');
    const layout = await page.evaluate(() => {
      const screen = document.getElementById('screen').getBoundingClientRect();
      const keys = [...document.querySelectorAll('#keys button')].map((button) => {
        const box = button.getBoundingClientRect();
        return { label: button.textContent, top: box.top, bottom: box.bottom, width: box.width };
      });
      return { screenBottom: screen.bottom, screenWidth: screen.width, keys, height: window.innerHeight };
    });
    // On the help screen only the keys that act there.
    const shown = layout.keys.filter((key) => key.width > 0);
    assert.deepEqual(shown.map((key) => key.label), ['Start', 'Esc']);
    for (const key of shown) {
      assert.ok(key.top >= layout.screenBottom, `${key.label} at ${key.top}, over the picture that ends at ${layout.screenBottom}`);
      assert.ok(key.bottom <= layout.height && key.width > 0, `${key.label} is on the page`);
    }
    assert.ok(layout.screenWidth >= 380, `the picture is ${layout.screenWidth} px wide on a 390 px phone`);
  });

  // Taps the screen or a key under it; gives the first picture after the key reached
  // the PC's queue (a key waits for the end of the PC's pause: no picture comes between).
  async function tap(selector, what) {
    const queued = await page.evaluate(() => window.kaleidromeTest.queued.length);
    await page.tap(selector);
    const keyTime = await page
      .waitForFunction((n) => window.kaleidromeTest.queued.length > n && window.kaleidromeTest.queued[n].time, queued, {
        timeout: 2000,
      })
      .then((handle) => handle.jsonValue())
      .catch(() => assert.fail(`a tap on ${selector} typed no key`));
    await page
      .waitForFunction((time) => window.kaleidromeTest.frames.some((frame) => frame.time > time), keyTime, { timeout: 5000 })
      .catch(() => assert.fail(`no picture of ${what} after a tap on ${selector}`));
    const index = await page.evaluate((time) => window.kaleidromeTest.frames.findIndex((frame) => frame.time > time), keyTime);
    const [frame] = await framesFrom(page, index);
    return { ...frame, picture: await framePicture(page, index) };
  }

  await t.test('a tap starts the random display; P, H, Clear and Esc under the screen act as those keys', async () => {
    const base = ['--adapter=vga', '--seed=4'];
    const random = await tap('#screen', 'the random display');
    assert.ok(!random.text && random.width === 640, 'the tap left the help screen for VGA graphics');
    assert.equal(await pageState(page), 'running');
    await page.waitForTimeout(900);

    const polygon = await tap('#keys [data-key="p"]', 'the polygon display');
    const figures = figuresBetween(random, polygon);
    assert.ok(figures >= 5, `${figures} figures before P`);
    const keysP = `Space +${figures * FigureMs - 60} p`;
    const pAt = figures * FigureMs - 60;
    assertShown(polygon.picture, reference([...base, `--keys=${keysP}`, `--stop-after=${pAt + 1000}`]),
      `the polygon after ${figures} figures`);
    await page.waitForTimeout(300);

    const help = await tap('#keys [data-key="h"]', 'the help screen');
    assert.ok(help.text, 'H shows the text screen');
    const windows = Math.floor((help.clockMs - polygon.clockMs) / PolygonMs);
    const hAt = figures * FigureMs + windows * PolygonMs + 1000;
    const keysH = `${keysP} +${hAt - pAt} h`;
    const helpScreen = reference([...base, `--keys=${keysH}`, `--stop-after=${hAt + 300}`]);
    assertShown(help.picture, helpScreen, 'the help screen from the polygon display', cursorCell(helpScreen));
    await page.waitForTimeout(300);

    const again = await tap('#keys [data-key=" "]', 'the polygon display again');
    const keysC = `${keysH} +500 Space`;
    assertShown(again.picture, reference([...base, `--keys=${keysC}`, `--stop-after=${hAt + 1500}`]),
      'the next polygon after the help screen');
    await page.waitForTimeout(300);

    await tap('#keys [data-key="Escape"]', 'the exit summary');
    const ended = await waitForEnd(page, 1);
    assert.deepEqual({ status: ended.status, reason: ended.reason }, { status: 0, reason: 'exit' });
    const summary = reference([...base, `--keys=${keysC} +300 Esc`]);
    assertShown(await canvasPicture(page), summary, 'the exit summary', cursorCell(summary));
    assert.match(await statusText(page), /exit status 0\). Tap the picture or Again to run it again\.$/);

    // A tap on the ended run's screen runs the demo again.
    const from = await frameCount(page);
    await page.tap('#screen');
    await waitForFrames(page, from, 1, 'the help screen after the tap');
    assertShown(await canvasPicture(page), reference(base), 'the help screen of the new run');
    assert.deepEqual(page.errors, []);
  });
  await page.close();
});

// Each press: true when the browser keeps it, false when it is the PC's.
const BrowserKeys = {
  'a PC': [
    ['F5', true], ['Control+r', true], ['Control+Shift+R', true], ['Shift+F5', true],  // reload
    ['Control+=', true], ['Control+Shift+=', true], ['Control+-', true], ['Control+0', true],  // zoom
    ['Control+f', true],  // find
    ['Control+t', true], ['Control+n', true], ['Control+Shift+N', true], ['Control+Shift+T', true],  // new tab, window
    ['Control+w', true], ['Control+Shift+W', true], ['Control+F4', true],  // close
    ['Control+l', true], ['Alt+d', true], ['F6', true],  // the address bar
    ['F12', true], ['Control+Shift+I', true], ['Control+Shift+J', true], ['Control+Shift+C', true],  // developer tools
    ['F11', true],
    ['Meta+r', true],  // the system's
    // The PC's: its letters, Ctrl and Alt keys and function keys.
    ['x', false], ['Control+q', false], ['Control+c', false], ['Alt+x', false], ['Control+Alt+d', false],
    ['F1', false], ['F4', false], ['Control+Tab', false], ['Escape', false], ['ArrowUp', false],
    // The page's: Tab moves the focus among its controls.
    ['Tab', 'page'], ['Shift+Tab', 'page'],
  ],
  // On Apple's systems the browser's keys take Cmd, and Ctrl keys are the PC's.
  'an iPhone': [
    ['Meta+r', true], ['Meta+=', true], ['Meta+f', true], ['Meta+t', true], ['Meta+w', true], ['Meta+l', true],
    ['Meta+Alt+i', true], ['F5', true], ['F11', true], ['F12', true],
    ['Control+r', false], ['Control+w', false], ['Control+l', false], ['Alt+d', false], ['x', false],
  ],
};

// An iPhone's Safari, as far as the page can tell: its platform, and no Fullscreen API.
function pretendIphone() {
  Object.defineProperty(Navigator.prototype, 'platform', { get: () => 'iPhone' });
  Object.defineProperty(Navigator.prototype, 'userAgentData', { get: () => undefined });
  for (const name of ['fullscreenEnabled', 'webkitFullscreenEnabled']) {
    Object.defineProperty(Document.prototype, name, { get: () => false });
  }
  delete Element.prototype.requestFullscreen;
  delete Element.prototype.webkitRequestFullscreen;
}

test('the browser\'s own keys stay the browser\'s; every other key is the PC\'s', async (t) => {
  for (const [platform, presses] of Object.entries(BrowserKeys)) {
    await t.test(`on ${platform}`, async () => {
      const iphone = platform === 'an iPhone';
      const page = await openPage('?adapter=vga&seed=6', desktop, iphone ? pretendIphone : null);
      await waitForFrames(page, 0, 1, 'the help screen');
      assert.equal(await page.isVisible('#fullscreen'), !iphone, 'the full screen button is there where the API is');
      // A listener of the page's own, registered after the page's: what it sees of each press.
      await page.evaluate(() => {
        window.seen = [];
        window.addEventListener('keydown', (event) => window.seen.push({ key: event.key, prevented: event.defaultPrevented }));
      });
      // Playwright presses the modifiers first; they are keys of no PC code and are not counted.
      const count = () =>
        page.evaluate(() => {
          const modifier = (entry) => ['Control', 'Shift', 'Alt', 'Meta'].includes(entry.key);
          return {
            queued: window.kaleidromeTest.queued.filter((entry) => !modifier(entry)).length,
            seen: window.seen.filter((entry) => !modifier(entry)),
          };
        });
      const wrong = [];
      for (const [press, browsers] of presses) {
        const before = await count();
        await page.keyboard.press(press);
        const after = await count();
        const seen = after.seen.slice(before.seen.length);
        const queued = after.queued - before.queued;
        if (seen.length !== 1) {
          wrong.push(`${press}: the later listener saw ${seen.length} presses`);
        } else if (browsers && (seen[0].prevented || queued !== 0)) {
          wrong.push(`${press}: cancelled ${seen[0].prevented}, ${queued} keys to the PC`);
        } else if (!browsers && (!seen[0].prevented || queued !== 1)) {
          wrong.push(`${press}: the PC's, yet cancelled ${seen[0].prevented}, ${queued} keys to it`);
        }
      }
      assert.deepEqual(wrong, []);
      assert.equal(new URL(page.url()).search, '?adapter=vga&seed=6', 'the page is still the one opened');
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});

test('full screen holds the picture and its keys, 4:3 at its device size; Esc there is the browser\'s when it takes it', async () => {
  const page = await openPage('?adapter=vga&seed=7');
  await waitForFrames(page, 0, 1, 'the help screen');
  assert.equal(await page.isVisible('#fullscreen'), true, 'Chromium has the Fullscreen API: the button is shown');
  await page.keyboard.press('Enter');
  await waitForFrames(page, 1, 2, 'figures');
  const enter = async () => {
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 3000 })
      .catch(() => assert.fail('the button did not go full screen'));
  };
  await enter();
  const shown = await page.evaluate(() => {
    const element = document.fullscreenElement;
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    const keys = document.getElementById('keys').getBoundingClientRect();
    return {
      id: element.id,
      holdsScreen: element.contains(canvas),
      holdsKeys: element.contains(document.getElementById('keys')),
      ratio: box.width / box.height,
      fills: Math.max(box.width / window.innerWidth, box.height / window.innerHeight),
      keysBelow: keys.top >= box.bottom,
    };
  });
  assert.deepEqual({ id: shown.id, holdsScreen: shown.holdsScreen, holdsKeys: shown.holdsKeys, keysBelow: shown.keysBelow },
    { id: 'monitor', holdsScreen: true, holdsKeys: true, keysBelow: true });
  assert.ok(Math.abs(shown.ratio - 4 / 3) < 0.01, `full screen shows ${shown.ratio}, not 4:3`);
  assert.ok(shown.fills > 0.8, `the picture fills ${shown.fills} of the screen`);
  // The PC draws the picture afresh at the full screen box's device size.
  await page.waitForFunction(() => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    return canvas.width === Math.round(box.width * devicePixelRatio) && canvas.height === Math.round(box.height * devicePixelRatio);
  }, null, { timeout: 2000 }).catch(() => assert.fail('the canvas was not drawn at the full screen\'s size'));

  // The browser takes Esc to leave full screen: the press does not reach the PC.
  const queued = await page.evaluate(() => window.kaleidromeTest.queued.length);
  await page.keyboard.press('Escape');
  await page.evaluate(() => document.exitFullscreen());
  await page.waitForTimeout(500);
  assert.equal(await page.evaluate(() => window.kaleidromeTest.queued.length), queued, 'the Esc that left full screen reached the PC');
  assert.equal(await pageState(page), 'running');

  // Here the browser does not take it (DevTools' key presses stay in the page): the PC gets it.
  await enter();
  await page.keyboard.press('Escape');
  const ended = await waitForEnd(page, 1);
  assert.equal(ended.status, 0);
  assert.equal(await page.evaluate(() => document.fullscreenElement !== null), true, 'still full screen');
  await page.close();
});

test('a hidden page stops the PC; the polygon display leaves the core idle', async (t) => {
  const page = await openPage('?adapter=vga&seed=8', desktop, hideable);
  await waitForFrames(page, 0, 1, 'the help screen');
  // Hidden while the help screen waits for a key: the wait does not count the hidden time.
  await page.evaluate(() => window.kaleidromeSetHidden(true));
  await page.waitForTimeout(2000);
  await page.evaluate(() => window.kaleidromeSetHidden(false));
  await page.keyboard.press('Enter');
  const [first] = await waitForFrames(page, 1, 4, 'figures');
  assert.ok(first.clockMs < 1000, `the key was read at ${first.clockMs} PC-ms, after 2 s hidden and less shown`);

  await t.test('hidden for 5 s, the PC\'s clock stands still and the figures go on from there', async () => {
    const before = (await framesFrom(page, 0)).at(-1);
    const timers = await page.evaluate(() => {
      window.kaleidromeSetHidden(true);
      return window.kaleidromeTimers;
    });
    const hiddenFrom = await frameCount(page);
    await page.waitForTimeout(5000);
    const whileHidden = await frameCount(page) - hiddenFrom;
    assert.equal(await page.evaluate(() => window.kaleidromeTimers), timers, 'timers set while hidden');
    await keep(page, true);
    await page.evaluate(() => window.kaleidromeSetHidden(false));
    const from = await frameCount(page);
    const [next] = await waitForFrames(page, from, 1, 'a figure after the page was shown');
    await keep(page, false);
    assert.ok(whileHidden <= 1, `${whileHidden} pictures while hidden`);
    const last = (await framesFrom(page, 0))[from - 1];
    assert.ok(next.clockMs - last.clockMs < 200, `the PC's clock moved ${next.clockMs - last.clockMs} ms over 5 s hidden`);
    assert.ok(next.clockMs - before.clockMs < 400, `the PC's clock moved ${next.clockMs - before.clockMs} ms`);
    const figure = figuresBetween(first, next) + 1;
    const expected = reference(['--adapter=vga', '--seed=8', '--keys=Enter', `--stop-after=${(figure - 1) * FigureMs + 60}`]);
    assertShown(await framePicture(page, from), expected, `figure ${figure}, the one after the page was shown`);
  });

  // Not a speed target (those are measured, not tested): a page that wakes every
  // millisecond keeps a whole core busy, so a quarter of one is far from both the page as
  // it is (about 3% here) and from that fault, on a loaded machine too. The PC's own
  // times are exact; the wall clock only has to keep up.
  await t.test('10 s of the polygon display: no busy core, a polygon every 2 s', async () => {
    await page.keyboard.press('p');
    const pressed = await lastKeyTime(page);
    // From the second polygon on: the browser compiles the hot code of a display anew in
    // its first second or two (a one-off, on another thread), which is not the display's.
    await page.waitForFunction((time) => window.kaleidromeTest.frames.filter((frame) => frame.time > time).length >= 2,
      pressed, { timeout: PolygonMs + 3000 });
    const session = await desktop.newCDPSession(page);
    await session.send('Performance.enable');
    const cpu = async () => (await session.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ProcessTime').value;
    const from = await frameCount(page);
    const startCpu = await cpu();
    const startWall = Date.now();
    await page.waitForTimeout(10000);
    const used = (await cpu()) - startCpu;
    const wall = (Date.now() - startWall) / 1000;
    const share = used / wall;
    console.log(`renderer CPU over ${wall.toFixed(1)} s of the polygon display: ${(share * 100).toFixed(2)}% of a core`);
    assert.ok(share <= 0.25, `the renderer used ${(share * 100).toFixed(1)}% of a core`);
    const polygons = await framesFrom(page, from);
    assert.ok(polygons.length >= 4, `${polygons.length} polygons in 10 s`);
    for (const gap of intervals(polygons)) assert.ok(Math.abs(gap - PolygonMs) <= 500, `${gap} ms between polygons`);
    for (const gap of intervals(polygons.map((frame) => ({ time: frame.clockMs })))) {
      assert.equal(gap, PolygonMs, 'PC-ms between polygons');
    }
    await session.detach();
  });
  await page.close();
});

// ---- saved runs ----------------------------------------------------------------------------------

// Clicks "Save this run" and gives the downloaded file: its suggested name, where it was
// saved and its text.
async function saveRun(page) {
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 5000 }), page.click('#save-run')]);
  const name = download.suggestedFilename();
  const path = scratchPath(name);
  await download.saveAs(path);
  return { name, path, text: readFileSync(path, 'utf8') };
}

// The keys of a run file's `keys` lines, without their waits.
const runFileKeys = (text) =>
  text.split('\n').filter((line) => line.startsWith('keys ')).flatMap((line) => line.split(' ').slice(1))
    .filter((token) => !token.startsWith('+'));

// The local time of day in hundredths of a second, as the PC's clock-seeded generator takes it.
function hundredthsOfDay(date) {
  return ((date.getHours() * 60 + date.getMinutes()) * 60 + date.getSeconds()) * 100 + Math.floor(date.getMilliseconds() / 10);
}

test('a live run saved from the page replays exactly: natively, by its share link and opened as a file', async (t) => {
  const page = await openPage('?adapter=vga');  // seeded by the time of day
  const opened = new Date();
  await waitForFrames(page, 0, 1, 'the help screen');
  let saved = null;
  let link = '';

  await t.test('keys at uneven times; saved while it runs and once it has ended, with its share link', async () => {
    assert.equal(await page.isVisible('#save-run'), true, 'Save this run is offered while the run goes on');
    await page.keyboard.press('Enter');
    await page.waitForTimeout(437);  // the random display: in a figure's 125 ms pause
    await page.keyboard.press('p');
    await page.waitForTimeout(1210);  // the polygon display: in its 1 ms pauses
    await page.keyboard.press('h');
    await page.waitForTimeout(500);  // the help screen, and back
    await page.keyboard.press('Enter');
    await page.waitForTimeout(333);
    const midway = await saveRun(page);
    assert.doesNotMatch(midway.text, /^end /m, 'a run that goes on has no end line');
    assert.deepEqual(runFileKeys(midway.text).length, 4, midway.text);
    await page.keyboard.press('Escape');
    await waitForEnd(page, 1);
    assert.equal(await page.isVisible('#save-run'), true, 'Save this run is offered after the run ended');
    saved = await saveRun(page);
    assert.match(saved.name, /^kaleidrome-\d{8}-\d{6}\.run$/);
    const lines = saved.text.trim().split('\n');
    assert.deepEqual(lines.slice(0, 1).concat(lines.slice(2, 5)),
      ['kaleidrome-run 1', 'adapter vga', 'video-memory 1024', 'mono off'], saved.text);
    const seeds = lines[1].split(' ');
    assert.equal(seeds[0], 'seed', saved.text);
    // The time of day's seed, as the value it gave: the page was opened within a minute of it.
    const gap = Math.abs(Number(seeds[1]) - hundredthsOfDay(opened));
    assert.ok(Math.min(gap, 8640000 - gap) < 6000, `the seed ${seeds[1]} is not the time of day the page was opened`);
    assert.match(lines[5], /^end \d+ exit 0$/, saved.text);
    const keys = runFileKeys(saved.text);
    assert.deepEqual([keys.length, keys.at(-1)], [5, 'Esc'], saved.text);
    await page.click('#share');
    link = await page.inputValue('#share-link');
    assert.ok(link.startsWith(siteUrl + '?replay='), link);
    assert.equal(decodeURIComponent(link.slice((siteUrl + '?replay=').length)), saved.text, 'the link holds the file');
  });

  const trace = join(scratch, 'replay.trace');
  const png = join(scratch, 'replay.png');
  const dumpFile = join(scratch, 'replay.json');
  let expected = null;
  await t.test('the native command replays the file to the exit summary the page ended on', async () => {
    assert.ok(saved, 'the run was saved');
    const run = spawnSync(command, [`--replay=${saved.path}`, `--trace=${trace}`, `--dump-screen=${dumpFile}`,
      `--screenshot=${png}`], { cwd: scratch, encoding: 'utf8' });
    assert.equal(run.status, 0, `kaleidrome --replay ended ${run.status}: ${run.stderr}`);
    expected = decodePng(readFileSync(png));
    expected.dump = JSON.parse(readFileSync(dumpFile, 'utf8'));
    const endClock = Number(saved.text.match(/^end (\d+)/m)[1]);
    assert.deepEqual({ screen: expected.dump.screen, ended: expected.dump.ended_by, exit: expected.dump.exit, clock: expected.dump.clock_ms },
      { screen: 'text', ended: 'exit', exit: 0, clock: endClock });
    assert.ok(readFileSync(trace, 'utf8').split('\n').length > 20, 'the replay traced its graphics calls');
    assertShown(await canvasPicture(page), expected, 'the page\'s last picture and the native replay\'s', cursorCell(expected));
  });
  await page.close();

  await t.test('the share link and the file input replay it in the page to the same picture; a bad file dropped on it is one line', async () => {
    assert.ok(saved && expected && link, 'the run was saved, replayed natively and shared');
    const shared = await openPage(link.slice(siteUrl.length));
    await waitForFrames(shared, 0, 1, 'the replay\'s help screen');
    assert.match(await statusText(shared), /^Replaying a saved run; keys typed are added to it\./);
    let ended = await waitForEnd(shared, 1, 15000);
    assert.deepEqual({ status: ended.status, reason: ended.reason }, { status: 0, reason: 'exit' });
    assertShown(await canvasPicture(shared), expected, 'the share link\'s replay', cursorCell(expected));

    await shared.setInputFiles('#run-file', saved.path);
    ended = await waitForEnd(shared, 2, 15000);
    assert.equal(ended.status, 0);
    assertShown(await canvasPicture(shared), expected, 'the opened file\'s replay', cursorCell(expected));

    // Dropped on the page, as a file from the desktop is.
    const dropped = await shared.evaluateHandle((text) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([text], 'newer.run', { type: 'text/plain' }));
      return transfer;
    }, saved.text.replace('kaleidrome-run 1', 'kaleidrome-run 2'));
    await shared.dispatchEvent('#screen', 'dragover', { dataTransfer: dropped });
    await shared.dispatchEvent('#screen', 'drop', { dataTransfer: dropped });
    await shared.waitForFunction(() => !document.getElementById('notice').hidden, null, { timeout: 10000 });
    assert.equal(await noticeText(shared), 'This saved run cannot be replayed: line 1: run file version 2 is newer ' +
      'than this kaleidrome reads (1). The run goes on.');
    // The run that was there stays, and goes on blinking its cursor.
    assert.equal(await pageState(shared), 'ended');
    const before = await frameCount(shared);
    await shared.waitForTimeout(700);
    assert.ok(await frameCount(shared) > before, 'the exit screen goes on');
    assert.equal(await shared.isVisible('#save-run'), true, 'its run can still be saved');
    assert.deepEqual(shared.errors, []);
    await shared.close();
  });
});

test('opened from disk, the page says it needs a web server and asks for nothing more', async () => {
  const page = await desktop.newPage();
  const asked = [];
  page.on('request', (request) => asked.push(request.url()));
  await page.goto(pathToFileURL(join(process.env.KALEIDROME_WEB_SITE, 'index.html')).href);
  await page.waitForTimeout(500);
  assert.equal(await pageState(page), 'needs-server');
  assert.match(await statusText(page), /needs a web server.*\(file:\/\/\).*kaleidrome\.wasm.*Open kaleidrome\.html.*run web\/serve\.sh/);
  const names = asked.map((address) => basename(new URL(address).pathname)).sort();
  assert.deepEqual(names, [...PageFiles, 'icon-192.png'].sort());
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('button')].filter((b) => b.offsetParent).length), 0,
    'no keys or buttons for a PC that is not there');
  await page.close();
});

test('the page asks for nothing but its own files', () => {
  assert.ok(requests.length > 0, 'requests were seen');
  const own = new Set(['/', ...[...PageFiles, ...SiteFiles].map((file) => '/' + file), '/kaleidrome.js', '/kaleidrome.wasm']);
  for (const address of requests) {
    const url = new URL(address);
    assert.equal(url.origin, new URL(siteUrl).origin, `request to ${address}`);
    assert.ok(own.has(url.pathname), `request for ${url.pathname}`);
  }
});
