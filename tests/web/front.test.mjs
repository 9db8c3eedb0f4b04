// The page as a visitor meets it: its layout on phones, a tablet and a desktop, its
// controls by keyboard, a saved run opened while the demo runs, pause, screenshots and
// GIF recordings against the native command's, the page in one file opened from disk,
// and the site as served (compressed, revalidated with 304, working offline). Headless
// Chromium through playwright-core, as page.test.mjs, with the same environment.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';

import { startServer } from '../../web/serve.mjs';
import {
  FigureMs, apart, areaAveraged, assertSame, assertShown, boundsOf, canvasPicture, cursorCell, decodeGif, decodePng,
  figuresBetween, frameCount, framePicture, framesFrom, keep, loadPlaywright, nearestNeighbour, noticeText, pageState,
  reference, required, scratchPath, shownArea, statusText, useCommand, waitForEnd, waitForFrames, watchPage,
} from './support.mjs';

let browser = null;
let server = null;
let siteUrl = '';
let site = '';
let command = '';
let scratch = '';
const served = [];
let desktop = null;

async function openPage(query, context = desktop) {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.addInitScript(watchPage);
  await page.goto(siteUrl + query);
  return page;
}

before(async () => {
  site = required('KALEIDROME_WEB_SITE');
  command = required('KALEIDROME_COMMAND');
  assert.ok(existsSync(command), `kaleidrome is missing: ${command}`);
  assert.ok(existsSync(join(dirname(site), 'kaleidrome.html')), `the page in one file is missing beside ${site}`);
  const base = process.env.KALEIDROME_TEST_TMP;
  if (base) mkdirSync(base, { recursive: true });
  scratch = mkdtempSync(join(base || '/tmp', 'web-front-'));
  useCommand(command, scratch);
  const chromiumPath = process.env.KALEIDROME_CHROMIUM || '/usr/bin/chromium';
  assert.ok(existsSync(chromiumPath), `Chromium is missing: ${chromiumPath} (Debian: apt-get install chromium)`);
  const { chromium } = loadPlaywright();
  ({ server, url: siteUrl } = await startServer(site, 0, (line) => served.push(line)));
  browser = await chromium.launch({ executablePath: chromiumPath, headless: true });
  desktop = await browser.newContext({ viewport: { width: 1366, height: 768 }, acceptDownloads: true });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// Where the picture, its keys and the panel stand, in CSS pixels.
const layoutOf = (page) =>
  page.evaluate(() => {
    const rect = (element) => {
      const box = element.getBoundingClientRect();
      return { left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: box.width, height: box.height };
    };
    return {
      viewport: { width: document.documentElement.clientWidth, height: window.innerHeight },
      ratio: window.devicePixelRatio,
      box: rect(document.getElementById('screen-box')),
      canvas: rect(document.getElementById('screen')),
      panel: rect(document.getElementById('panel')),
      keys: [...document.querySelectorAll('#keys button')].filter((key) => !key.hidden)
        .map((key) => ({ label: key.textContent, ...rect(key) })),
      layout: document.body.dataset.layout,
      screen: document.body.dataset.screen,
    };
  });

const overlaps = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;

// Each profile: its context, and where its keys and panel are expected.
const Profiles = [
  ['a phone held upright', { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true }, 'below'],
  ['a phone on its side', { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true }, 'side'],
  ['a tablet', { viewport: { width: 820, height: 1180 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true }, 'below'],
  ['a 1366x768 desktop', { viewport: { width: 1366, height: 768 } }, 'side'],
];

test('the picture is as large as the window allows at 4:3, the same box for every screen, with keys of a finger\'s size', async (t) => {
  for (const [name, profile, expectedLayout] of Profiles) {
    await t.test(name, async () => {
      const context = await browser.newContext(profile);
      const page = await openPage('?adapter=vga&seed=11', context);
      const [help] = await waitForFrames(page, 0, 1, 'the help screen');
      await page.waitForFunction(() => document.body.dataset.screen === 'start-help');
      const onHelp = await layoutOf(page);
      if (profile.hasTouch) await page.tap('#screen');
      else await page.keyboard.press('Enter');
      const [graphics] = await waitForFrames(page, 1, 2, 'figures');
      await page.waitForFunction(() => document.body.dataset.screen === 'random');
      const onRandom = await layoutOf(page);

      const { width, height } = onHelp.viewport;
      const bar = 64;
      const largest = Math.floor(Math.max(Math.min(width, ((height - bar) * 4) / 3), Math.min(width - bar, (height * 4) / 3)));
      for (const [screen, shown] of [['the help screen', onHelp], ['the random display', onRandom]]) {
        const { box } = shown;
        assert.equal(shown.layout, expectedLayout, `${screen}: the layout`);
        assert.ok(Math.abs(box.width - largest) <= 1, `${screen}: the picture is ${box.width} px wide, ${largest} fit`);
        assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, `${screen}: ${box.width}x${box.height} is not 4:3`);
        assert.ok(box.left >= 0 && box.top >= 0 && box.right <= width + 0.5 && box.bottom <= height + 0.5,
          `${screen}: the picture leaves the window`);
        assert.deepEqual(shown.canvas, box, `${screen}: the canvas fills the box`);
        assert.ok(!overlaps(shown.panel, box), `${screen}: the panel takes the picture's room`);
        assert.ok(shown.keys.length >= 2, `${screen}: ${shown.keys.length} keys`);
        for (const key of shown.keys) {
          assert.ok(key.width >= 44 && key.height >= 44, `${screen}: the key ${key.label} is ${key.width}x${key.height}`);
          assert.ok(!overlaps(key, box), `${screen}: the key ${key.label} is over the picture`);
          assert.ok(key.right <= width + 0.5 && key.bottom <= height + 0.5, `${screen}: the key ${key.label} is off the window`);
        }
      }
      if (expectedLayout === 'below') assert.equal(onHelp.box.width, width, 'a portrait screen gives the picture its width');
      else assert.equal(onHelp.box.height, height, 'a landscape screen gives the picture its height');
      assert.deepEqual(onRandom.box, onHelp.box, 'the text screen and graphics share one box');
      assert.deepEqual(onHelp.keys.map((key) => key.label), ['Start', 'Esc']);
      assert.deepEqual(onRandom.keys.map((key) => key.label), ['Clear', 'P', 'H', 'Esc']);
      // The canvas's size in device pixels, as the PC holds it for drawing at that size.
      const device = [Math.round(onHelp.box.width * onHelp.ratio), Math.round(onHelp.box.height * onHelp.ratio)];
      assert.deepEqual(help.device, device, 'the PC was told the canvas\'s device size');
      assert.deepEqual(graphics.device, device);
      // Both screens are drawn at that size, each from its own resolution.
      assert.deepEqual([help.width, help.height, help.canvasWidth, help.canvasHeight], [640, 400, ...device]);
      assert.deepEqual([graphics.width, graphics.height, graphics.canvasWidth, graphics.canvasHeight], [640, 480, ...device]);
      assert.deepEqual(page.errors, []);
      await context.close();
    });
  }
});

test('the canvas\'s device size follows a resize, and the picture is drawn again at once', async () => {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 }, deviceScaleFactor: 2 });
  const page = await openPage('?adapter=vga&seed=11', context);
  await waitForFrames(page, 0, 1, 'the help screen');
  const help = reference(['--adapter=vga', '--seed=11']);
  // The help screen waits for a key with no time limit: the new size wakes the PC.
  const from = await frameCount(page);
  await page.setViewportSize({ width: 800, height: 1000 });
  await page.waitForFunction(() => document.body.dataset.layout === 'below');
  const [redrawn] = await waitForFrames(page, from, 1, 'the help screen at the new size', 2000);
  assert.deepEqual([redrawn.canvasWidth, redrawn.canvasHeight, ...redrawn.device], [1600, 1200, 1600, 1200]);
  assert.deepEqual(redrawn.areas, [[0, 0, 1600, 1200]], 'a new size draws the whole picture');
  assertShown(await canvasPicture(page), help, 'the help screen at 1600x1200');
  await page.keyboard.press('Enter');
  const [frame] = await waitForFrames(page, from + 1, 1, 'a figure');
  assert.deepEqual(frame.device, [1600, 1200]);
  assert.deepEqual([frame.canvasWidth, frame.canvasHeight], [1600, 1200]);
  await context.close();
});

