// What the browser tests share: the page served on a free port, one browser engine (Debian's
// Chromium and Firefox ESR driven by puppeteer-core, over CDP and WebDriver BiDi; WebKitGTK's
// MiniBrowser over plain WebDriver, in Xvfb), the page's read-only hook, and tessarine-replay's
// frames to compare with. The engine is TESSARINE_ENGINE (chromium, firefox or webkit); every
// test runs the same checks in each, and says so where an engine cannot do one.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

import { headers, serve } from '../../web/serve.mjs';
import * as webkit from './webkit.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
// The page with the probe in its program (make web builds it beside build/web).
export const PageDir = process.env.TESSARINE_WEB_PAGE || path.resolve(here, '../../build/web-probed');
export const Replay = process.env.TESSARINE_REPLAY ||
  path.resolve(here, '../../build/release/tools/tessarine-replay');
export const Engine = process.env.TESSARINE_ENGINE || 'chromium';
const Programs = {
  chromium: process.env.CHROMIUM || '/usr/bin/chromium',
  firefox: process.env.FIREFOX || '/usr/bin/firefox-esr',
  webkit: webkit.Driver,
};
if (!Programs[Engine])
  throw new Error(`TESSARINE_ENGINE is ${Engine}: chromium, firefox or webkit`);

// What each engine's driver can do. A check that needs what an engine lacks is skipped there,
// with the reason in the test's output.
const Can = {
  chromium: { ratio: true, hiddenTab: true, cdp: true, touch: true, noScript: true, motionChange: true, motionPref: true },
  firefox: { ratio: true, hiddenTab: true, cdp: false, touch: true, noScript: true, motionChange: false, motionPref: true },
  webkit: { ratio: false, hiddenTab: false, cdp: false, touch: false, noScript: false, motionChange: false, motionPref: false },
};
const Lacks = {
  ratio: 'WebKitGTK over WebDriver cannot emulate a device pixel ratio',
  hiddenTab: 'WebKitGTK over WebDriver opens windows, not tabs, and cannot hide one',
  cdp: `${Engine} has no Chrome DevTools Protocol, which this check uses to send pointer input (pen events, a press without a move)`,
  touch: 'WebKitGTK over WebDriver sends no touch input',
  noScript: 'WebKitGTK over WebDriver cannot turn JavaScript off',
  motionPref: 'WebKitGTK over WebDriver cannot ask for reduced motion (it follows the desktop\'s animation setting)',
  motionChange: `${Engine}'s driver cannot change prefers-reduced-motion while a page is open (Chromium's test covers it)`,
};
export const can = (what) => Can[Engine][what];
// Skips the test t unless the engine can do what; true when it was skipped.
export function lacks(t, ...what) {
  const missing = what.find((w) => !can(w));
  if (missing)
    t.skip(`not in ${Engine}: ${Lacks[missing]}`);
  return !!missing;
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

for (const [what, file] of [['the page', path.join(PageDir, 'tessarine.wasm')],
                            ['tessarine-replay', Replay], [Engine, Programs[Engine]]]) {
  if (!fs.existsSync(file))
    throw new Error(`${what} is missing (${file}); make test builds it (make web for the page)`);
}

// Collects the page's uncaught errors and rejections (those it did not handle itself), first
// thing in the page, in every engine alike.
function watchErrors() {
  window.tessarineErrors = [];
  const keep = (e, text) => setTimeout(() => {
    if (!e.defaultPrevented)
      window.tessarineErrors.push(text);
  });
  window.addEventListener('error', (e) => keep(e, String(e.message)));
  window.addEventListener('unhandledrejection', (e) => keep(e, `unhandled rejection: ${e.reason && e.reason.message || e.reason}`));
}

// Sends the page's index.html with scripts run before its own, when the address asks for them
// (?before=N): the same in every engine, without a driver's help.
function injecting(folder, scripts, faults) {
  return (req, res, name) => {
    const fault = faults[name];
    if (fault && fault(req, res, path.join(folder, '.' + name)) !== false)
      return true;
    if (name !== '/index.html')
      return false;
    const n = Number(new URL(req.url, 'http://localhost').searchParams.get('before'));
    const file = path.join(folder, 'index.html');
    const extra = [watchErrors, ...(scripts[n] || [])].map((f) => `<script>(${f})();</script>`).join('');
    const html = Buffer.from(fs.readFileSync(file, 'utf8').replace('<head>', `<head>${extra}`));
    res.writeHead(200, headers(file, html.length));
    res.end(req.method === 'HEAD' ? undefined : html);
    return true;
  };
}

// The page served on a free port and a browser of the engine with its own profile; close()
// ends both. faults maps a path of the folder ('/tessarine.wasm') to fault(req, res, file),
// which answers the request its own way (or returns false to let it be served).
export async function start({ folder = PageDir, args = [], prefs = {}, faults = {} } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `tessarine-${Engine}-`));
  const scripts = [];
  const { server, url } = await serve(folder, 0, { intercept: injecting(folder, scripts, faults) });
  let browser;
  try {
    if (Engine === 'chromium') {
      browser = await puppeteer.launch({
        executablePath: Programs.chromium,
        headless: true,
        args: ['--headless=new', '--no-sandbox', '--disable-background-networking',
               '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`, ...args],
      });
    } else if (Engine === 'firefox') {
      browser = await puppeteer.launch({
        browser: 'firefox',
        executablePath: Programs.firefox,
        headless: true,
        userDataDir: profile,
        extraPrefsFirefox: prefs,
        args,
      });
    } else {
      browser = await webkit.launch();
    }
  } catch (e) {
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
    throw e;
  }
  return {
    browser,
    url,
    scripts,
    server,
    // The server goes, its open connections with it: the network is gone for the page.
    stopServing() {
      server.closeAllConnections();
      return new Promise((resolve) => server.close(() => resolve()));
    },
    async close() {
      await browser.close();
      if (server.listening)
        await new Promise((resolve) => server.close(resolve));
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens the page in a viewport of the given CSS size and pixel ratio, with the functions of
// before run in it ahead of the page's own script.
export async function open(session, { width = 1024, height = 768, ratio = 1, before, path: at = '', media } = {}) {
  const page = await session.browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: ratio });
  if (media)
    await page.emulateMediaFeatures(media);
  session.scripts.push(before ? [before].flat() : []);
  await page.goto(`${session.url}${at}${at.includes('?') ? '&' : '?'}before=${session.scripts.length - 1}`, Engine === 'webkit' ? undefined : { waitUntil: 'load' });
  return page;
}

// Clicks the middle of the element the selector names, with the mouse, as a user would.
export async function click(page, selector) {
  const [x, y] = await page.evaluate((sel) => {
    const r = document.querySelector(sel).getBoundingClientRect();
    return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
  }, selector);
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.up();
}

// The page's uncaught errors so far.
export const errors = (page) => page.evaluate(() => window.tessarineErrors.slice());
// Waits until the page's fn(arg) is true, or fails saying what.
export async function waitFor(page, fn, arg, what, ms = 15000) {
  const end = Date.now() + ms;
  for (;;) {
    if (await page.evaluate(fn, arg))
      return;
    if (Date.now() > end)
      throw new Error(`timed out waiting for ${what}`);
    await sleep(20);
  }
}

export const state = (page) => page.evaluate(() => window.tessarine.state());
export const inputs = (page) => page.evaluate(() => window.tessarine.inputs());

// Waits until check(state) holds, or fails saying what the state was. A page that is loading
// again has no state for a moment; that is waited through.
export async function until(page, check, what, ms = 15000) {
  const end = Date.now() + ms;
  let s;
  for (;;) {
    try {
      s = await state(page);
    } catch (e) {
      s = { unreadable: e.message };
    }
    if (!s.unreadable && check(s))
      return s;
    if (Date.now() > end)
      throw new Error(`timed out waiting for ${what}; the page's state: ${JSON.stringify(s)}`);
    await sleep(20);
  }
}

// Waits until the canvas shows at least n ticks.
export const presented = (page, n) =>
  until(page, (s) => s.status === 'running' && s.presentedTicks >= n, `${n} ticks shown`);

// The canvas as it stands: { ticks, width, height, rgba: Buffer }.
export async function snapshot(page) {
  const s = await page.evaluate(() => window.tessarine.snapshot());
  if (!s)
    throw new Error('the page has no picture to take');
  return unpack(s);
}

// The pixels of a snapshot as the page hands them over, as RGBA bytes.
export function unpack({ deflated, ...shot }) {
  return { ...shot, rgba: zlib.inflateSync(Buffer.from(deflated, 'base64')) };
}

// Decodes an 8-bit, non-interlaced PNG of colour type 2 (RGB) or 6 (RGBA) into RGB bytes.
export function decodePng(bytes) {
  if (bytes.readUInt32BE(0) !== 0x89504e47)
    throw new Error('not a PNG');
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colour, , , interlace] = body.subarray(8, 13);
      channels = { 2: 3, 6: 4 }[colour];
      if (depth !== 8 || !channels || interlace !== 0)
        throw new Error(`unsupported PNG: depth ${depth}, colour type ${colour}, interlace ${interlace}`);
    } else if (type === 'IDAT') {
      data.push(body);
    } else if (type === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 3);
  let prev = Buffer.alloc(stride), row = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let v = line[i];
      switch (filter) {
        case 0: break;
        case 1: v += a; break;
        case 2: v += b; break;
        case 3: v += (a + b) >> 1; break;
        case 4: {
          const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
          v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: throw new Error(`bad PNG filter ${filter} on row ${y}`);
      }
      row[i] = v & 0xff;
    }
    for (let x = 0; x < width; ++x)
      row.copy(out, (y * width + x) * 3, x * channels, x * channels + 3);
    [prev, row] = [row, prev];
  }
  return { width, height, rgb: out };
}

