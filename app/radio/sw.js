// The standalone radio's worker: the shell of one build, network first.
const VERSION = '@SHELL@';
const SHELL = 'quran-radio-shell-' + VERSION;
const ASSETS = ['./', 'index.html', 'app.' + VERSION + '.js', 'app.' + VERSION + '.css', 'manifest.webmanifest',
  'icon-192.png', 'icon-512.png', 'icon-maskable-512.png', 'apple-touch-icon.png', 'data/library.json', 'tv-poster.png'];
const WAIT_MS = 4000;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(SHELL);
    await cache.addAll(ASSETS.map((p) => new Request(p, { cache: 'reload' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('quran-radio-shell-') && name !== SHELL) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET') return;
  const url = new URL(req.url);
  if (url.origin !== self.location.origin) return;
  if (url.pathname.endsWith('.php') || url.pathname.endsWith('.json')) return;
  if (req.mode === 'navigate') event.respondWith(networkFirst(req, './'));
  else event.respondWith(networkFirst(req, null));
});

async function stored(req, fallback) {
  const cache = await caches.open(SHELL);
  return (await cache.match(req, { ignoreSearch: true })) || (fallback ? cache.match(fallback) : undefined);
}

// The network answer wins unless it takes longer than WAIT_MS and a copy is
// stored; a late answer still refreshes the store.
function networkFirst(req, fallback) {
  const net = fetch(req.url, { cache: 'no-store', credentials: 'same-origin' }).then(async (res) => {
    if (res.ok) {
      const copy = res.clone();
      caches.open(SHELL).then((c) => c.put(req, copy)).catch(() => {});
    }
    return res;
  });
  return new Promise((resolve) => {
    let done = false;
    const finish = (r) => { if (!done && r) { done = true; resolve(r); } };
    const timer = setTimeout(async () => finish(await stored(req, fallback).catch(() => undefined)), WAIT_MS);
    net.then((res) => { clearTimeout(timer); finish(res); }, async () => {
      clearTimeout(timer);
      let r = await stored(req, fallback).catch(() => undefined);
      if (!r) r = await fetch(req).catch(() => undefined);
      finish(r || new Response('', { status: 504 }));
    });
  });
}
