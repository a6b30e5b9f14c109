// The page's life in a real browser: keys, the end by Esc, a hidden tab, and every way the
// start can fail, each ending in one plain sentence that says what to do.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { headers } from '../../web/serve.mjs';
import * as h from './harness.mjs';

let session;
before(async () => { session = await h.start(); });
after(async () => { await session?.close(); });

// The visible notices and their words, and whether the canvas shows.
const notices = (page) => page.evaluate(() => ({
  shown: [...document.querySelectorAll('.notice')].filter((n) => !n.hidden).map((n) => n.id),
  text: [...document.querySelectorAll('.notice')].filter((n) => !n.hidden).map((n) => n.innerText).join(' '),
  canvas: getComputedStyle(document.querySelector('canvas')).visibility,
}));

async function assertEnded(page) {
  const ended = await h.until(page, (s) => s.status === 'ended', 'the end');
  await h.sleep(300);
  const later = await h.state(page);
  assert.equal(later.ticks, ended.ticks, 'no tick follows the end');
  assert.equal(later.presentedTicks, ended.presentedTicks, 'no frame follows the end');
  assert.equal(await page.evaluate(() => window.tessarine.snapshot()), null);
  const n = await notices(page);
  assert.deepEqual(n.shown, ['ended']);
  assert.match(n.text, /animation has ended/i);
  assert.match(n.text, /reload the page to start it again/i);
  assert.equal(n.canvas, 'hidden');
}

test('other keys do nothing; Esc ends the animation, with any modifier, and the page says how to start again', async () => {
  for (const modifier of [null, 'Shift', 'Control', 'Alt']) {
    const page = await h.open(session, { width: 800, height: 600 });
    await h.presented(page, 3);
    if (!modifier) {
      for (const key of ['a', 'Enter', 'Tab', '7', 'ArrowLeft'])
        await page.keyboard.press(key);
      const s = await h.presented(page, (await h.state(page)).presentedTicks + 5);
      assert.equal(s.status, 'running');
      const keys = (await h.inputs(page)).map((e) => [e.kind, e.key]);
      assert.deepEqual(keys, [['key', 65], ['key', 13], ['key', 9], ['key', 55]]);
    }
    if (modifier)
      await page.keyboard.down(modifier);
    await page.keyboard.press('Escape');
    if (modifier)
      await page.keyboard.up(modifier);
    await assertEnded(page);
    const esc = (await h.inputs(page)).at(-1);
    assert.equal(esc.key, 27);
    assert.equal(esc.shift, { Shift: 1, Control: 2, Alt: 4 }[modifier] ?? 0, `Esc with ${modifier}`);
    if (!modifier) {
      // Keys and pointers after the end reach nothing.
      await page.mouse.move(100, 100);
      await page.keyboard.press('Escape');
      assert.equal((await h.inputs(page)).length, 5);
      // The page's own button starts it again.
      await page.evaluate(() => document.getElementById('again').click());
      await h.until(page, (s) => s.status === 'running' && s.presentedTicks >= 3 && s.presentedTicks < 1000,
                    'the page started again');
      const s = await h.presented(page, 3);
      assert.equal(s.status, 'running');
      assert.deepEqual((await notices(page)).shown, []);
    }
    await page.close();
  }
});