// The polygon display's caption in the default 1024x768 mode, where a dropped row or
// column shows most: the canvas is the screen averaged to its device size, never one
// that drops or doubles rows and columns, whether it is the screen's own size, smaller
// (a phone) or larger (a large desktop).
const CaptionProfiles = [
  ['a 1366x768 desktop, 1024x768 as it is', { viewport: { width: 1366, height: 768 } }, [1024, 768]],
  ['a phone, shrunk', { viewport: { width: 360, height: 780 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true }, [720, 540]],
  ['a large desktop, enlarged', { viewport: { width: 2560, height: 1440 } }, [1920, 1440]],
];

test('the polygon display\'s caption keeps every pixel\'s share of light at every canvas size', async (t) => {
  const keys = ['--seed=31', '--keys=Enter +600 P', '--stop-after=1600'];
  const native = reference(keys, required('KALEIDROME_DRIVERS'));
  assert.deepEqual([native.width, native.height], [1024, 768]);
  const caption = boundsOf(native, [255, 255, 85], { x: 0, y: 700, width: 1024, height: 68 });
  assert.ok(caption && caption.width >= 20 && caption.height >= 6, `the caption: ${JSON.stringify(caption)}`);
  for (const [name, profile, size] of CaptionProfiles) {
    await t.test(name, async () => {
      const context = await browser.newContext(profile);
      const page = await openPage('?seed=31&keys=Enter,%2B600,P&stop-after=1600', context);
      const ended = await waitForEnd(page, 1, 15000);
      assert.equal(ended.status, 124);
      const shown = await canvasPicture(page);
      assert.deepEqual([shown.width, shown.height], size, 'the canvas\'s device size');
      assertShown(shown, native, 'the polygon display');
      const area = shownArea(caption, native, ...size);
      const averaged = apart(shown, areaAveraged(native, ...size), 0, area);
      const nearest = apart(shown, nearestNeighbour(native, ...size), 16, area);
      if (size[0] === native.width) {
        assert.equal(averaged.most, 0, 'the caption at its own size is exact');
      } else {
        assert.ok(averaged.most <= 2, `the caption is ${averaged.most} levels off its average`);
        // Shown by dropping and doubling rows and columns, strokes would thin, thicken or go.
        assert.ok(nearest.count > 20, `only ${nearest.count} caption pixels differ from a nearest-neighbour picture`);
      }
      assert.deepEqual(page.errors, []);
      await context.close();
    });
  }
});

// The names of the controls that Tab reaches, in order, from the top of the page.
async function tabOrder(page, count) {
  const names = [];
  for (let i = 0; i < count; ++i) {
    await page.keyboard.press('Tab');
    names.push(await page.evaluate(() => {
      const focused = document.activeElement;
      return focused.getAttribute('aria-label') || focused.textContent.trim() || focused.id;
    }));
  }
  return names;
}

test('every control is reached and worked from the keyboard', async (t) => {
  const page = await openPage('?adapter=vga&seed=12');
  // Playwright takes the browser's file chooser only once asked to, which takes a moment:
  // asked here, it is in place long before the press that opens one.
  page.on('filechooser', () => {});
  await waitForFrames(page, 0, 1, 'the help screen');
  await page.waitForFunction(() => document.body.dataset.screen === 'start-help');

  await t.test('Tab reaches the screen, its keys and every control, each with its name', async () => {
    const names = await tabOrder(page, 12);
    assert.deepEqual(names, [
      'The PC\'s screen: keys typed here go to the PC, a tap is a key', 'Start', 'Esc', 'Pause', 'Screenshot',
      'Record GIF', 'Full screen', 'Restart', 'Settings', 'Save this run', 'Copy share link', 'Replay a saved run…',
    ]);
  });

  const focus = (selector) => page.focus(selector);
  await t.test('Enter on the screen starts the demo; Pause pauses and resumes it', async () => {
    await focus('#screen');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.body.dataset.screen === 'random');
    await focus('#pause');
    await page.keyboard.press('Enter');
    assert.equal(await pageState(page), 'paused');
    assert.equal(await page.getAttribute('#pause', 'aria-pressed'), 'true');
    assert.match(await statusText(page), /^Paused: the PC's clock stands still\./);
    await page.keyboard.press(' ');
    assert.equal(await pageState(page), 'running');
    // The Pause key does the same wherever the keys go to the PC.
    await focus('#screen');
    await page.keyboard.press('Pause');
    assert.equal(await pageState(page), 'paused');
    await page.keyboard.press('Pause');
    assert.equal(await pageState(page), 'running');
  });

  await t.test('the screenshot and the recording download from the keyboard', async () => {
    await focus('#screenshot');
    const [shot] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
    assert.match(shot.suggestedFilename(), /^kaleidrome-screenshot-\d+\.png$/);
    await focus('#record');
    await page.keyboard.press('Enter');
    assert.equal(await page.getAttribute('#record', 'aria-pressed'), 'true');
    await page.waitForTimeout(400);
    const [gif] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
    assert.match(gif.suggestedFilename(), /^kaleidrome-recording-\d+\.gif$/);
  });

  await t.test('"Replay a saved run…" opens the file chooser', async () => {
    await focus('#open-run');
    const [chooser] = await Promise.all([page.waitForEvent('filechooser', { timeout: 3000 }), page.keyboard.press('Enter')]);
    assert.equal(chooser.isMultiple(), false);
  });

  await t.test('the settings panel restarts the run with its choices and keeps them in the address', async () => {
    await focus('#settings-button');
    await page.keyboard.press('Enter');
    assert.equal(await page.getAttribute('#settings-button', 'aria-expanded'), 'true');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'set-adapter');
    const tabTo = async (id) => {
      for (let i = 0; i < 4 && (await page.evaluate(() => document.activeElement.id)) !== id; ++i) {
        await page.keyboard.press('Tab');
      }
      assert.equal(await page.evaluate(() => document.activeElement.id), id, `Tab reaches ${id}`);
    };
    await page.keyboard.type('ega');  // a list takes its choice by typing
    assert.equal(await page.evaluate(() => document.getElementById('set-video-memory').disabled), true,
      'video memory is the svga adapter\'s only');
    await tabTo('set-monitor');
    await page.keyboard.type('amber');
    await tabTo('set-seed');
    await page.keyboard.type('77');
    await tabTo('set-capture-aspect');
    await page.keyboard.press(' ');
    await tabTo('settings-apply');
    const from = await frameCount(page);
    await page.keyboard.press('Enter');
    await waitForFrames(page, from, 1, 'the new run\'s help screen');
    assert.equal(new URL(page.url()).search, '?adapter=ega&monitor=amber&seed=77&capture-aspect');
    assert.equal(await page.isVisible('#settings'), false);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.body.dataset.screen === 'random');
    const frames = await framesFrom(page, from);
    assert.ok(frames.some((frame) => frame.width === 640 && frame.height === 350), 'EGA graphics');
    // The share link holds the run and the choices that are not in its file.
    await page.click('#share');
    const link = await page.inputValue('#share-link');
    assert.match(link, /^http:\/\/127\.0\.0\.1:\d+\/\?replay=kaleidrome-run%201%0A.*&monitor=amber&capture-aspect$/);
    assert.deepEqual(page.errors, []);
  });
  await page.close();
});

