// What the browser tests share: the page served on a free port, Debian's headless Chromium
// driven by puppeteer-core, the page's read-only hook, and tessarine-replay's frames to compare
// with.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

import { serve } from '../../web/serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const PageDir = process.env.TESSARINE_WEB_PAGE || path.resolve(here, '../../build/web');
export const Replay = process.env.TESSARINE_REPLAY ||
  path.resolve(here, '../../build/release/tools/tessarine-replay');
export const Chromium = process.env.CHROMIUM || '/usr/bin/chromium';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

for (const [what, file] of [['the page', path.join(PageDir, 'tessarine.wasm')],
                            ['tessarine-replay', Replay], ['Chromium', Chromium]]) {
  if (!fs.existsSync(file))
    throw new Error(`${what} is missing (${file}); make test builds it (make web for the page)`);
}

// A browser with its own profile, and the page served on a free port; close() ends both.
export async function start({ folder = PageDir, args = [] } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tessarine-chromium-'));
  const { server, url } = await serve(folder, 0);
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: Chromium,
      headless: true,
      args: ['--headless=new', '--no-sandbox', '--disable-background-networking',
             '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`, ...args],
    });
  } catch (e) {
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
    throw e;
  }
  return {
    browser,
    url,
    async close() {
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens the page in a viewport of the given CSS size and pixel ratio. Every request it makes and
// every error it reports is kept on the page object.
export async function open(session, { width = 1024, height = 768, ratio = 1, before } = {}) {
  const page = await session.browser.newPage();
  page.requests = [];
  page.errors = [];
  page.on('request', (r) => page.requests.push(r.url()));
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.setViewport({ width, height, deviceScaleFactor: ratio });
  if (before)
    await page.evaluateOnNewDocument(before);
  await page.goto(session.url, { waitUntil: 'load' });
  return page;
}

export const state = (page) => page.evaluate(() => window.tessarine.state());
export const inputs = (page) => page.evaluate(() => window.tessarine.inputs());

// Waits until check(state) holds, or fails saying what the state was.
export async function until(page, check, what, ms = 15000) {
  const end = Date.now() + ms;
  let s;
  for (;;) {
    s = await state(page);
    if (check(s))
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
export function replayFrame(lines) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tessarine-replay-'));
  try {
    const png = path.join(dir, 'frame.png');
    execFileSync(Replay, [], { input: [...lines, `png ${png}`, ''].join('\n') });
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

export const samePixels = (a, b) => a.width === b.width && a.height === b.height && a.rgba.equals(b.rgba);
