// A static file server for the built page, on 127.0.0.1 only:
//   node web/serve.mjs SITE_DIR [PORT]      (PORT 0 picks a free one)
// It serves the folder's files with their types (application/wasm for streaming
// compilation), "/" as index.html, and nothing else: nothing outside the folder, also
// not through a symlink inside it, and no dotfile or dot-folder (.git, .env). A bad
// port or a missing folder is one line and exit 2. The browser tests import startServer.
import { createServer } from 'node:http';
import { readFile, realpath, stat } from 'node:fs/promises';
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

// The port as written in decimal, 0 to 65535; null for anything else ('' and '0x50'
// would be a random port and port 80 to Number()).
export function parsePort(text) {
  if (typeof text !== 'string' || !/^[0-9]{1,5}$/.test(text)) return null;
  const port = Number(text);
  return port <= 65535 ? port : null;
}

const inside = (root, file) => file === root || file.startsWith(root + sep);

// Resolves with { server, url } once listening; `log` gets one line per request. Rejects
// when the site folder is not a folder.
export async function startServer(siteDir, port = 0, log = () => {}) {
  let root;
  try {
    root = await realpath(resolve(siteDir));
    if (!(await stat(root)).isDirectory()) throw new Error('not a folder');
  } catch {
    throw new Error(`no site folder at '${siteDir}'`);
  }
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
    if (request.method !== 'GET' && request.method !== 'HEAD') return reply(405, 'method not allowed\n');
    const file = normalize(join(root, path === '/' ? 'index.html' : path));
    if (!inside(root, file)) return reply(403, 'forbidden\n');
    // Dotfiles stay private: a checkout's .git, an editor's leftovers.
    if (file.slice(root.length).split(sep).some((part) => part.startsWith('.'))) return reply(404, 'not found\n');
    try {
      const real = await realpath(file);
      if (!inside(root, real)) return reply(403, 'forbidden\n');
      if (!(await stat(real)).isFile()) return reply(404, 'not found\n');
      const body = await readFile(real);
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
  const fail = (status, line) => {
    console.error(`serve.mjs: ${line}`);
    process.exit(status);
  };
  const [siteDir, portText = '8000'] = process.argv.slice(2);
  if (!siteDir) fail(2, 'usage: node web/serve.mjs SITE_DIR [PORT]');
  const port = parsePort(portText);
  if (port === null) fail(2, `bad port '${portText}': a number from 0 to 65535`);
  let listening;
  try {
    listening = await startServer(siteDir, port, (line) => console.log(line));
  } catch (error) {
    fail(error.code ? 1 : 2, error.code ? `cannot listen on 127.0.0.1:${port}: ${error.code}` : error.message);
  }
  console.log(`Serving ${resolve(siteDir)} at ${listening.url} (Ctrl+C stops)`);
}