// A saved run of the native command, for the page to open.
function nativeRun(args) {
  const path = scratchPath('native.run');
  const run = spawnSync(command, ['--display=headless', `--save-run=${path}`, ...args], { encoding: 'utf8' });
  assert.ok(run.status === 0 || run.status === 124, run.stderr);
  return path;
}

// Notes how late the page's timers come: a page that does not answer misses its beats.
function heartbeat() {
  window.kaleidromeBeats = [];
  setInterval(() => window.kaleidromeBeats.push(performance.now()), 50);
}
const longestSilence = (page) =>
  page.evaluate(() => window.kaleidromeBeats.slice(1).reduce((most, beat, i) => Math.max(most, beat - window.kaleidromeBeats[i]), 0));

test('a saved run opened while the demo runs replaces it at once; a bad one leaves it running', async (t) => {
  const runFile = nativeRun(['--adapter=vga', '--seed=3', '--keys=+300 Enter +1500 P +2200 Esc']);
  const page = await openPage('?adapter=vga&seed=12');
  await page.evaluate(heartbeat);
  await waitForFrames(page, 0, 1, 'the help screen');
  await page.keyboard.press('Enter');
  await waitForFrames(page, 1, 2, 'figures');

  await t.test('in the polygon display, its busiest waits, the replay starts within a second', async () => {
    await page.keyboard.press('p');
    await page.waitForFunction(() => document.body.dataset.screen === 'polygon');
    await page.waitForTimeout(500);
    const from = await frameCount(page);
    const asked = Date.now();
    await page.setInputFiles('#run-file', runFile);
    const [first] = await waitForFrames(page, from, 1, 'the replay\'s help screen', 1000);
    assert.ok(first.text && first.clockMs < 100, `the replay began at PC time ${first.clockMs}`);
    assert.ok(Date.now() - asked < 1000, `the replay began ${Date.now() - asked} ms after the file`);
    const ended = await waitForEnd(page, 1, 15000);
    assert.deepEqual({ status: ended.status, reason: ended.reason }, { status: 0, reason: 'exit' });
    const expected = reference([`--replay=${runFile}`]);
    assertShown(await canvasPicture(page), expected, 'the replay\'s exit screen', cursorCell(expected));
    const silence = await longestSilence(page);
    assert.ok(silence < 1000, `the page did not answer for ${silence} ms`);
  });

  await t.test('a file the PC would refuse is one line over the picture, and the run goes on', async () => {
    await page.click('#restart');
    await waitForFrames(page, await frameCount(page), 1, 'the replay again');
    const bad = join(scratch, 'cut.run');
    writeFileSync(bad, readFileSync(runFile, 'utf8').replace('kaleidrome-run 1', 'kaleidrome-run 9'));
    await page.waitForTimeout(600);
    const before = await frameCount(page);
    await page.setInputFiles('#run-file', bad);
    await page.waitForFunction(() => !document.getElementById('notice').hidden);
    assert.equal(await noticeText(page), 'This saved run cannot be replayed: line 1: run file version 9 is newer than ' +
      'this kaleidrome reads (1). The run goes on.');
    await waitForFrames(page, before, 3, 'the run going on');
    assert.equal(await pageState(page), 'running');
    await page.click('#notice-close');
    assert.equal(await page.isVisible('#notice'), false);
    const ended = await waitForEnd(page, 2, 15000);
    assert.equal(ended.status, 0, 'the replay went on to its end');
    const silence = await longestSilence(page);
    assert.ok(silence < 1000, `the page did not answer for ${silence} ms`);
    assert.deepEqual(page.errors, []);
  });
  await page.close();
});

