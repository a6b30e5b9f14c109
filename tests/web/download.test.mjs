// The start on a slow connection: the page shows the download's progress, says nothing is wrong
// while bytes still arrive, says that the download stalled when none come for its stated time,
// and starts normally (the notice gone) when they come again. The server is our own, slowed.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';

import { headers } from '../../web/serve.mjs';
import * as h from './harness.mjs';

// The page with stall and start bounds of three seconds, so a test can pass them.
const StallSeconds = 3;
const StartSeconds = 3;
const shortStall = (folder) => h.edit(folder, 'index.html', (b) => {
  const text = b.toString();
  assert.match(text, /var StallSeconds = 30;/);
  assert.match(text, /var StartSeconds = 60;/);
  return text.replace('var StallSeconds = 30;', `var StallSeconds = ${StallSeconds};`)
    .replace('var StartSeconds = 60;', `var StartSeconds = ${StartSeconds};`);
});

// Sends the file in pieces, one each `every` ms, with its whole length up front; pause(sent)
// (given the bytes sent and the length) may return a promise that holds the rest until it
// resolves.
const slowly = ({ pieces, every, pause }) => (req, res, file) => {
  const bytes = fs.readFileSync(file);
  res.writeHead(200, headers(file, bytes.length));
  const step = Math.ceil(bytes.length / pieces);
  let at = 0;
  const send = async () => {
    if (res.destroyed)
      return;
    if (pause)
      await pause(at, bytes.length);
    res.write(bytes.subarray(at, at + step));
    at += step;
    if (at >= bytes.length)
      res.end();
    else
      setTimeout(send, every);
  };
  send();
};

// What the page shows while it starts, polled until it runs (or gives up).
async function follow(page, until) {
  const seen = [];
  const end = Date.now() + 60000;
  for (;;) {
    const s = await page.evaluate(() => ({
      ...window.tessarine.state(),
      bar: (() => { const b = document.getElementById('progress'); return b.hidden ? null : [b.value, b.max]; })(),
      notices: [...document.querySelectorAll('.notice')].filter((n) => !n.hidden).map((n) => n.id),
      text: document.getElementById('loading-bytes').textContent,
    }));
    seen.push(s);
    if (until(s))
      return seen;
    if (Date.now() > end)
      throw new Error(`timed out; the page's last state: ${JSON.stringify(s)}`);
    await h.sleep(50);
  }
}

test('a slow download shows its progress and is never called a failure while bytes arrive', async () => {
  // Spread over about twice the stall bound: a bound on the whole start would fire.
  const wasm = slowly({ pieces: 24, every: 250 });
  await h.withFolder(shortStall, { faults: { '/tessarine.wasm': wasm } }, async (own, folder) => {
    const page = await h.open(own, { width: 800, height: 600 });
    const seen = await follow(page, (s) => s.status === 'running' && s.presentedTicks >= 3);
    const size = (f) => fs.statSync(`${folder}/${f}`).size;
    const total = size('tessarine.js') + size('tessarine.wasm');
    const loading = seen.filter((s) => s.status === 'loading');
    assert.deepEqual([...new Set(seen.map((s) => s.status))], ['loading', 'running'],
      'only "loading" before it runs: no stall, no failure');
    const steps = new Set(loading.filter((s) => s.bar).map((s) => s.bar[0]));
    assert.ok(steps.size >= 4, `the bar moves with the bytes: ${[...steps].join(', ')}`);
    // Once both lengths are known, the bar's end is their sum (before, it shows no end).
    assert.ok(loading.every((s) => !s.bar || !s.total || (s.total === total && s.bar[1] === total)),
      `the bar's end is both files' length, ${total}`);
    const last = loading.at(-1);
    assert.match(last.text, /kB of \d+ kB/);
    assert.deepEqual(seen.at(-1).notices, []);
    assert.equal(await page.evaluate(() => document.getElementById('controls').hidden), false);
    assert.deepEqual(await h.errors(page), []);
    await page.close();
  });
});

test('a download that stalls is said to have stalled; when the bytes come again it starts, the notice gone', async () => {
  let release;
  const go = new Promise((resolve) => { release = resolve; });
  // Half the program, then nothing until the test has seen the notice.
  const hold = slowly({ pieces: 4, every: 100, pause: (sent, length) => (sent >= length / 2 ? go : null) });
  await h.withFolder(shortStall, { faults: { '/tessarine.wasm': hold } }, async (own) => {
    const page = await h.open(own, { width: 800, height: 600 });
    const before = await follow(page, (s) => s.status === 'stalled');
    assert.ok(before.every((s) => s.status !== 'failed'));
    const s = before.at(-1);
    assert.ok(s.loaded > 0 && s.loaded < s.total, `part of the program came: ${s.loaded} of ${s.total}`);
    assert.deepEqual(s.notices, ['waiting']);
    assert.match(s.error, new RegExp(`stalled.*nothing has come from the server for ${StallSeconds} seconds.*` +
      'goes on by itself.*check the connection.*reload the page', 'i'));
    assert.match(s.error, /\d+ kB of \d+ kB so far/);
    assert.equal(await page.evaluate(() => document.getElementById('waiting').getAttribute('role')), 'alert');
    release();
    const after = await follow(page, (s) => s.status === 'running' && s.presentedTicks >= 3);
    const end = after.at(-1);
    assert.deepEqual(end.notices, [], 'the notice goes when the start ends');
    assert.equal(end.error, '');
    assert.equal(end.loaded, end.total);
    assert.equal(await page.evaluate(() => document.getElementById('controls').hidden), false);
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('screen')).visibility), 'visible');
    await h.presented(page, end.presentedTicks + 5);
    assert.deepEqual(await h.errors(page), []);
    await page.close();
  });
});

test('a program downloaded but slow to start is said to be slow, not failed; when it starts the notice goes', async () => {
  // The browser takes five seconds to prepare the program, as a busy or short-of-memory one may.
  function slowCompile() {
    const real = WebAssembly.instantiate;
    WebAssembly.instantiate = (...args) => new Promise((resolve) => setTimeout(resolve, 5000)).then(() => real(...args));
  }
  await h.withFolder(shortStall, {}, async (own) => {
    const page = await h.open(own, { width: 800, height: 600, before: slowCompile });
    const before = await follow(page, (s) => s.status === 'slow');
    const s = before.at(-1);
    assert.ok(before.every((b) => b.status === 'loading' || b.status === 'slow'));
    assert.equal(s.loaded, s.total);
    assert.deepEqual(s.notices, ['waiting']);
    assert.match(s.error, new RegExp(`downloaded but has not started after ${StartSeconds} seconds.*goes on waiting`, 'i'));
    const after = await follow(page, (s) => s.status === 'running' && s.presentedTicks >= 3);
    assert.deepEqual(after.at(-1).notices, []);
    assert.equal(await page.evaluate(() => document.getElementById('controls').hidden), false);
    assert.deepEqual(await h.errors(page), []);
    await page.close();
  });
});
