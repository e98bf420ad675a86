// The page's offline worker (service-worker.js beside index.html): it keeps the page's files, so
// that after one visit the intro plays with no network. The build names the worker's cache by
// the files' content (web/service_worker.mjs writes it in below): a new build of the page is a
// new worker, which the browser finds at the next visit; it fetches the new files into a cache of
// its own, takes over and deletes the old cache, and the next load shows the new page.
//
// A new worker takes over when the page asks it to (web/page.js), which it does once it has all
// its files: taking over by itself, it could hand a page still loading the old build's intro.js
// the new build's intro.wasm. Where no page asks, the browser lets it take over once the last
// page of the old one has gone.
'use strict';

var files = [/* @FILES@ */];
// One cache for each build of the page at this address: another copy of the intro elsewhere on
// the same site keeps its own.
var cachePrefix = 'intro ' + self.registration.scope + ' ';
var cacheName = cachePrefix + '@BUILD@';

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(cacheName).then(function (cache) {
    // Checked with the server, so that a file the browser's HTTP cache still holds from the
    // build before is not taken for this build's.
    return cache.addAll(files.map(function (file) { return new Request(file, {cache: 'no-cache'}); }));
  }));
});

self.addEventListener('message', function (event) {
  if (event.data === 'take over') self.skipWaiting();
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.startsWith(cachePrefix) && name !== cacheName;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

// The page's files from the cache, whatever follows the address (?pace=vga); anything else, and
// a file the cache has lost, from the network as without the worker.
self.addEventListener('fetch', function (event) {
  var request = event.request, scope = new URL(self.registration.scope);
  var url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== scope.origin ||
      !url.pathname.startsWith(scope.pathname)) {
    return;
  }
  var file = url.pathname.slice(scope.pathname.length) || 'index.html';
  if (files.indexOf(file) < 0) return;
  event.respondWith(caches.open(cacheName).then(function (cache) {
    return cache.match(file);
  }).then(function (response) {
    return response || fetch(request);
  }));
});
