// A static file server for the built page, on 127.0.0.1 only:
//   node web/serve.mjs SITE_DIR [PORT]      (PORT 0 picks a free one)
// It serves the folder's files with their types (application/wasm for streaming
// compilation), "/" as index.html, and nothing outside the folder. The browser tests
// import startServer.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.json': 'application/json',
};

// Resolves with { server, url } once listening; `log` gets one line per request.
export function startServer(siteDir, port = 0, log = () => {}) {
  const root = resolve(siteDir);
  const server = createServer(async (request, response) => {
    const reply = (status, body, type = 'text/plain; charset=utf-8') => {
      response.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-cache' });
      response.end(body);
      log(`${status} ${request.method} ${request.url}`);
    };
    let path = '';
    try {
      path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch {
      return reply(400, 'bad request\n');
    }
    const file = normalize(join(root, path === '/' ? 'index.html' : path));
    if (request.method !== 'GET' && request.method !== 'HEAD') return reply(405, 'method not allowed\n');
    if (file !== root && !file.startsWith(root + sep)) return reply(403, 'forbidden\n');
    try {
      if (!(await stat(file)).isFile()) return reply(404, 'not found\n');
      const body = await readFile(file);
      return reply(200, request.method === 'HEAD' ? undefined : body, Types[extname(file)] || 'application/octet-stream');
    } catch {
      return reply(404, 'not found\n');
    }
  });
  return new Promise((resolveListening, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const { port: actual } = server.address();
      resolveListening({ server, url: `http://127.0.0.1:${actual}/` });
    });
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [siteDir, port = '8000'] = process.argv.slice(2);
  if (!siteDir) {
    console.error('usage: node web/serve.mjs SITE_DIR [PORT]');
    process.exit(2);
  }
  const { url } = await startServer(siteDir, Number(port), (line) => console.log(line));
  console.log(`Serving ${resolve(siteDir)} at ${url} (Ctrl+C stops)`);
}
