// The page in a real browser: the canvas, the figure on it, and the same frames as the desktop
// program.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import * as h from './harness.mjs';

let session;
before(async () => { session = await h.start(); });
after(async () => { await session?.close(); });

// The greys the faces are filled with.
const Ramp = new Set(Array.from({ length: 70 }, (_, i) => Math.floor((i * 255) / 70)));

// What the canvas holds: the box around everything that is not black, the grey shades and the
// white pixels in it, and any pixel that is neither (none may be).
function inspect(shot) {
  const { width, height, rgba } = shot;
  const found = { left: width, top: height, right: -1, bottom: -1, shades: new Set(), white: 0, odd: 0 };
  for (let y = 0, i = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x, i += 4) {
      const [r, g, b, a] = rgba.subarray(i, i + 4);
      if (a !== 255 || r !== g || g !== b || (r !== 255 && !Ramp.has(r))) {
        ++found.odd;
        continue;
      }
      if (r === 0)
        continue;
      found.left = Math.min(found.left, x);
      found.right = Math.max(found.right, x);
      found.top = Math.min(found.top, y);
      found.bottom = Math.max(found.bottom, y);
      if (r === 255)
        ++found.white;
      else
        found.shades.add(r);
    }
  }
  return found;
}

const Views = [
  { width: 1024, height: 768, ratio: 1 },
  { width: 1024, height: 768, ratio: 2 },
  { width: 1280, height: 800, ratio: 1.5 },
];

for (const view of Views) {
  const name = `${view.width}x${view.height} at pixel ratio ${view.ratio}`;
  const W = view.width * view.ratio, H = view.height * view.ratio;

  test(`${name}: one canvas covers the viewport in device pixels and shows the figure, centred`, async (t) => {
    if (view.ratio !== 1 && h.lacks(t, 'ratio'))
      return;
    const page = await h.open(session, view);
    const s = await h.presented(page, 5);
    assert.equal(await page.title(), 'Tessarine');
    assert.equal(s.width, W);
    assert.equal(s.height, H);
    const layout = await page.evaluate(() => {
      const c = document.querySelector('canvas');
      const r = c.getBoundingClientRect();
      return {
        canvases: document.querySelectorAll('canvas').length,
        pixels: [c.width, c.height],
        box: [r.left, r.top, r.width, r.height],
        viewport: [innerWidth, innerHeight],
        visible: getComputedStyle(c).visibility,
        background: getComputedStyle(document.body).backgroundColor,
        notices: [...document.querySelectorAll('.notice')].filter((n) => !n.hidden).length,
      };
    });
    assert.equal(layout.canvases, 1);
    assert.deepEqual(layout.pixels, [W, H]);
    assert.deepEqual(layout.box, [0, 0, view.width, view.height]);
    assert.deepEqual(layout.viewport, [view.width, view.height]);
    assert.equal(layout.visible, 'visible');
    assert.equal(layout.background, 'rgb(0, 0, 0)');
    assert.equal(layout.notices, 0, 'no notice covers the running animation');

    const shot = await h.snapshot(page);
    const f = inspect(shot);
    assert.equal(f.odd, 0, 'every pixel is black, a grey of the ramp or white');
    assert.ok(f.white > 100, `white outlines (${f.white} white pixels)`);
    assert.ok(f.shades.size >= 2, `grey faces (${[...f.shades]})`);
    const size = Math.max(f.right - f.left, f.bottom - f.top);
    assert.ok(size > 100 && f.right - f.left < W / 2 && f.bottom - f.top < H / 2,
      `a figure, with black around it: ${JSON.stringify(f)}`);
    const dx = (f.left + f.right) / 2 - W / 2, dy = (f.top + f.bottom) / 2 - H / 2;
    assert.ok(Math.abs(dx) <= size / 4 && Math.abs(dy) <= size / 4,
      `centred: the figure's box is off the centre by (${dx}, ${dy})`);

    assert.deepEqual(await h.errors(page), []);
    const origin = new URL(session.url).origin;
    const requests = await page.evaluate(() => [location.href, ...performance.getEntriesByType('resource').map((e) => e.name)]);
    const away = requests.filter((u) => new URL(u).origin !== origin && !u.startsWith('data:'));
    assert.deepEqual(away, [], 'no request leaves the server the page came from');
    await page.close();
  });

  test(`${name}: a frame without input is the desktop program's frame, byte for byte`, async (t) => {
    if (view.ratio !== 1 && h.lacks(t, 'ratio'))
      return;
    const page = await h.open(session, view);
    await h.presented(page, 20);
    const shot = await h.snapshot(page);
    assert.deepEqual(await h.inputs(page), [], 'the page received no input');
    const frame = h.replayFrame(h.script(W, H, [], shot.ticks));
    assert.equal(h.difference(shot, frame), null, `frame ${shot.ticks} at ${W}x${H}`);
    await page.close();
  });
}

