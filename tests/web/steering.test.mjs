// Steering in a real browser: pointer moves, presses and drags from a mouse, a pen and a touch
// screen. Each picture is also compared with the desktop program's frame for the same input at
// the same ticks (tessarine-replay), so the input must reach the program exactly as sent.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import * as h from './harness.mjs';

let session;
before(async () => { session = await h.start(); });
after(async () => { await session?.close(); });

// Waits until the canvas shows n ticks after the last input received, and takes it.
async function settled(page, n = 2) {
  const received = await h.inputs(page);
  const last = received.length ? received[received.length - 1].tick : 0;
  await h.presented(page, last + n);
  return h.snapshot(page);
}

// The picture must be the desktop program's for the same input at the same ticks.
async function assertReplayed(page, shot) {
  const frame = h.replayFrame(h.script(shot.width, shot.height, await h.inputs(page), shot.ticks));
  assert.equal(h.difference(shot, frame), null, `frame ${shot.ticks} after ${JSON.stringify(await h.inputs(page))}`);
}

const received = async (page) => (await h.inputs(page)).map(({ kind, x, y, shift }) => ({ kind, x, y, shift }));

const Left = 8;

for (const ratio of [1, 2]) {
  test(`pixel ratio ${ratio}: a move off the centre turns the figure, a move to the exact centre stops it`, async (t) => {
    if (ratio !== 1 && h.lacks(t, 'ratio'))
      return;
    const page = await h.open(session, { width: 1024, height: 768, ratio });
    await h.presented(page, 3);
    await page.mouse.move(512 + 150, 384 - 100);
    const turning = await settled(page, 3);
    await h.presented(page, turning.ticks + 3);
    const later = await h.snapshot(page);
    assert.ok(!h.samePixels(turning, later), 'the figure turns');
    await assertReplayed(page, later);

    await page.mouse.move(512, 384);
    const still = await settled(page);
    await h.presented(page, still.ticks + 10);
    const stillLater = await h.snapshot(page);
    assert.ok(stillLater.ticks > still.ticks);
    assert.ok(h.samePixels(still, stillLater), 'the figure stands still');
    await assertReplayed(page, stillLater);
    assert.deepEqual(await received(page), [
      { kind: 'move', x: (512 + 150) * ratio, y: (384 - 100) * ratio, shift: 0 },
      { kind: 'move', x: 512 * ratio, y: 384 * ratio, shift: 0 },
    ]);
    await page.close();
  });
}

test('a press on the top row changes the perspective, and so does a press of another button elsewhere', async (t) => {
  if (h.lacks(t, 'cdp'))
    return;
  const page = await h.open(session, { width: 1024, height: 768 });
  await h.presented(page, 3);
  await page.mouse.move(512, 384);
  const still = await settled(page);
  // A press where the pointer has not moved to first: the figure keeps standing still, so only
  // the perspective can change the picture.
  const cdp = await page.createCDPSession();
  const press = async (x, y, button, buttons) => {
    await cdp.send('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button, buttons, clickCount: 1 });
    await cdp.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button, buttons: 0, clickCount: 1 });
  };
  await press(512, 0, 'left', 1);
  const top = await settled(page);
  assert.ok(!h.samePixels(still, top), 'the press on the top row changed the picture');
  await h.presented(page, top.ticks + 5);
  assert.ok(h.samePixels(top, await h.snapshot(page)), 'and the figure still stands');
  await assertReplayed(page, top);

  await press(100, 767, 'right', 2);
  const bottom = await settled(page);
  assert.ok(!h.samePixels(top, bottom), 'the right press on the bottom row changed the picture');
  await assertReplayed(page, bottom);
  assert.deepEqual(await received(page), [
    { kind: 'move', x: 512, y: 384, shift: 0 },
    { kind: 'down', x: 512, y: 0, shift: Left },
    { kind: 'down', x: 100, y: 767, shift: 16 },
  ]);
  await page.close();
});

// The same drag from the centre upwards, by three devices.
const Drags = {
  mouse: async (page) => {
    await page.mouse.down();
    await page.mouse.move(512, 384 - 150, { steps: 3 });
    await page.mouse.up();
  },
  touch: async (page) => {
    await page.touchscreen.touchStart(512, 384);
    for (const y of [334, 284, 234])
      await page.touchscreen.touchMove(512, y);
    await page.touchscreen.touchEnd();
  },
  pen: async (page) => {
    const cdp = await page.createCDPSession();
    const pen = (type, y, buttons) => cdp.send('Input.dispatchMouseEvent',
      { type, x: 512, y, button: type === 'mouseMoved' ? 'none' : 'left', buttons, clickCount: 1, pointerType: 'pen' });
    await pen('mousePressed', 384, 1);
    for (const y of [334, 284, 234])
      await pen('mouseMoved', y, 1);
    await pen('mouseReleased', 234, 0);
  },
};

test('a touch drag and a pen drag do what a left-button drag does', async (t) => {
  const results = {};
  for (const [device, drag] of Object.entries(Drags)) {
    if ((device === 'pen' && !h.can('cdp')) || (device === 'touch' && !h.can('touch'))) {
      t.diagnostic(`the ${device} drag is left out in ${h.Engine}: its driver cannot send ${device} input`);
      continue;
    }
    const page = await h.open(session, { width: 1024, height: 768 });
    await h.presented(page, 3);
    await page.mouse.move(512, 384);
    const still = await settled(page);
    await drag(page);
    const dragged = await settled(page);
    assert.ok(!h.samePixels(still, dragged), `${device}: the drag changed the perspective`);
    await h.presented(page, dragged.ticks + 5);
    assert.ok(h.samePixels(dragged, await h.snapshot(page)), `${device}: the figure still stands`);
    await assertReplayed(page, dragged);
    results[device] = (await received(page)).slice(1);
    await page.close();
  }
  assert.deepEqual(results.mouse, [
    { kind: 'down', x: 512, y: 384, shift: Left },
    { kind: 'move', x: 512, y: 334, shift: Left },
    { kind: 'move', x: 512, y: 284, shift: Left },
    { kind: 'move', x: 512, y: 234, shift: Left },
  ]);
  for (const device of ['touch', 'pen'])
    if (results[device])
      assert.deepEqual(results[device], results.mouse, device);
});

test('a pen hovering steers as a mouse does', async (t) => {
  if (h.lacks(t, 'cdp'))
    return;
  const page = await h.open(session, { width: 1024, height: 768 });
  await h.presented(page, 3);
  const cdp = await page.createCDPSession();
  await cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: 700, y: 300, button: 'none', buttons: 0, pointerType: 'pen' });
  const turning = await settled(page, 3);
  await h.presented(page, turning.ticks + 3);
  const later = await h.snapshot(page);
  assert.ok(!h.samePixels(turning, later), 'the figure turns');
  await assertReplayed(page, later);
  assert.deepEqual(await received(page), [{ kind: 'move', x: 700, y: 300, shift: 0 }]);
  await page.close();
});
