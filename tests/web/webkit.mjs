// WebKitGTK for the browser tests: Debian's MiniBrowser in its own Xvfb, driven over plain
// WebDriver (HTTP to WebKitWebDriver). It offers the part of puppeteer's page that the tests
// use and WebDriver can do: open, evaluate, the window's size, pointer and key actions, close.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';

export const Driver = process.env.WEBKIT_WEBDRIVER || '/usr/bin/WebKitWebDriver';
export const MiniBrowser = process.env.WEBKIT_MINIBROWSER ||
  ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0/MiniBrowser',
   '/usr/libexec/webkit2gtk-4.1/MiniBrowser'].find((f) => fs.existsSync(f)) ||
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

const freePort = () => new Promise((resolve, reject) => {
  const s = net.createServer();
  s.once('error', reject);
  s.listen(0, '127.0.0.1', () => {
    const { port } = s.address();
    s.close(() => resolve(port));
  });
});

// Starts Xvfb on a display it picks itself (-displayfd) and resolves to { display, process }.
// -noreset: a server that resets whenever its last client leaves (one browser window closing
// before the next opens) refuses the connections that arrive during the reset.
function startXvfb() {
  return new Promise((resolve, reject) => {
    const x = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1200x24', '-nolisten', 'tcp',
      '-noreset'],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let out = '', err = '';
    x.stderr.on('data', (d) => { err += d; });
    x.stdio[3].on('data', (d) => {
      out += d;
      if (out.includes('\n'))
        resolve({ display: `:${out.trim()}`, process: x });
    });
    x.once('error', reject);
    x.once('exit', (code) => reject(new Error(`Xvfb ended (${code}) before giving a display: ${err.trim()}`)));
  });
}

async function waitForDriver(base, ms) {
  const end = Date.now() + ms;
  for (;;) {
    try {
      const r = await fetch(`${base}/status`);
      if (r.ok)
        return;
    } catch { /* not listening yet */ }
    if (Date.now() > end)
      throw new Error(`WebKitWebDriver did not answer on ${base} within ${ms} ms`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// A WebDriver session; call() sends one command and returns its value or throws its error.
class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  async call(method, path, body) {
    const r = await fetch(`${this.base}/session/${this.id}${path}`, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await r.json();
    if (!r.ok)
      throw new Error(`WebDriver ${method} ${path}: ${json.value?.error}: ${json.value?.message}`);
    return json.value;
  }
}

// Key names as puppeteer spells them, to WebDriver's key values.
const Keys = { Escape: '\uE00C', Enter: '\uE007', Tab: '\uE004', Space: ' ', Shift: '\uE008',
               Control: '\uE009', Alt: '\uE00A', ArrowLeft: '\uE012', Backspace: '\uE003' };
const key = (name) => Keys[name] ?? name;

// The page object: one WebDriver session is one window, and so one page.
class Page {
  constructor(session) {
    this.session = session;
    this.buttons = 0;
    this.at = { x: 0, y: 0 };
    const act = (actions) => session.call('POST', '/actions', { actions });
    const pointer = (steps) => act([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: steps }]);
    const keys = (steps) => act([{ type: 'key', id: 'keyboard', actions: steps }]);
    this.mouse = {
      move: async (x, y, { steps = 1 } = {}) => {
        const from = this.at;
        const list = [];
        for (let i = 1; i <= steps; ++i)
          list.push({ type: 'pointerMove', origin: 'viewport', duration: 0,
                      x: Math.round(from.x + ((x - from.x) * i) / steps), y: Math.round(from.y + ((y - from.y) * i) / steps) });
        this.at = { x, y };
        await pointer(list);
      },
      down: async ({ button = 'left' } = {}) =>
        pointer([{ type: 'pointerDown', button: { left: 0, middle: 1, right: 2 }[button] }]),
      up: async ({ button = 'left' } = {}) =>
        pointer([{ type: 'pointerUp', button: { left: 0, middle: 1, right: 2 }[button] }]),
    };
    this.keyboard = {
      down: (name) => keys([{ type: 'keyDown', value: key(name) }]),
      up: (name) => keys([{ type: 'keyUp', value: key(name) }]),
      press: (name) => keys([{ type: 'keyDown', value: key(name) }, { type: 'keyUp', value: key(name) }]),
    };
  }

  goto(url) { return this.session.call('POST', '/url', { url }); }
  reload() { return this.session.call('POST', '/refresh', {}); }
  title() { return this.session.call('GET', '/title'); }

  // Runs fn(...args) in the page and resolves to its (awaited) result.
  evaluate(fn, ...args) {
    const script = `return (${fn.toString()}).apply(null, arguments);`;
    return this.session.call('POST', '/execute/sync', { script, args });
  }

  // The viewport's CSS size: the window is resized until its inner size is the one asked.
  // WebKitGTK over WebDriver has no pixel ratio to emulate: only ratio 1.
  async setViewport({ width, height, deviceScaleFactor = 1 }) {
    if (deviceScaleFactor !== 1)
      throw new Error('WebKitGTK over WebDriver cannot emulate a pixel ratio');
    let outer = { width, height };
    for (let i = 0; i < 4; ++i) {
      await this.session.call('POST', '/window/rect', outer);
      const inner = await this.evaluate(() => [innerWidth, innerHeight]);
      if (inner[0] === width && inner[1] === height)
        return;
      outer = { width: outer.width + width - inner[0], height: outer.height + height - inner[1] };
    }
    const inner = await this.evaluate(() => [innerWidth, innerHeight]);
    throw new Error(`the window would not give a ${width}x${height} viewport (it gives ${inner})`);
  }
}

// Starts Xvfb, WebKitWebDriver and one MiniBrowser window per page opened.
export async function launch() {
  const x = await startXvfb();
  const port = await freePort();
  const driver = spawn(Driver, [`--port=${port}`, '--host=127.0.0.1'], {
    env: { ...process.env, DISPLAY: x.display },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let driverLog = '';
  driver.stderr.on('data', (d) => { driverLog = (driverLog + d).slice(-4000); });
  const base = `http://127.0.0.1:${port}`;
  const sessions = new Set();
  const stop = () => {
    driver.kill();
    x.process.kill();
  };
  try {
    await waitForDriver(base, 30000);
  } catch (e) {
    stop();
    throw new Error(`${e.message}; its output: ${driverLog}`);
  }
  return {
    // The driver starts the browser: its processes are the driver's descendants.
    driverPid: driver.pid,
    async newPage() {
      // WebKitWebDriver holds one session at a time: a page left open by a failed test goes.
      for (const s of [...sessions]) {
        sessions.delete(s);
        await fetch(`${base}/session/${s.id}`, { method: 'DELETE' }).catch(() => {});
      }
      const r = await fetch(`${base}/session`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': {
          binary: MiniBrowser, args: ['--automation'] } } } }),
      });
      const json = await r.json();
      if (!r.ok)
        throw new Error(`WebKitWebDriver opened no session: ${JSON.stringify(json.value)}; ${driverLog}`);
      const session = new Session(base, json.value.sessionId);
      sessions.add(session);
      const page = new Page(session);
      page.close = async () => {
        sessions.delete(session);
        await fetch(`${base}/session/${session.id}`, { method: 'DELETE' }).catch(() => {});
      };
      return page;
    },
    async close() {
      for (const s of [...sessions])
        await fetch(`${base}/session/${s.id}`, { method: 'DELETE' }).catch(() => {});
      stop();
    },
  };
}