// The replay script that gives the desktop program the input the page received, at the same
// ticks, up to `ticks` ticks.
export function script(width, height, received, ticks) {
  const lines = [`screen ${width} ${height}`];
  let at = 0;
  for (const e of received) {
    if (e.tick > ticks)
      break;
    if (e.tick > at)
      lines.push(`tick ${e.tick - at}`);
    at = e.tick;
    if (e.kind === 'move')
      lines.push(`${e.shift & 8 ? 'drag' : 'move'} ${e.x} ${e.y}`);
    else if (e.kind === 'down')
      lines.push(`down ${e.x} ${e.y}`);
    else
      throw new Error(`no replay command for ${JSON.stringify(e)}`);
  }
  if (ticks > at)
    lines.push(`tick ${ticks - at}`);
  return lines;
}

// The desktop program's frame after the script's lines, as RGB bytes.
export function replayFrame(lines, args = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tessarine-replay-'));
  try {
    const png = path.join(dir, 'frame.png');
    execFileSync(Replay, args, { input: [...lines, `png ${png}`, ''].join('\n') });
    return decodePng(fs.readFileSync(png));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Where the canvas (RGBA) and a replayed frame (RGB) differ: null when they agree byte for byte.
export function difference(shot, frame) {
  if (shot.width !== frame.width || shot.height !== frame.height)
    return `sizes differ: ${shot.width}x${shot.height} in the browser, ${frame.width}x${frame.height} replayed`;
  let count = 0, first = null;
  for (let i = 0, j = 0; i < shot.rgba.length; i += 4, j += 3) {
    const same = shot.rgba[i] === frame.rgb[j] && shot.rgba[i + 1] === frame.rgb[j + 1] &&
                 shot.rgba[i + 2] === frame.rgb[j + 2] && shot.rgba[i + 3] === 255;
    if (!same) {
      ++count;
      if (!first) {
        const p = i / 4;
        first = `(${p % shot.width}, ${Math.floor(p / shot.width)}): browser ` +
                `${[...shot.rgba.subarray(i, i + 4)]}, replay ${[...frame.rgb.subarray(j, j + 3)]}`;
      }
    }
  }
  return count ? `${count} pixels differ, the first at ${first}` : null;
}

// A copy of the page's folder, changed by edit(folder), served by its own browser session.
export async function withFolder(edit, options, body) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tessarine-page-'));
  for (const name of fs.readdirSync(PageDir))
    fs.copyFileSync(path.join(PageDir, name), path.join(folder, name));
  edit(folder);
  const own = await start({ folder, ...options });
  try {
    await body(own, folder);
  } finally {
    await own.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// Changes the file name of folder by change(bytes).
export const edit = (folder, name, change) => {
  const file = path.join(folder, name);
  fs.writeFileSync(file, change(fs.readFileSync(file)));
};

// What the automated accessibility checker (axe-core) finds on the page as it stands: its
// violations, each as "rule (impact): the elements".
const AxeSource = path.join(here, 'node_modules/axe-core/axe.min.js');
export async function accessibility(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object')))
    await page.evaluate((source) => { (0, eval)(source); }, fs.readFileSync(AxeSource, 'utf8'));
  return page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }).then((r) =>
    r.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`)));
}

export const samePixels = (a, b) => a.width === b.width && a.height === b.height && a.rgba.equals(b.rgba);