test('a paused PC\'s clock stands still and goes on from where it stopped', async () => {
  const page = await openPage('?adapter=vga&seed=13');
  await waitForFrames(page, 0, 1, 'the help screen');
  await page.keyboard.press('Enter');
  const [first] = await waitForFrames(page, 1, 4, 'figures');
  await page.click('#pause');
  await keep(page, true);
  const stoppedAt = (await framesFrom(page, 0)).at(-1);
  const pausedFrom = await frameCount(page);
  await page.keyboard.press('x');  // not for the PC while it is paused
  await page.waitForTimeout(2500);
  assert.ok(await frameCount(page) - pausedFrom <= 1, 'pictures while paused');
  assert.equal(await page.evaluate(() => window.kaleidromeTest.queued.length), 1, 'only Enter reached the PC');
  await page.click('#pause');
  const resumedFrom = await frameCount(page);
  const [next] = await waitForFrames(page, resumedFrom, 1, 'a figure after the pause');
  await keep(page, false);
  assert.ok(next.clockMs - stoppedAt.clockMs <= 2 * FigureMs, `the PC's clock moved ${next.clockMs - stoppedAt.clockMs} ms`);
  const figure = figuresBetween(first, next) + 1;
  const expected = reference(['--adapter=vga', '--seed=13', '--keys=Enter', `--stop-after=${(figure - 1) * FigureMs + 60}`]);
  assertShown(await framePicture(page, resumedFrom), expected, `figure ${figure}, after the pause`);
  await page.close();
});

