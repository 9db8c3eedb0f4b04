// The page's file server (web/serve.mjs) given what a site folder and its command line
// may hold: dotfiles, symlinks that lead out of the folder and ones that stay in it,
// ".." in the request, ports that Number() would read as something else, a folder
// that is not there. Each row: the request's status, or the command's exit status and
// its one line. Then what it sends: each Accept-Encoding's encoding, decoded back to the
// file, and revalidation by ETag (304, no body) across encodings and a changed file.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { acceptedEncodings, startServer } from '../../web/serve.mjs';

const serveScript = fileURLToPath(new URL('../../web/serve.mjs', import.meta.url));
const scratch = mkdtempSync(join(tmpdir(), 'kfr-serve-'));
// Something like compiled code: repetitive enough to compress, 300 KB.
const bigWasm = Buffer.from(Array.from({ length: 300000 }, (_, i) => (i * 7) % 251 & (i % 3 ? 0xff : 0x0f)));
const site = join(scratch, 'site');
let server;
let base;

before(async () => {
  mkdirSync(join(site, 'sub', '.git'), { recursive: true });
  writeFileSync(join(site, 'index.html'), '<p>page</p>');
  writeFileSync(join(site, 'big.wasm'), bigWasm);
  writeFileSync(join(site, 'picture.png'), Buffer.from([0x89, 0x50, 0x4e, 0x47, 1, 2, 3, 4]));
  writeFileSync(join(site, 'sub', 'page.js'), 'ok');
  writeFileSync(join(site, '.env'), 'SECRET=1');
  writeFileSync(join(site, 'sub', '.git', 'config'), '[core]');
  writeFileSync(join(scratch, 'outside.txt'), 'outside');
  symlinkSync(join(scratch, 'outside.txt'), join(site, 'out-file'));
  symlinkSync(scratch, join(site, 'out-dir'));
  symlinkSync('sub/page.js', join(site, 'in-file'));
  ({ server, url: base } = await startServer(site, 0));
});

