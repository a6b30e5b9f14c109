// Measures the page in each browser engine: the cost of a tick (the frame drawn by the timer
// handler) and of a present (the copy to the canvas), each the median over a few seconds of
// performance.now() around it, the tick rate reached, and the CPU the browser's processes took
// (all of them: its main process, renderers, GPU and network processes). A measurement, not a
// test:
//
//   node tests/web/measure.mjs [SECONDS] [ENGINE...]      (after make web and make web-test-deps;
//                                                          engines: chromium firefox webkit
//                                                          webkit-nocompositing)
//
// webkit-nocompositing is WebKitGTK with its accelerated compositing switched off
// (WEBKIT_DISABLE_COMPOSITING_MODE=1). Without a graphics card its compositor runs on software
// GL, and redrawing the whole window there costs about 20 ms at 1920x1080 whatever changed in
// it: this shows what the page itself costs, as a compositor on a graphics card would leave it.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';

const seconds = Number(process.argv[2] || 5);
const engines = process.argv.slice(3).length ? process.argv.slice(3) : ['chromium', 'firefox', 'webkit'];
const median = (list) => {
  const s = [...list].sort((a, b) => a - b);
  return s.length ? s[s.length >> 1] : NaN;
};
const us = (ms) => `${Math.round(ms * 1000)} µs`;
const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK']).toString());

// CPU seconds (user and system) of a process and all its descendants.
function treeCpu(root) {
  const parent = new Map(), cpu = new Map();
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(pid), Number(f[1]));
      cpu.set(Number(pid), (Number(f[11]) + Number(f[12])) / ticksPerSecond);
    } catch { /* gone meanwhile */ }
  }
  const inTree = (pid) => {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0)
      if (p === root)
        return true;
    return false;
  };
  let total = 0;
  for (const [pid, s] of cpu)
    if (inTree(pid))
      total += s;
  return total;
}

for (const name of engines) {
  const engine = name === 'webkit-nocompositing' ? 'webkit' : name;
  process.env.TESSARINE_ENGINE = engine;
  if (name === 'webkit-nocompositing')
    process.env.WEBKIT_DISABLE_COMPOSITING_MODE = '1';
  else
    delete process.env.WEBKIT_DISABLE_COMPOSITING_MODE;
  // The harness reads the engine when it is first imported: one import per engine.
  const h = await import(`./harness.mjs?engine=${name}`);
  const session = await h.start();
  const root = engine === 'webkit' ? session.browser.driverPid : session.browser.process().pid;
  try {
    const views = [{ width: 1024, height: 768, ratio: 1 }, { width: 1920, height: 1080, ratio: 1 }];
    if (h.can('ratio'))
      views.push({ width: 1024, height: 768, ratio: 2 }, { width: 1920, height: 1080, ratio: 2 });
    for (const view of views) {
      const page = await h.open(session, view);
      await h.presented(page, 50);
      const first = await h.state(page);
      const cpu0 = treeCpu(root);
      const t0 = Date.now();
      await h.sleep(seconds * 1000);
      const last = await h.state(page);
      const cpu = treeCpu(root) - cpu0;
      const elapsed = (Date.now() - t0) / 1000;
      const ticks = (await page.evaluate(() => window.tessarine.tickTimes())).slice(-(last.ticks - first.ticks));
      const presents = await page.evaluate(() => window.tessarine.presentTimes());
      console.log(`${name} ${last.width}x${last.height} (${view.width}x${view.height} at ratio ${view.ratio}): ` +
        `${((last.ticks - first.ticks) / elapsed).toFixed(1)} ticks/s, ` +
        `${((last.presents - first.presents) / elapsed).toFixed(1)} presents/s, ` +
        `tick ${us(median(ticks))} (median of ${ticks.length}), present ${us(median(presents.slice(-ticks.length)))}, ` +
        `browser CPU ${Math.round((cpu / elapsed) * 100)}% of a core`);
      await page.close();
    }
  } finally {
    await session.close();
  }
}
