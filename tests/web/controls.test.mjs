// The page's own controls in a real browser: pause (its button and the space bar), full screen
// (its button and F), and a still start for a user who asked for reduced motion.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import * as h from './harness.mjs';

let session;
before(async () => { session = await h.start(); });
after(async () => { await session?.close(); });

const label = (page, id) => page.evaluate((i) => {
  const b = document.getElementById(i);
  return b.hidden || document.getElementById('controls').hidden ? null : b.textContent;
}, id);

// A control's label is set by the page's handler of the fullscreenchange event, which an engine
// may fire a frame or more after document.fullscreenElement changed: it is waited for.
const labelBecomes = (page, id, text, why) => h.waitFor(page, ([i, want]) => {
  const b = document.getElementById(i);
  return !b.hidden && !document.getElementById('controls').hidden && b.textContent === want;
}, [id, text], `the ${id} control to say "${text}" ${why}`);

// No tick for a while, and the same picture.
async function assertStill(page, why) {
  // The last tick before the pause may still be on its way to the canvas (a slow engine puts
  // it there a frame or more later): the picture that must stay is that tick's.
  const s = await h.until(page, (s) => s.presentedTicks === s.ticks, `the last tick shown ${why}`);
  const shot = await h.snapshot(page);
  await h.sleep(600);
  const later = await h.state(page);
  assert.equal(later.ticks, s.ticks, `no ticks ${why}`);
  assert.ok(h.samePixels(shot, await h.snapshot(page)), `the picture stays ${why}`);
  assert.ok(shot.rgba.some((v, i) => i % 4 === 0 && v === 255), `a figure is shown ${why}`);
  return later;
}

// The ticks just after each space bar press, once the page and the program have handled it
// (read by a listener that runs before the page's own).
function watchSpace() {
  window.afterSpace = [];
  window.addEventListener('keydown', (e) => {
    if (e.key === ' ')
      setTimeout(() => window.afterSpace.push(window.tessarine.state().ticks));
  }, true);
}

test('pause: the button and the space bar stop the ticks and keep the picture, and go on without catching up', async () => {
  const page = await h.open(session, { width: 800, height: 600, before: watchSpace });
  await h.presented(page, 5);
  assert.equal(await label(page, 'pause'), 'Pause');
  await h.click(page, '#pause');
  await h.until(page, (s) => s.paused, 'the pause');
  assert.equal(await label(page, 'pause'), 'Resume');
  const paused = await assertStill(page, 'while paused by the button');
  // The space bar resumes, with the focus off the button (on it, Space presses the button).
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
  await page.keyboard.press(' ');
  const resumed = await h.until(page, (s) => !s.paused && s.ticks > paused.ticks, 'ticks after resuming');
  // The count is read by a timer queued in the key's handling, which may run after the ticks
  // were first seen; it is queued before the program's next tick, so it still reads the count
  // just after the key.
  await h.waitFor(page, () => window.afterSpace.length > 0, null, 'the tick count just after the space bar');
  const [afterResume] = await page.evaluate(() => window.afterSpace);
  assert.ok(afterResume - paused.ticks >= 1 && afterResume - paused.ticks <= 2,
    `one tick on resuming, not a backlog: ${paused.ticks} ticks, then ${afterResume} just after the space bar`);
  await h.presented(page, resumed.ticks + 5);
  await page.keyboard.press(' ');
  await h.until(page, (s) => s.paused, 'the pause by the space bar');
  await assertStill(page, 'while paused by the space bar');
  // Space and the control's press are the page's: the program received neither (only the
  // pointer's moves on the way to the button).
  assert.deepEqual((await h.inputs(page)).filter((e) => e.kind !== 'move'), []);
  // Esc is still the program's, paused or not.
  await page.keyboard.press('Escape');
  await h.until(page, (s) => s.status === 'ended', 'the end by Esc while paused');
  assert.deepEqual(await h.errors(page), []);
  await page.close();
});