test('presenting: at most once per animation frame, the whole canvas first, then the changed rectangles, several to a frame', async () => {
  const page = await h.open(session, {
    width: 1024, height: 768,
    before: () => {
      window.puts = [];
      window.frames = 0;
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
        window.puts.push({ frame: window.frames, size: [image.width, image.height], args: rest });
        return put.call(this, image, ...rest);
      };
      const count = () => { ++window.frames; requestAnimationFrame(count); };
      requestAnimationFrame(count);
    },
  });
  await h.presented(page, 30);
  await h.waitFor(page, () => window.puts.length >= 24, null, 'two dozen rectangles sent', 60000);
  // Read in one turn of the page, so no present comes between.
  const both = await page.evaluate(() => {
    const puts = window.puts.slice();
    const rects = window.tessarine.presentRects();
    return window.tessarine.snapshot().then((shot) => ({ puts, rects, shot }));
  });
  const puts = both.puts;
  const shot = h.unpack(both.shot);
  assert.deepEqual(puts[0].args, [0, 0, 0, 0, 1024, 768], 'the first present is the whole canvas');
  // The puts of one present come in one animation frame; the presents, one frame apart or more.
  const perFrame = new Map();
  for (const p of puts)
    perFrame.set(p.frame, (perFrame.get(p.frame) || 0) + 1);
  const counts = [...perFrame.values()];
  const sent = both.rects.filter((n) => n > 0);
  assert.deepEqual(counts.slice(-sent.length), sent.slice(-counts.length), 'each animation frame sends one present\'s rectangles');
  assert.ok(counts.slice(1).some((n) => n > 1), `several rectangles in a frame, not one bounding box: ${counts}`);
  const f = inspect(shot);
  for (const { size, args: [dx, dy, x, y, w, hh] } of puts.slice(1)) {
    assert.deepEqual([size, dx, dy], [[1024, 768], 0, 0]);
    assert.ok(w * hh < (1024 * 768) / 4, `a changed rectangle, not the canvas: ${[x, y, w, hh]}`);
    assert.ok(x >= 0 && y >= 0 && x + w <= 1024 && y + hh <= 768, `inside the canvas: ${[x, y, w, hh]}`);
  }
  // The last present's rectangles, together, span the figure as it now stands (and where it
  // was just before).
  const lastFrame = puts.at(-1).frame;
  const last = puts.filter((p) => p.frame === lastFrame).map((p) => p.args.slice(2));
  const box = [Math.min(...last.map((r) => r[0])), Math.min(...last.map((r) => r[1])),
               Math.max(...last.map((r) => r[0] + r[2])), Math.max(...last.map((r) => r[1] + r[3]))];
  assert.ok(box[0] <= f.left && box[1] <= f.top && box[2] > f.right && box[3] > f.bottom,
    `the last rectangles ${JSON.stringify(last)} span the figure ${[f.left, f.top, f.right, f.bottom]}`);
  await page.close();
});

// The program's screen and the canvas, in device pixels, and the viewport.
const screen = (page) => page.evaluate(() => {
  const c = document.querySelector('canvas');
  const r = c.getBoundingClientRect();
  const s = window.tessarine.state();
  return { program: [s.width, s.height], pixels: [c.width, c.height], box: [r.left, r.top, r.width, r.height],
           viewport: [innerWidth, innerHeight], ratio: devicePixelRatio };
});

test('a resized viewport or a changed pixel ratio is a new screen in device pixels; the figure goes on, centred on it', async (t) => {
  const page = await h.open(session, { width: 1024, height: 768, ratio: 1 });
  await h.presented(page, 5);
  const cases = [
    { width: 800, height: 800, ratio: 1 },
    { width: 1600, height: 600, ratio: 1 },
    { width: 640, height: 480, ratio: 2 },
    { width: 1280, height: 800, ratio: 1.5 },
    { width: 1024, height: 768, ratio: 1 },
  ];
  for (const c of cases) {
    if (c.ratio !== 1 && !h.can('ratio')) {
      t.diagnostic(`${c.width}x${c.height} at ratio ${c.ratio} left out: ${h.Engine} cannot emulate a pixel ratio`);
      continue;
    }
    const W = Math.round(c.width * c.ratio), H = Math.round(c.height * c.ratio);
    await page.setViewport({ width: c.width, height: c.height, deviceScaleFactor: c.ratio });
    const s = await h.until(page, (s) => s.width === W && s.height === H, `a ${W}x${H} screen`);
    const shown = await h.presented(page, s.presentedTicks + 5);
    assert.equal(shown.status, 'running');
    const now = await screen(page);
    assert.deepEqual(now.program, [W, H]);
    assert.deepEqual(now.pixels, [W, H], 'the canvas has a pixel for each device pixel: no upscaling');
    assert.deepEqual(now.box, [0, 0, c.width, c.height]);
    const f = inspect(await h.snapshot(page));
    assert.equal(f.odd, 0);
    const size = Math.max(f.right - f.left, f.bottom - f.top);
    const dx = (f.left + f.right) / 2 - W / 2, dy = (f.top + f.bottom) / 2 - H / 2;
    assert.ok(size > 50 && Math.abs(dx) <= size / 4 && Math.abs(dy) <= size / 4,
      `the figure is centred on the new ${W}x${H} screen: ${JSON.stringify(f)}`);
  }
  // Pointer positions are in the new screen's pixels: the middle of the viewport is its centre.
  // (A window resized under a real pointer, as WebKitGTK's is, may report moves of its own first.)
  await page.mouse.move(512, 384);
  await h.presented(page, (await h.state(page)).presentedTicks + 2);
  const received = (await h.inputs(page)).map((e) => [e.kind, e.x, e.y]);
  assert.deepEqual(received.at(-1), ['move', 512, 384]);
  assert.deepEqual(received.filter((e) => e[0] !== 'move'), []);
  assert.deepEqual(await h.errors(page), []);
  await page.close();
});
