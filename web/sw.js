// The site's service worker: the page works offline once it has been loaded.
//
// Every file of the site is fetched from the network when it can be (the server answers
// a revalidation with 304, so this costs little) and kept; when the network is not
// there, the kept copy is given. The page itself is kept once, whatever its query (the
// options and share links), so any address of the page opens offline. The files are
// kept at install, so a visit that never got past the first picture still has them all.
'use strict';

const Cache = 'kaleidrome-site';
const SiteFiles = [
  './', 'page.css', 'monitor.js', 'input.js', 'page.js', 'kaleidrome.js', 'kaleidrome.wasm',
  'site.webmanifest', 'icon-192.png', 'icon-512.png',
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(Cache).then((cache) => cache.addAll(SiteFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

// The key a request is kept under: the page for any navigation, else the file.
function keyOf(request) {
  const url = new URL(request.url);
  if (request.mode === 'navigate' || url.pathname.endsWith('/index.html')) return new URL('./', self.registration.scope).href;
  url.search = '';
  return url.href;
}

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  const key = keyOf(request);
  event.respondWith(
    fetch(request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          event.waitUntil(caches.open(Cache).then((cache) => cache.put(key, copy)));
        }
        return response;
      })
      .catch(() => caches.open(Cache).then((cache) => cache.match(key)).then((kept) => kept || Response.error())),
  );
});