test('full screen: F and the button enter it and leave it, and the screen follows', async (t) => {
  const page = await h.open(session, { width: 800, height: 600 });
  await h.presented(page, 5);
  if (!(await page.evaluate(() => document.fullscreenEnabled)))
    return t.skip(`not in ${h.Engine}: the page is not allowed full screen here`);
  const full = () => page.evaluate(() => !!document.fullscreenElement);
  // The program's screen is the viewport in device pixels, whatever full screen made of it. The
  // viewport may change again after fullscreenchange (MiniBrowser without a window manager hides
  // its toolbar a moment later): both are read together, until they agree.
  const follows = async (what) => {
    const end = Date.now() + 15000;
    for (;;) {
      const seen = await page.evaluate(() => ({
        viewport: [Math.round(innerWidth * devicePixelRatio), Math.round(innerHeight * devicePixelRatio)],
        screen: [window.tessarine.state().width, window.tessarine.state().height],
      }));
      if (seen.viewport[0] === seen.screen[0] && seen.viewport[1] === seen.screen[1])
        break;
      if (Date.now() > end)
        throw new Error(`timed out waiting for the screen to be the viewport ${what}: ` +
          `the viewport is ${seen.viewport.join('x')}, the screen ${seen.screen.join('x')}`);
      await h.sleep(20);
    }
    await h.presented(page, (await h.state(page)).presentedTicks + 3);
  };
  await page.keyboard.press('f');
  await h.waitFor(page, () => !!document.fullscreenElement, null, 'full screen by F');
  await labelBecomes(page, 'fullscreen', 'Leave full screen', 'in full screen');
  await follows('in full screen');
  await page.keyboard.press('f');
  await h.waitFor(page, () => !document.fullscreenElement, null, 'leaving full screen by F');
  await follows('after full screen');
  await h.click(page, '#fullscreen');
  await h.waitFor(page, () => !!document.fullscreenElement, null, 'full screen by the button');
  await follows('in full screen');
  await h.click(page, '#fullscreen');
  await h.waitFor(page, () => !document.fullscreenElement, null, 'leaving full screen by the button');
  assert.equal(await full(), false);
  await labelBecomes(page, 'fullscreen', 'Full screen', 'after full screen');
  // F is the page's key and the button's presses are the page's.
  assert.deepEqual((await h.inputs(page)).filter((e) => e.kind !== 'move'), []);
  assert.equal((await h.state(page)).status, 'running');
  await page.close();
});

test('reduced motion: the page starts paused on a still frame with a Start control, and follows a change of the wish', async (t) => {
  if (h.lacks(t, 'motionPref'))
    return;
  const reduce = [{ name: 'prefers-reduced-motion', value: 'reduce' }];
  // Chromium is asked per page; Firefox by its setting, for the whole browser.
  const own = h.Engine === 'firefox' ? await h.start({ prefs: { 'ui.prefersReducedMotion': 1 } }) : session;
  try {
    const page = await h.open(own, { width: 800, height: 600, media: h.Engine === 'chromium' ? reduce : undefined });
    assert.equal(await page.evaluate(() => matchMedia('(prefers-reduced-motion: reduce)').matches), true);
    const s = await h.until(page, (s) => s.status === 'running' && s.presentedTicks >= 1, 'a first frame');
    assert.equal(s.paused, true);
    await assertStill(page, 'on a start with reduced motion');
    assert.equal(await label(page, 'pause'), 'Start');
    assert.match(await page.evaluate(() => document.getElementById('controls').innerText), /reduced motion/i);
    await h.click(page, '#pause');
    const going = await h.until(page, (s) => !s.paused && s.ticks > 3, 'ticks after Start');
    assert.equal(await label(page, 'pause'), 'Pause');
    if (!h.can('motionChange')) {
      t.diagnostic(`a change of the wish while the page is open is left out: ${h.Engine}'s driver cannot make one`);
    } else {
      await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'no-preference' }]);
      await h.sleep(300);
      assert.equal((await h.state(page)).paused, false);
      await page.emulateMediaFeatures(reduce);
      await h.until(page, (s) => s.paused, 'the pause when reduced motion is asked for');
      await assertStill(page, 'after reduced motion was asked for');
      assert.equal(await label(page, 'pause'), 'Start');
      await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'no-preference' }]);
      await h.until(page, (s) => !s.paused && s.ticks > going.ticks + 5, 'ticks when reduced motion is no longer asked for');
    }
    assert.deepEqual(await h.errors(page), []);
    await page.close();
  } finally {
    if (own !== session)
      await own.close();
  }
});
