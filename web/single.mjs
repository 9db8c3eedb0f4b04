// Makes the page in one file (kaleidrome.html): the served index.html with its style
// sheet, its scripts and the PC (kaleidrome.js) inline and the compiled code
// (kaleidrome.wasm) as base64, which the page compiles itself, so that it runs opened
// straight from disk, where a browser lets a page fetch nothing.
//   node web/single.mjs SITE_DIR OUTPUT
// The site's links that only a server gives meaning to (the web app manifest, the icon)
// are left out.
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [site, output] = process.argv.slice(2);
if (!site || !output) {
  console.error('usage: node web/single.mjs SITE_DIR OUTPUT');
  process.exit(2);
}

const read = (name) => readFileSync(join(site, name), 'utf8');
// A script's text inside <script>: "</script" would end the element.
const inlineScript = (text) => `<script>\n${text.replace(/<\/(script)/gi, '<\\/$1')}\n</script>`;

let page = read('index.html');
const replace = (pattern, text) => {
  if (!pattern.test(page)) throw new Error(`index.html has no ${pattern}`);
  page = page.replace(pattern, () => text);
};
replace(/<link rel="stylesheet" href="page.css">/, `<style>\n${read('page.css')}</style>`);
replace(/<link rel="manifest"[^>]*>\n/, '');
replace(/<link rel="icon"[^>]*>\n/, '<link rel="icon" href="data:,">\n');
replace(/<link rel="apple-touch-icon"[^>]*>\n/, '');
for (const script of ['monitor.js', 'input.js']) replace(new RegExp(`<script src="${script}"></script>`), inlineScript(read(script)));
const wasm = readFileSync(join(site, 'kaleidrome.wasm')).toString('base64');
replace(/<script src="page.js"><\/script>/,
  `<script>window.KaleidromeWasm = "${wasm}";</script>\n${inlineScript(read('kaleidrome.js'))}\n${inlineScript(read('page.js'))}`);
replace(/<!-- page.js loads the PC[^>]*-->\n/, '');

const temporary = `${output}.tmp`;
writeFileSync(temporary, page);
renameSync(temporary, output);