// Clicks a control that downloads, and gives the file's bytes.
async function downloaded(page, selector) {
  const [file] = await Promise.all([page.waitForEvent('download', { timeout: 5000 }), page.click(selector)]);
  const path = scratchPath(file.suggestedFilename());
  await file.saveAs(path);
  return readFileSync(path);
}

const ScreenshotCases = [
  ['VGA as stored', '?adapter=vga&seed=14', ['--adapter=vga', '--seed=14']],
  ['EGA 4:3 with the capture aspect', '?adapter=ega&seed=15&capture-aspect', ['--adapter=ega', '--seed=15', '--capture-aspect']],
  ['Hercules in amber', '?adapter=herc&seed=16&monitor=amber', ['--adapter=herc', '--seed=16', '--monitor=amber']],
];

test('a screenshot is the native command\'s screenshot at the same PC time', async (t) => {
  for (const [what, query, args] of ScreenshotCases) {
    await t.test(what, async () => {
      const page = await openPage(query);
      await waitForFrames(page, 0, 1, 'the help screen');
      await page.keyboard.press('Enter');
      const [first] = await waitForFrames(page, 1, 5, 'figures');
      await page.click('#pause');
      const last = (await framesFrom(page, 0)).at(-1);
      const png = decodePng(await downloaded(page, '#screenshot'));
      const figure = figuresBetween(first, last) + 1;
      const expected = reference([...args, '--keys=Enter', `--stop-after=${(figure - 1) * FigureMs + 60}`]);
      assertSame(png, expected, `the screenshot at figure ${figure}`);
      await page.close();
    });
  }
});