after(() => {
  server?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// A raw request, so that the path reaches the server as written ("..", "%2e").
function get(path, headers = {}, method = 'GET') {
  return new Promise((resolveStatus, reject) => {
    const url = new URL(base);
    const req = request({ host: url.hostname, port: url.port, path, method, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => {
        const bytes = Buffer.concat(chunks);
        resolveStatus({ status: response.statusCode, body: bytes.toString('latin1'), bytes, headers: response.headers });
      });
    });
    req.on('error', reject);
    req.end();
  });
}

const requests = [
  ['/', 200, '<p>page</p>'],
  ['/sub/page.js', 200, 'ok'],
  ['/in-file', 200, 'ok'],
  ['/.env', 404],
  ['/sub/.git/config', 404],
  ['/%2eenv', 404],
  ['/out-file', 403],
  ['/out-dir/outside.txt', 403],
  ['/../outside.txt', 404],  // the URL's own rules take the .. away,
  ['/%2e%2e/outside.txt', 404],
];

for (const [path, status, body] of requests) {
  test(`GET ${path} is ${status}`, async () => {
    const reply = await get(path);
    assert.equal(reply.status, status);
    if (body !== undefined) assert.equal(reply.body, body);
    assert.ok(!reply.body.includes('outside') && !reply.body.includes('SECRET'), reply.body);
  });
}

const commands = [
  ['an empty port', [site, ''], 2, "serve.mjs: bad port '': a number from 0 to 65535"],
  ['a hexadecimal port', [site, '0x50'], 2, "serve.mjs: bad port '0x50': a number from 0 to 65535"],
  ['a port past 65535', [site, '65536'], 2, "serve.mjs: bad port '65536': a number from 0 to 65535"],
  ['a missing site folder', [join(scratch, 'missing'), '0'], 2, `serve.mjs: no site folder at '${join(scratch, 'missing')}'`],
  ['a file for the site folder', [join(scratch, 'outside.txt'), '0'], 2,
   `serve.mjs: no site folder at '${join(scratch, 'outside.txt')}'`],
];

for (const [what, args, status, line] of commands) {
  test(`the command refuses ${what} with one line`, () => {
    const run = spawnSync(process.execPath, [serveScript, ...args], { encoding: 'utf8', timeout: 10000 });
    assert.equal(run.status, status, run.stderr);
    assert.equal(run.stderr, `${line}\n`);
    assert.equal(run.stdout, '');
  });
}

test('Accept-Encoding is read with its q-values, brotli first among equals', () => {
  const rows = [
    ['gzip, deflate, br', ['br', 'gzip']],
    ['gzip', ['gzip']],
    ['br;q=0.5, gzip', ['gzip', 'br']],
    ['gzip;q=0, br;q=0', []],
    ['*', ['br', 'gzip']],
    ['*;q=0.2, br;q=0', ['gzip']],
    ['identity', []],
    ['', []],
  ];
  for (const [header, expected] of rows) assert.deepEqual(acceptedEncodings(header), expected, header);
});

const decoders = { br: brotliDecompressSync, gzip: gunzipSync };
const encodings = [
  ['/big.wasm', 'gzip, deflate, br', 'br', bigWasm],
  ['/big.wasm', 'gzip', 'gzip', bigWasm],
  ['/big.wasm', undefined, undefined, bigWasm],
  ['/', 'br', undefined, Buffer.from('<p>page</p>')],  // brotli would make it larger
  ['/picture.png', 'gzip, br', undefined, null],  // compressed already
];

for (const [path, accept, expected, original] of encodings) {
  test(`GET ${path} with Accept-Encoding ${accept ?? '(none)'} is ${expected ?? 'as it is'}`, async () => {
    const reply = await get(path, accept ? { 'Accept-Encoding': accept } : {});
    assert.equal(reply.status, 200);
    assert.equal(reply.headers['content-encoding'], expected);
    assert.equal(Number(reply.headers['content-length']), reply.bytes.length);
    if (original) {
      assert.equal(reply.headers.vary, 'Accept-Encoding');
      const decoded = expected ? decoders[expected](reply.bytes) : reply.bytes;
      assert.ok(decoded.equals(original), 'the body decodes to the file');
      if (expected) assert.ok(reply.bytes.length < original.length / 2, `${reply.bytes.length} bytes for ${original.length}`);
    }
  });
}

test('a revalidation with the ETag is 304 without a body; another encoding or a changed file is not', async () => {
  const first = await get('/big.wasm', { 'Accept-Encoding': 'gzip' });
  const tag = first.headers.etag;
  assert.match(tag, /^"[A-Za-z0-9_-]+-gzip"$/);
  const again = await get('/big.wasm', { 'Accept-Encoding': 'gzip', 'If-None-Match': tag });
  assert.deepEqual([again.status, again.bytes.length, again.headers.etag], [304, 0, tag]);
  const weak = await get('/big.wasm', { 'Accept-Encoding': 'gzip', 'If-None-Match': `"other", W/${tag}` });
  assert.equal(weak.status, 304);
  const head = await get('/big.wasm', { 'Accept-Encoding': 'gzip', 'If-None-Match': tag }, 'HEAD');
  assert.equal(head.status, 304);
  // The gzip body's tag does not stand for the brotli one, nor the plain file's.
  const brotli = await get('/big.wasm', { 'Accept-Encoding': 'br', 'If-None-Match': tag });
  assert.equal(brotli.status, 200);
  assert.notEqual(brotli.headers.etag, tag);
  const plain = await get('/big.wasm', { 'If-None-Match': tag });
  assert.equal(plain.status, 200);
  // A new build of the file is sent again.
  const page = await get('/');
  writeFileSync(join(site, 'index.html'), '<p>page, rebuilt</p>');
  const changed = await get('/', { 'If-None-Match': page.headers.etag });
  assert.deepEqual([changed.status, changed.body], [200, '<p>page, rebuilt</p>']);
  writeFileSync(join(site, 'index.html'), '<p>page</p>');
});