test('a hidden tab runs no ticks; shown again, it goes on with one tick, not a backlog', async (t) => {
  if (h.lacks(t, 'hiddenTab'))
    return;
  const page = await h.open(session, { width: 800, height: 600 });
  await h.presented(page, 3);
  // Ticks counted when the page is shown again, after the program has handled the change.
  await page.evaluate(() => {
    window.shownAt = [];
    document.addEventListener('visibilitychange', () => {
      if (!document.hidden)
        window.shownAt.push(window.tessarine.state().ticks);
    });
  });
  const other = await session.browser.newPage();
  await other.bringToFront();
  const hidden = await h.until(page, (s) => s.hidden, 'the page to be hidden');
  await h.sleep(500);
  const stillHidden = await h.state(page);
  assert.equal(stillHidden.ticks, hidden.ticks, 'no ticks while hidden');
  assert.equal(stillHidden.presentedTicks, hidden.presentedTicks);
  await page.bringToFront();
  await h.until(page, (s) => !s.hidden, 'the page to be shown');
  assert.deepEqual(await page.evaluate(() => window.shownAt), [hidden.ticks + 1]);
  const shown = await h.presented(page, hidden.ticks + 5);
  assert.equal(shown.status, 'running');

  // Again, on a machine so busy that the turn run on showing takes longer than a tick's
  // interval: the clock moves 11 ms between its readings while the page is being shown. The
  // next tick still waits for the browser's event loop, not run within the first.
  await other.bringToFront();
  const hiddenAgain = await h.until(page, (s) => s.hidden, 'the page to be hidden again');
  await page.evaluate(() => {
    window.shownAt = [];
    const real = performance.now.bind(performance);
    let skew = 0;
    let slow = false;
    performance.now = () => real() + (slow && skew < 200 ? (skew += 11) : skew);
    // Runs before the page's own listeners (capture on the window), and the test's listener,
    // registered last, ends the slow clock.
    window.addEventListener('visibilitychange', () => { slow = !document.hidden; }, true);
    document.addEventListener('visibilitychange', () => { slow = false; });
  });
  await page.bringToFront();
  await h.until(page, (s) => !s.hidden, 'the page to be shown again');
  assert.deepEqual(await page.evaluate(() => window.shownAt), [hiddenAgain.ticks + 1],
                   'one tick on showing, however long it took');
  const again = await h.presented(page, hiddenAgain.ticks + 5);
  assert.equal(again.status, 'running');
  await other.close();
  await page.close();
});

const { withFolder, edit } = h;

// The engine's own words, which belong on the console, not on the page.
const EngineWords = /TypeError|SyntaxError|CompileError|LinkError|NetworkError|Failed to fetch|Load failed|RuntimeError|undefined|\bat\b.*:\d+/;

// One way the start fails: the page ends in one notice with words that say what to do, the
// canvas stays hidden, and nothing is left uncaught.
async function assertFailed(page, words, { watched = true } = {}) {
  const s = await h.until(page, (s) => s.status === 'failed', 'the start to fail', 30000);
  const n = await notices(page);
  assert.deepEqual(n.shown, ['failed']);
  assert.match(n.text, words);
  assert.doesNotMatch(n.text, EngineWords, 'the engine\'s error text is for the console');
  assert.equal(n.text.trim(), s.error);
  assert.equal(n.canvas, 'hidden');
  assert.equal(await page.evaluate(() => document.getElementById('controls').hidden), true);
  await h.sleep(500);
  if (watched)
    assert.deepEqual(await h.errors(page), [], 'no error is left uncaught');
  assert.equal((await h.state(page)).status, 'failed');
}

// Sends the first half of the file with the whole file's length, then drops the connection.
const cutOff = (req, res, file) => {
  const bytes = fs.readFileSync(file);
  res.writeHead(200, headers(file, bytes.length));
  res.write(bytes.subarray(0, bytes.length >> 1), () => setTimeout(() => res.socket.destroy(), 100));
};
// Drops the connection without an answer.
const drop = (req) => { req.socket.destroy(); };
// Sends an HTML page, with status 200, where a script was asked for.
const htmlPage = (req, res) => {
  const body = Buffer.from('<!doctype html><html><body><h1>Welcome</h1></body></html>');
  res.writeHead(200, { ...headers('x.html', body.length) });
  res.end(body);
};

const Serve = /make serve.*python3 -m http\.server|python3 -m http\.server.*make serve/is;
const Reload = /reload the page/i;
const Rebuild = /build the page again \(make web\)/i;

