// The page with the keyboard alone: Tab and Shift+Tab move between the animation and the
// controls and out of the page, Enter and Space press the focused control, the program's keys
// reach it only while the animation or the page itself has the focus; and the page as an
// automated accessibility checker (axe-core) sees it, starting, running and ended.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import * as h from './harness.mjs';

let session;
before(async () => { session = await h.start(); });
after(async () => { await session?.close(); });

const focused = (page) => page.evaluate(() => {
  const a = document.activeElement;
  return !a || a === document.body ? 'body' : a.id || a.tagName.toLowerCase();
});

async function press(page, key, shift = false) {
  if (shift)
    await page.keyboard.down('Shift');
  await page.keyboard.press(key);
  if (shift)
    await page.keyboard.up('Shift');
}

// The program's keys so far.
const programKeys = async (page) => (await h.inputs(page)).filter((e) => e.kind === 'key').map((e) => e.key);

test('Tab, Shift+Tab, Enter and Space work the controls; the program has the keys only while it has the focus', async () => {
  const page = await h.open(session, { width: 800, height: 600 });
  await h.presented(page, 3);
  const fullscreen = await page.evaluate(() => !document.getElementById('fullscreen').hidden);
  assert.equal(await focused(page), 'body');
  assert.equal(await page.evaluate(() => document.getElementById('screen').tabIndex), 0, 'the animation is focusable');

  // From the page to the animation, then along the controls and back.
  await press(page, 'Tab');
  await h.waitFor(page, () => document.activeElement.id === 'screen', null, 'the focus on the animation');
  await press(page, 'Tab');
  await h.waitFor(page, () => document.activeElement.id === 'pause', null, 'the focus on Pause');
  if (fullscreen) {
    await press(page, 'Tab');
    await h.waitFor(page, () => document.activeElement.id === 'fullscreen', null, 'the focus on Full screen');
    await press(page, 'Tab', true);
    await h.waitFor(page, () => document.activeElement.id === 'pause', null, 'Shift+Tab back to Pause');
  }
  // Tab from the animation reached the program as a key, and moved the focus all the same.
  assert.deepEqual(await programKeys(page), [9, 9]);

  // Enter and Space press the focused control, as on any page; the program sees neither.
  await press(page, 'Enter');
  await h.until(page, (s) => s.paused, 'the pause by Enter on Pause');
  assert.equal(await page.evaluate(() => document.getElementById('pause').textContent), 'Resume');
  await press(page, ' ');
  await h.until(page, (s) => !s.paused, 'the resume by Space on Pause');
  // Letters and Esc on a control are not the program's either.
  await press(page, 'a');
  await press(page, 'Escape');
  if (fullscreen) {
    await press(page, 'Tab');
    await h.waitFor(page, () => document.activeElement.id === 'fullscreen', null, 'the focus on Full screen');
    await press(page, 'Enter');
    await h.waitFor(page, () => !!document.fullscreenElement, null, 'full screen by Enter');
    await h.waitFor(page, () => document.getElementById('fullscreen').textContent === 'Leave full screen', null, 'the label in full screen');
    await press(page, ' ');
    await h.waitFor(page, () => !document.fullscreenElement, null, 'leaving full screen by Space');
    assert.equal(await focused(page), 'fullscreen');
  }
  const s = await h.presented(page, (await h.state(page)).presentedTicks + 3);
  assert.equal(s.status, 'running');
  assert.deepEqual(await programKeys(page), [9, 9], 'no key pressed on a control reached the program');

  // Nothing holds the focus: Tab from the last control leaves the page's controls.
  await press(page, 'Tab');
  await h.waitFor(page, () => !['screen', 'pause', 'fullscreen'].includes(document.activeElement.id) ||
    !document.hasFocus(), null, 'the focus to leave the last control');

  // Back on the animation, Space and F are the page's and Esc is the program's: it ends, and
  // the focus goes to the control that starts it again.
  await page.evaluate(() => document.getElementById('screen').focus());
  await press(page, ' ');
  await h.until(page, (s) => s.paused, 'the pause by Space on the animation');
  await press(page, ' ');
  await h.until(page, (s) => !s.paused, 'the resume by Space on the animation');
  await press(page, 'Escape');
  await h.until(page, (s) => s.status === 'ended', 'the end by Esc on the animation');
  assert.deepEqual(await programKeys(page), [9, 9, 27]);
  assert.equal(await focused(page), 'again');
  assert.deepEqual(await h.errors(page), []);
  await page.close();
});

test('the accessibility checker finds nothing while the page starts, runs, is paused and has ended', async () => {
  const page = await h.open(session, { width: 800, height: 600 });
  await h.waitFor(page, () => !!window.tessarine, null, 'the page\'s script');
  const states = {};
  states.starting = await h.accessibility(page);
  await h.presented(page, 3);
  states.running = await h.accessibility(page);
  await h.click(page, '#pause');
  await h.until(page, (s) => s.paused, 'the pause');
  states.paused = await h.accessibility(page);
  await page.evaluate(() => document.getElementById('screen').focus());
  await press(page, 'Escape');
  await h.until(page, (s) => s.status === 'ended', 'the end');
  states.ended = await h.accessibility(page);
  assert.deepEqual(states, { starting: [], running: [], paused: [], ended: [] });
  await page.close();
});
