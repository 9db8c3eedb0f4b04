// A static file server for the built page, on 127.0.0.1 only:
//   node web/serve.mjs SITE_DIR [PORT]      (PORT 0 picks a free one)
// It serves the folder's files with their types (application/wasm for streaming
// compilation), "/" as index.html, and nothing else: nothing outside the folder, also
// not through a symlink inside it, and no dotfile or dot-folder (.git, .env). A bad
// port or a missing folder is one line and exit 2. The browser tests import startServer.
//
// Text and wasm go compressed where the browser accepts it: brotli, else gzip (node's
// zlib; the wasm is about a quarter of its size in either). Every answer has an ETag, one
// for each encoding of a file's contents, and a request whose If-None-Match names it is
// answered 304 with no body, so that a revalidation (the page and its service worker
// revalidate every file: Cache-Control: no-cache) costs a few bytes.
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { readFile, realpath, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants as zlib, gzipSync } from 'node:zlib';

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.gif': 'image/gif',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};

// The types worth compressing: text and wasm (PNG and GIF are compressed already).
const Compressible = new Set(['.html', '.js', '.mjs', '.css', '.wasm', '.json', '.webmanifest']);

// The encodings the request's Accept-Encoding allows, best first: br, gzip, then the
// file as it is ("identity", unless it is refused with q=0 and something else is allowed).
export function acceptedEncodings(header) {
  const quality = new Map();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    if (!name) continue;
    const q = params.map((param) => /^\s*q=([0-9.]+)\s*$/.exec(param)).find(Boolean);
    quality.set(name, q ? Number(q[1]) : 1);
  }
  const allowed = (name) => (quality.has(name) ? quality.get(name) > 0 : quality.has('*') && quality.get('*') > 0);
  const q = (name) => (quality.has(name) ? quality.get(name) : quality.get('*'));
  return ['br', 'gzip'].filter(allowed).sort((a, b) => q(b) - q(a));
}

// The file's contents in an encoding, made once for each version of the file; as it is
// when the encoding would not make it smaller (a few bytes of HTML).
const encodedCache = new Map();
function encoded(file, info, body, encoding) {
  const key = `${file}\0${info.mtimeMs}\0${info.size}\0${encoding}`;
  let entry = encodedCache.get(key);
  if (!entry) {
    const bytes = encoding === 'br'
      ? brotliCompressSync(body, { params: { [zlib.BROTLI_PARAM_QUALITY]: 9, [zlib.BROTLI_PARAM_SIZE_HINT]: body.length } })
      : encoding === 'gzip' ? gzipSync(body, { level: 9 }) : body;
    if (bytes.length >= body.length && encoding !== 'identity') return encoded(file, info, body, 'identity');
    const hash = createHash('sha256').update(body).digest('base64url').slice(0, 22);
    entry = { bytes, encoding, etag: `"${hash}${encoding === 'identity' ? '' : '-' + encoding}"` };
    for (const old of encodedCache.keys()) if (old.startsWith(`${file}\0`) && old.endsWith(`\0${encoding}`)) encodedCache.delete(old);
    encodedCache.set(key, entry);
  }
  return entry;
}

// If-None-Match names this ETag (weakly compared), or any.
function matches(header, etag) {
  if (!header) return false;
  const bare = (tag) => tag.trim().replace(/^W\//, '');
  return header.split(',').some((tag) => tag.trim() === '*' || bare(tag) === bare(etag));
}

// The port as written in decimal, 0 to 65535; null for anything else ('' and '0x50'
// would be a random port and port 80 to Number()).
export function parsePort(text) {
  if (typeof text !== 'string' || !/^[0-9]{1,5}$/.test(text)) return null;
  const port = Number(text);
  return port <= 65535 ? port : null;
}

const inside = (root, file) => file === root || file.startsWith(root + sep);

// Resolves with { server, url } once listening; `log` gets one line per request (its
// status, method, address and encoding, if any). Rejects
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
    const reply = (status, body, type = 'text/plain; charset=utf-8', headers = {}) => {
      response.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-cache', ...headers });
      response.end(request.method === 'HEAD' ? undefined : body);
      log(`${status} ${request.method} ${request.url}${headers['Content-Encoding'] ? ' ' + headers['Content-Encoding'] : ''}`);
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
    let real = '';
    let info = null;
    let body = null;
    try {
      real = await realpath(file);
      if (!inside(root, real)) return reply(403, 'forbidden\n');
      info = await stat(real);
      if (!info.isFile()) return reply(404, 'not found\n');
      body = await readFile(real);
    } catch {
      return reply(404, 'not found\n');
    }
    const extension = extname(file);
    const compressible = Compressible.has(extension);
    const accepted = (compressible && acceptedEncodings(request.headers['accept-encoding'])[0]) || 'identity';
    const { bytes, etag, encoding } = encoded(real, info, body, accepted);
    const headers = { ETag: etag };
    if (compressible) headers.Vary = 'Accept-Encoding';
    if (encoding !== 'identity') headers['Content-Encoding'] = encoding;
    const type = Types[extension] || 'application/octet-stream';
    if (matches(request.headers['if-none-match'], etag)) return reply(304, undefined, type, headers);
    headers['Content-Length'] = bytes.length;
    return reply(200, bytes, type, headers);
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