test('a recorded GIF holds the native recording\'s frames and times', async () => {
  const page = await openPage('?adapter=vga&seed=17');
  await waitForFrames(page, 0, 1, 'the help screen');
  await page.keyboard.press('Enter');
  const [first] = await waitForFrames(page, 1, 3, 'figures');
  await page.click('#record');
  await page.waitForTimeout(1800);
  const gif = decodeGif(await downloaded(page, '#record'));
  const last = (await framesFrom(page, 0)).at(-1);
  const nativeGif = scratchPath('native.gif');
  const run = spawnSync(command, ['--display=headless', '--adapter=vga', '--seed=17', '--keys=Enter',
    `--stop-after=${last.clockMs - first.clockMs + 1000}`, `--record=${nativeGif}`], { encoding: 'utf8' });
  assert.equal(run.status, 124, run.stderr);
  const native = decodeGif(readFileSync(nativeGif));
  assert.deepEqual([gif.width, gif.height], [native.width, native.height]);
  assert.ok(gif.frames.length >= 10, `${gif.frames.length} frames in 1.8 s`);
  // The recording began on a figure the native one shows too, and goes on as it does.
  const start = native.frames.findIndex((frame) => frame.picture.rgba.equals(gif.frames[0].picture.rgba));
  assert.ok(start >= 0, 'the first frame is one of the native recording\'s');
  for (let i = 1; i < gif.frames.length; ++i) {
    const expected = native.frames[start + i];
    assert.ok(expected, `frame ${i} is past the native recording`);
    assertSame(gif.frames[i].picture, expected.picture, `frame ${i}`);
    // The times are the PC's: the same for each frame between the first and the last,
    // to the hundredth either side as each recording rounds from its own start.
    if (i < gif.frames.length - 1) {
      assert.ok(Math.abs(gif.frames[i].delayCs - expected.delayCs) <= 1, `frame ${i}: ${gif.frames[i].delayCs} cs, natively ${expected.delayCs}`);
    }
  }
  await page.close();
});

