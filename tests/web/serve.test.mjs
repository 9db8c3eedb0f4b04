// The page's file server (web/serve.mjs) given what a site folder and its command line
// may hold: dotfiles, symlinks that lead out of the folder and ones that stay in it,
// ".." in the request, ports that Number() would read as something else, a folder
// that is not there. Each row: the request's status, or the command's exit status and
// its one line.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { startServer } from '../../web/serve.mjs';

const serveScript = fileURLToPath(new URL('../../web/serve.mjs', import.meta.url));
const scratch = mkdtempSync(join(tmpdir(), 'kfr-serve-'));
const site = join(scratch, 'site');
let server;
let base;

before(async () => {
  mkdirSync(join(site, 'sub', '.git'), { recursive: true });
  writeFileSync(join(site, 'index.html'), '<p>page</p>');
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
function get(path) {
  return new Promise((resolveStatus, reject) => {
    const url = new URL(base);
    const req = request({ host: url.hostname, port: url.port, path, method: 'GET' }, (response) => {
      let body = '';
      response.on('data', (chunk) => (body += chunk));
      response.on('end', () => resolveStatus({ status: response.statusCode, body }));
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