// Each failure: what the server does, or what the browser lacks, and the words that say what to do.
const Failures = [
  { name: 'the connection for tessarine.wasm is dropped', faults: { '/tessarine.wasm': drop },
    words: /tessarine\.wasm.*connection.*lost.*reload the page/i },
  { name: 'the connection for tessarine.wasm is dropped halfway', faults: { '/tessarine.wasm': cutOff },
    words: /tessarine\.wasm.*connection.*lost.*reload the page/i },
  { name: 'tessarine.wasm is missing (404)', edit: (f) => fs.rmSync(path.join(f, 'tessarine.wasm')),
    words: /tessarine\.wasm.*could not be loaded.*404/i, also: [Serve, Reload] },
  { name: 'tessarine.js is missing (404)', edit: (f) => fs.rmSync(path.join(f, 'tessarine.js')),
    words: /tessarine\.js.*could not be loaded/i, also: [Serve, Reload] },
  { name: 'tessarine.js is cut short', edit: (f) => edit(f, 'tessarine.js', (b) => b.subarray(0, b.length >> 1)),
    words: /tessarine\.js.*damaged/i, also: [Rebuild] },
  { name: 'an HTML page comes with status 200 in place of tessarine.js', faults: { '/tessarine.js': htmlPage },
    words: /tessarine\.js.*something else/i, also: [Rebuild] },
  { name: 'tessarine.wasm does not compile', edit: (f) => edit(f, 'tessarine.wasm', (b) => b.subarray(0, b.length - 1000)),
    words: /tessarine\.wasm.*damaged or incomplete/i, also: [Rebuild] },
  { name: 'tessarine.js asks tessarine.wasm for an export it lacks',
    edit: (f) => edit(f, 'tessarine.js', (b) => {
      const text = b.toString();
      const changed = text.replace(/(_main=Module\["_main"\]=Module\["asm"\]\[")[^"]+("\])/, '$1missing$2');
      assert.notEqual(changed, text, 'the loader names the program\'s main export');
      return changed;
    }),
    words: /different builds/i, also: [Rebuild] },
  { name: 'the browser offers no WebAssembly', before: () => { delete window.WebAssembly; },
    words: /WebAssembly, which this browser does not offer/i, also: [Reload] },
  { name: 'the canvas gives no 2D drawing', before: () => { HTMLCanvasElement.prototype.getContext = () => null; },
    words: /canvas no 2D drawing.*another browser/i },
];

for (const f of Failures) {
  test(`the start ends in words when ${f.name}`, async () => {
    const run = async (own) => {
      const page = await h.open(own, { before: f.before });
      await assertFailed(page, f.words);
      for (const w of f.also || [])
        assert.match((await h.state(page)).error, w);
      await page.close();
    };
    if (f.edit || f.faults)
      await withFolder(f.edit || (() => {}), { faults: f.faults || {} }, run);
    else
      await run(session);
  });
}

test('the page opened from disk says to serve its folder', async () => {
  const page = await session.browser.newPage();
  await page.goto(`file://${path.join(h.PageDir, 'index.html')}`);
  // Opened from disk, the page cannot be given the error watch the server adds.
  await assertFailed(page, /has to be served.*make serve.*python3 -m http\.server/i, { watched: false });
  await page.close();
});

test('with JavaScript turned off, only the notice that says so shows', async (t) => {
  if (h.lacks(t, 'noScript'))
    return;
  // Firefox turns JavaScript off by its setting, for the whole browser.
  const own = h.Engine === 'firefox' ? await h.start({ prefs: { 'javascript.enabled': false } }) : session;
  try {
    const page = await own.browser.newPage();
    if (h.Engine === 'chromium')
      await page.setJavaScriptEnabled(false);
    await page.goto(own.url);
    // The page's scripts do not run; the driver's evaluation still does.
    assert.equal(await page.evaluate(() => typeof window.tessarine), 'undefined');
    const shown = await page.evaluate(() => [...document.querySelectorAll('.notice')]
      .filter((n) => getComputedStyle(n).display !== 'none' && !n.hidden).map((n) => n.innerText.trim()));
    assert.deepEqual(shown, ['Tessarine cannot start: it needs JavaScript, which is turned off in this browser.']);
    await page.close();
  } finally {
    if (own !== session)
      await own.close();
  }
});

test('with WebAssembly turned off in the browser itself the page says so', async (t) => {
  if (h.Engine !== 'chromium')
    return t.skip(`not in ${h.Engine}: the page is checked without WebAssembly by removing it from the page`);
  // V8 without its compilers, as the browser's setting against JavaScript optimisation runs it,
  // offers no WebAssembly.
  const noWasm = await h.start({ args: ['--js-flags=--jitless'] });
  try {
    const page = await h.open(noWasm);
    assert.equal(await page.evaluate(() => typeof WebAssembly), 'undefined');
    await assertFailed(page, /WebAssembly.*turned off/i);
  } finally {
    await noWasm.close();
  }
});