test('the page in one file runs opened straight from disk and asks for nothing else', async () => {
  const page = await desktop.newPage();
  const asked = [];
  page.on('request', (request) => asked.push(request.url()));
  await page.addInitScript(watchPage);
  const address = pathToFileURL(join(dirname(site), 'kaleidrome.html')).href;
  await page.goto(address + '?adapter=vga&seed=18');
  await waitForFrames(page, 0, 1, 'the help screen', 15000);
  assert.equal(await pageState(page), 'running');
  assertShown(await canvasPicture(page), reference(['--adapter=vga', '--seed=18']), 'the help screen');
  await page.keyboard.press('Enter');
  await waitForFrames(page, 1, 2, 'figures');
  assert.deepEqual(asked.filter((url) => !url.startsWith('data:') && !url.startsWith('blob:')), [address + '?adapter=vga&seed=18']);
  await page.close();
});

test('the site is served compressed, revalidated with 304 and works offline once loaded', async () => {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  const page = await openPage('?adapter=vga&seed=19', context);
  await waitForFrames(page, 0, 1, 'the help screen');
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 })
    .catch(() => assert.fail('the service worker did not take the page'));
  const wasm = served.filter((line) => line.includes(' /kaleidrome.wasm'));
  assert.ok(wasm.some((line) => /^200 GET \/kaleidrome\.wasm (br|gzip)$/.test(line)), `the wasm went as ${wasm.join('; ')}`);

  const from = served.length;
  await page.reload();
  await waitForFrames(page, 0, 1, 'the help screen after a reload');
  const again = served.slice(from);
  for (const file of ['/?adapter=vga&seed=19', '/page.js', '/kaleidrome.wasm']) {
    assert.ok(again.some((line) => line.startsWith(`304 GET ${file}`)), `${file} was not revalidated: ${again.join('; ')}`);
  }

  await context.setOffline(true);
  const offline = served.length;
  await page.goto(siteUrl + '?adapter=ega&seed=20');
  await waitForFrames(page, 0, 1, 'the help screen offline', 15000);
  await page.keyboard.press('Enter');
  const frames = await waitForFrames(page, 1, 1, 'EGA figures offline');
  assert.equal(frames[0].height, 350);
  assert.deepEqual(served.slice(offline), [], 'nothing reached the server');
  await context.close();
});

// Not a speed target (bench/ has those): what the page costs, for the README's table.
test('the page\'s renderer CPU in the random and polygon displays', async () => {
  const page = await openPage('?adapter=vga&seed=21');
  await waitForFrames(page, 0, 1, 'the help screen');
  const session = await desktop.newCDPSession(page);
  await session.send('Performance.enable');
  const cpu = async () => (await session.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ProcessTime').value;
  const measure = async (what) => {
    await page.waitForTimeout(2500);  // past the first compilation of the display's code
    const startCpu = await cpu();
    const startWall = Date.now();
    await page.waitForTimeout(10000);
    const share = ((await cpu()) - startCpu) / ((Date.now() - startWall) / 1000);
    console.log(`renderer CPU over 10 s of the ${what}: ${(share * 100).toFixed(2)}% of a core`);
    assert.ok(share <= 0.25, `the renderer used ${(share * 100).toFixed(1)}% of a core in the ${what}`);
  };
  await page.keyboard.press('Enter');
  await measure('random display');
  await page.keyboard.press('p');
  await measure('polygon display');
  await session.detach();
  await page.close();
});
