// Measures the page in headless Chromium: the cost of a tick (the frame drawn by the timer
// handler) and of a present (the copy to the canvas), each the median over a few seconds of
// performance.now() around it, and the tick rate reached. A measurement, not a test:
//
//   node tests/web/measure.mjs [SECONDS]      (after make web and make web-test-deps)
import * as h from './harness.mjs';

const seconds = Number(process.argv[2] || 5);
const median = (list) => {
  const s = [...list].sort((a, b) => a - b);
  return s.length ? s[s.length >> 1] : NaN;
};
const us = (ms) => `${Math.round(ms * 1000)} µs`;

const session = await h.start();
try {
  for (const view of [{ width: 1024, height: 768, ratio: 1 }, { width: 1920, height: 1080, ratio: 1 },
                      { width: 1024, height: 768, ratio: 2 }, { width: 1920, height: 1080, ratio: 2 }]) {
    // The moments the turns' timeouts run, for the spacing of the ticks.
    const page = await h.open(session, {
      ...view,
      before: () => {
        const set = window.setTimeout;
        window.turnsAt = [];
        window.setTimeout = (f, ms, ...rest) => set(() => { if (ms >= 5) window.turnsAt.push(performance.now()); f(); }, ms, ...rest);
      },
    });
    await h.presented(page, 50);
    const first = await h.state(page);
    const t0 = Date.now();
    await h.sleep(seconds * 1000);
    const last = await h.state(page);
    const elapsed = (Date.now() - t0) / 1000;
    const ticks = (await page.evaluate(() => window.tessarine.tickTimes())).slice(-(last.ticks - first.ticks));
    const presents = await page.evaluate(() => window.tessarine.presentTimes());
    const at = await page.evaluate(() => window.turnsAt.slice(-400));
    const spacing = at.slice(1).map((t, i) => t - at[i]);
    console.log(`${last.width}x${last.height} (${view.width}x${view.height} at ratio ${view.ratio}): ` +
      `tick ${us(median(ticks))} (median of ${ticks.length}), present ${us(median(presents.slice(-ticks.length)))}, ` +
      `${((last.ticks - first.ticks) / elapsed).toFixed(1)} ticks/s (median spacing ${median(spacing).toFixed(2)} ms), ` +
      `${((last.presents - first.presents) / elapsed).toFixed(1)} presents/s`);
    await page.close();
  }
} finally {
  await session.close();
}
