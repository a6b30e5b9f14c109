// Takes the README's picture of the page: the page in headless Chromium, as a PNG.
//
//   node tests/web/screenshot.mjs [OUT]      (default docs/web.png; after make web and make web-test-deps)
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import * as h from './harness.mjs';

const out = process.argv[2] || path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../docs/web.png');
const session = await h.start();
try {
  const page = await h.open(session, { width: 800, height: 500, ratio: 1 });
  await h.presented(page, 40);
  await page.screenshot({ path: out });
  console.log(`wrote ${out}`);
} finally {
  await session.close();
}
