// The page installed and offline: after a first start it starts again with the network gone
// (its server stopped; in Chromium also the network switched off), from the files its service
// worker keeps; a new build replaces the old whole, and a build whose files do not match the
// digests it was written with is not taken (the old one stays). Chromium also says the page
// installs as an app.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import * as h from './harness.mjs';

// Whether the engine gives this page a service worker; the reason when not.
async function noWorker(page) {
  return page.evaluate(() => (!window.isSecureContext ? 'the page is not in a secure context' :
    !('serviceWorker' in navigator) ? 'the browser offers no service worker here' : null));
}

// Waits until this page is controlled by an active worker whose kept files, other than those
// named old, are the only ones; resolves to the cache's name.
async function kept(page, what, old = null) {
  await h.waitFor(page, () => !!navigator.serviceWorker.controller, null, `the page controlled by its worker ${what}`, 30000);
  let names;
  const end = Date.now() + 30000;
  for (;;) {
    names = await page.evaluate(() => caches.keys());
    if (names.length === 1 && names[0] !== old)
      break;
    if (Date.now() > end)
      throw new Error(`timed out waiting for one kept version ${what}: ${names}`);
    await h.sleep(100);
  }
  const files = await page.evaluate((name) => caches.open(name).then((c) => c.keys())
    .then((list) => list.map((r) => new URL(r.url).pathname).sort()), names[0]);
  assert.deepEqual(files, ['/', '/icon.svg', '/manifest.webmanifest', '/tessarine.js', '/tessarine.wasm']);
  return names[0];
}

const running = (page, what) =>
  h.until(page, (s) => s.status === 'running' && s.presentedTicks >= 3 && s.presentedTicks < 1000, what, 30000);

test('after a first start, the page starts with the network gone', async (t) => {
  const own = await h.start();
  try {
    const page = await h.open(own, { width: 640, height: 480 });
    await h.presented(page, 3);
    const why = await noWorker(page);
    if (why)
      return t.skip(`not in ${h.Engine}: ${why}`);
    await kept(page, 'after the first start');
    if (h.can('cdp')) {
      const cdp = await page.createCDPSession();
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, [], 'the page installs as an app');
      await page.setOfflineMode(true);
    }
    await own.stopServing();
    await page.reload();
    await running(page, 'the start without the network');
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('.notice')].filter((n) => !n.hidden).map((n) => n.id)), []);
    assert.deepEqual(await h.errors(page), []);
    await page.close();
  } finally {
    await own.close();
  }
});

test('a new build replaces the old whole; one whose files are not its own is not taken', async (t) => {
  await h.withFolder(() => {}, {}, async (own, folder) => {
    const page = await h.open(own, { width: 640, height: 480 });
    await h.presented(page, 3);
    const why = await noWorker(page);
    if (why)
      return t.skip(`not in ${h.Engine}: ${why}`);
    const first = await kept(page, 'after the first start');

    // A new build: another page and another worker, the same program.
    h.edit(folder, 'index.html', (b) => b.toString().replace('<head>', '<head><meta name="tessarine-build" content="two">'));
    h.edit(folder, 'sw.js', (b) => b.toString().replace(/var Version = '([0-9a-f]+)';/, "var Version = '$1-two';"));
    await page.reload();
    await running(page, 'the new build\'s start');
    const second = await kept(page, 'after the new build', first);
    assert.equal(second, `${first}-two`, 'only the new build is kept');

    // A build whose worker names another program than the one served: refused whole.
    h.edit(folder, 'sw.js', (b) => b.toString().replace("-two';", "-three';")
      .replace(/('tessarine\.wasm': ')[0-9a-f]+/, `$1${'0'.repeat(64)}`));
    await page.reload();
    await running(page, 'a start beside a refused build');
    const state = await page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      await r.update().catch(() => {});
      const w = r.installing || r.waiting;
      if (w && w.state !== 'redundant' && w.state !== 'installed')
        await new Promise((resolve) => w.addEventListener('statechange', () => {
          if (w.state === 'redundant' || w.state === 'installed')
            resolve();
        }));
      return { state: w ? w.state : 'none', waiting: !!r.waiting, keys: await caches.keys() };
    });
    assert.notEqual(state.state, 'installed', 'the refused build is not installed');
    assert.equal(state.waiting, false);
    assert.deepEqual(state.keys, [second]);

    // Without the network, the start is the second build's, whole.
    await own.stopServing();
    await page.reload();
    await running(page, 'the start without the network');
    assert.equal(await page.evaluate(() => document.querySelector('meta[name="tessarine-build"]')?.content), 'two');
    await page.close();
  });
});
