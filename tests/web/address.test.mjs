// Settings from the page's address, for a page embedded as an ambient display: ?speed=N (the
// program's own setting, as --speed), ?paused (a still start on the first frame), ?controls=0
// (no buttons); a value the page cannot use is named on the page, and the animation runs as
// without it.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import * as h from './harness.mjs';

let session;
before(async () => { session = await h.start(); });
after(async () => { await session?.close(); });

const view = (page) => page.evaluate(() => ({
  controls: !document.getElementById('controls').hidden,
  message: document.getElementById('message').hidden ? null : document.getElementById('message').textContent,
  pause: document.getElementById('pause').textContent,
}));

test('?speed=N turns the figure at that speed: the frames are tessarine-replay --speed N\'s', async () => {
  const page = await h.open(session, { width: 640, height: 480, path: '?speed=7' });
  await h.presented(page, 12);
  const shot = await h.snapshot(page);
  const lines = h.script(shot.width, shot.height, await h.inputs(page), shot.ticks);
  assert.equal(h.difference(shot, h.replayFrame(lines, ['--speed', '7'])), null);
  // And not the default speed's.
  assert.notEqual(h.difference(shot, h.replayFrame(lines)), null);
  assert.deepEqual(await view(page), { controls: true, message: null, pause: 'Pause' });
  await page.close();
});

test('?paused starts still on the first frame, with a Start control; ?controls=0 shows no buttons and the keys still work', async () => {
  const page = await h.open(session, { width: 640, height: 480, path: '?paused' });
  const s = await h.until(page, (s) => s.status === 'running' && s.presentedTicks >= 1 && s.presentedTicks === s.ticks, 'a first frame');
  assert.equal(s.paused, true);
  const shot = await h.snapshot(page);
  await h.sleep(500);
  assert.equal((await h.state(page)).ticks, s.ticks, 'no ticks while paused');
  assert.ok(h.samePixels(shot, await h.snapshot(page)), 'the picture stays');
  assert.deepEqual(await view(page), { controls: true, message: null, pause: 'Start' });
  await h.click(page, '#pause');
  await h.until(page, (s) => !s.paused && s.ticks > 5, 'ticks after Start');
  await page.close();

  const bare = await h.open(session, { width: 640, height: 480, path: '?controls=0&paused=1' });
  await h.until(bare, (s) => s.status === 'running' && s.presentedTicks >= 1 && s.paused, 'a still first frame');
  assert.equal((await view(bare)).controls, false);
  assert.equal(await h.accessibility(bare).then((v) => v.length), 0);
  await bare.keyboard.press(' ');
  await h.until(bare, (s) => !s.paused && s.ticks > 5, 'ticks after Space');
  await bare.keyboard.press('Escape');
  await h.until(bare, (s) => s.status === 'ended', 'the end by Esc');
  await bare.close();
});

// Each bad value, and the words that name it.
const Bad = [
  { at: '?speed=0', words: /the speed must be a whole number from 1 to 100, not '0'/ },
  { at: '?speed=fast', words: /the speed must be a whole number from 1 to 100, not 'fast'/ },
  { at: '?speed=', words: /the speed must be a whole number from 1 to 100, not ''/ },
  { at: '?paused=maybe', words: /paused is paused=1 or paused=0, not "maybe"/ },
  { at: '?controls=none&speed=101', words: /controls is controls=1 or controls=0, not "none"; the speed must be a whole number from 1 to 100, not '101'/ },
];

for (const bad of Bad) {
  test(`a bad setting is named on the page and the animation runs as without it: ${bad.at}`, async () => {
    const page = await h.open(session, { width: 640, height: 480, path: bad.at });
    await h.presented(page, 12);
    const v = await view(page);
    assert.match(v.message || '', /^Not used from the page's address: /);
    assert.match(v.message, bad.words);
    assert.equal(v.controls, true);
    const shot = await h.snapshot(page);
    const lines = h.script(shot.width, shot.height, await h.inputs(page), shot.ticks);
    assert.equal(h.difference(shot, h.replayFrame(lines)), null, 'the default speed\'s frames');
    await page.close();
  });
}
