// Serves a folder (the built page) on 127.0.0.1 only, read-only: GET and HEAD of its files.
//
//   node web/serve.mjs [FOLDER] [PORT]      (defaults: build/web, 8080; port 0 picks a free one)
//
// Also imported by the browser tests, which serve the page on a free port.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  // Browsers compile a module while it downloads only when it comes with this type.
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

// The headers a file of the page is sent with.
export function headers(file, size) {
  return {
    'Content-Type': Types[path.extname(file).toLowerCase()] || 'application/octet-stream',
    'Content-Length': size,
    'Cache-Control': 'no-cache',
    // Cross-origin isolation: the page loads nothing from elsewhere anyway, and in return
    // the browser's clock (performance.now) is exact to microseconds, not 0.1 ms.
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
  };
}

// Starts serving folder; resolves to { server, url } once listening. intercept(req, res, name),
// when given, sees each request first (name is the file's path in the folder) and returns true
// when it has answered it: the tests use it to send a damaged or cut-off file.
export function serve(folder, port = 0, { intercept } = {}) {
  const root = path.resolve(folder);
  const server = http.createServer((req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (name.endsWith('/'))
      name += 'index.html';
    if (intercept && intercept(req, res, name))
      return;
    const file = path.resolve(root, '.' + name);
    // Nothing outside the folder, however the path is spelled.
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.stat(file, (err, stat) => {
      if (err || !stat.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('not found\n');
        return;
      }
      // A browser that has the file already (the service worker checking its copy) is told so
      // rather than sent it again.
      const tag = `"${stat.size}-${Math.floor(stat.mtimeMs)}"`;
      if (req.headers['if-none-match'] === tag) {
        res.writeHead(304, { ETag: tag, 'Cache-Control': 'no-cache' }).end();
        return;
      }
      res.writeHead(200, { ...headers(file, stat.size), ETag: tag });
      if (req.method === 'HEAD') {
        res.end();
        return;
      }
      fs.createReadStream(file).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      server.off('error', reject);
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2] || 'build/web';
  const port = Number(process.argv[3] ?? process.env.PORT ?? 8080);
  if (!fs.existsSync(path.join(folder, 'index.html'))) {
    console.error(`serve: ${folder}/index.html is missing; build the page with make web`);
    process.exit(1);
  }
  try {
    const { url } = await serve(folder, port);
    console.log(`Tessarine is served at ${url}  (open it in a browser; Ctrl+C stops the server)`);
  } catch (e) {
    console.error(`serve: cannot listen on 127.0.0.1:${port}: ${e.message}`);
    process.exit(1);
  }
}
