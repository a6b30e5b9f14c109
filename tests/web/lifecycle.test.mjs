// The page's life in a real browser: keys, the end by Esc, a hidden tab, and the failures the
// page must put in words.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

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
      for (const key of ['a', 'Enter', 'Space', 'Tab', '7', 'ArrowLeft'])
        await page.keyboard.press(key);
      const s = await h.presented(page, (await h.state(page)).presentedTicks + 5);
      assert.equal(s.status, 'running');
      const keys = (await h.inputs(page)).map((e) => [e.kind, e.key]);
      assert.deepEqual(keys, [['key', 65], ['key', 13], ['key', 32], ['key', 9], ['key', 55]]);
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
      assert.equal((await h.inputs(page)).length, 6);
      // The page's own button starts it again.
      await Promise.all([page.waitForNavigation(), page.click('#again')]);
      const s = await h.presented(page, 3);
      assert.equal(s.status, 'running');
      assert.deepEqual((await notices(page)).shown, []);
    }
    await page.close();
  }
});

test('a hidden tab runs no ticks; shown again, it goes on with one tick, not a backlog', async () => {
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
  await other.close();
  await page.close();
});

test('with the canvas unavailable the page says so instead of staying black', async () => {
  const page = await h.open(session, {
    before: () => { HTMLCanvasElement.prototype.getContext = () => null; },
  });
  const s = await h.until(page, (s) => s.status === 'failed', 'the failure');
  assert.match(s.error, /cannot start.*canvas/i);
  const n = await notices(page);
  assert.deepEqual(n.shown, ['failed']);
  assert.match(n.text, /cannot start.*canvas/i);
  assert.equal(n.canvas, 'hidden');
  await page.close();
});

test('without its WebAssembly file the page says so instead of staying black', async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tessarine-page-'));
  const partial = await (async () => {
    for (const name of ['index.html', 'tessarine.js'])
      fs.copyFileSync(path.join(h.PageDir, name), path.join(folder, name));
    return h.start({ folder });
  })();
  try {
    const page = await h.open(partial);
    const s = await h.until(page, (s) => s.status === 'failed', 'the failure');
    assert.match(s.error, /cannot start.*WebAssembly program could not be loaded/i);
    assert.deepEqual((await notices(page)).shown, ['failed']);
    // Nor without the script that loads it.
    fs.rmSync(path.join(folder, 'tessarine.js'));
    await page.reload();
    const t = await h.until(page, (s) => s.status === 'failed', 'the failure');
    assert.match(t.error, /cannot start.*tessarine\.js.*could not be loaded/i);
  } finally {
    await partial.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test('with WebAssembly turned off in the browser the page says so instead of staying black', async () => {
  // V8 without its compilers, as the browser's setting against JavaScript optimisation runs it,
  // offers no WebAssembly.
  const noWasm = await h.start({ args: ['--js-flags=--jitless'] });
  try {
    const page = await h.open(noWasm);
    assert.equal(await page.evaluate(() => typeof WebAssembly), 'undefined');
    const s = await h.until(page, (s) => s.status === 'failed', 'the failure');
    assert.match(s.error, /cannot start.*WebAssembly.*turned off/i);
    const n = await notices(page);
    assert.deepEqual(n.shown, ['failed']);
    assert.match(n.text, /WebAssembly/);
    assert.equal(n.canvas, 'hidden');
  } finally {
    await noWasm.close();
  }
});
