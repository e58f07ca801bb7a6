// Service worker: keeps this build's shell and the large, stable data files
// (Quran text, recordings, fonts) so the app starts and plays offline.
// The packer writes the shell id, the build folder's name and the module
// list into this file.
const VERSION = '@SHELL@';
const BUILD_DIR = '@BUILD@';
const SHELL = 'farsel-shell-' + VERSION;
const DATA = 'farsel-data-v2';
const NET_WAIT = 5000;

// The install list: every module, written by the build from the modules
// themselves (every entry must exist, since one missing file fails the
// installation).
const MODULES = [/* @MODULES@ */];
const ASSETS = [
  './', 'index.html', 'app.css', 'manifest.webmanifest', 'icon.svg', 'pwa-192x192.png',
  BUILD_DIR + '/i18n/ar.json', BUILD_DIR + '/i18n/en.json',
  'fonts/amiri-arabic-400-normal.woff2',
  ...MODULES.map((m) => BUILD_DIR + '/src/' + m),
];

// The interface face in Arabic and Latin and the Quran face. They go into
// the data cache, which outlives builds, at install: a page first opened
// online then keeps its look offline, before it ever drew a text in each
// weight. The faces of the other scripts are kept as the page first uses
// them (it preloads those of its language at start).
const FONTS = [
  'fonts/amiri-arabic-400-normal.woff2',
  'fonts/amiri-latin-400-normal.woff2',
  ...[400, 500, 600, 700].flatMap((w) => ['arabic', 'latin'].map((s) => `fonts/readex-pro-${s}-${w}-normal.woff2`)),
];

self.addEventListener('install', (e) => {
  e.waitUntil(
    Promise.all([
      caches.open(SHELL).then((c) => c.addAll(ASSETS.map((p) => new Request(p, { cache: 'reload' })))),
      seedFonts(),
    ]).then(() => self.skipWaiting()),
  );
});

// Never fails: a font missing here is fetched on first use instead.
async function seedFonts() {
  try {
    const cache = await caches.open(DATA);
    await Promise.all(FONTS.map(async (f) => {
      const key = new URL(f, self.location).href;
      if (await cache.match(key)) return;
      const res = await fetch(new Request(key, { cache: 'reload' }));
      if (res.status === 200) await cache.put(key, res);
    }).map((p) => p.catch(() => {})));
  } catch { /* no data cache: fonts load on use */ }
}

self.addEventListener('activate', (e) => {
  e.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names
        .filter((n) => n.startsWith('farsel-') && n !== SHELL && n !== DATA)
        .map((n) => caches.delete(n))))
      // The browser fetches a page while this worker wakes up, instead of
      // after it.
      .then(() => self.registration?.navigationPreload?.enable().catch(() => {}))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener('fetch', (e) => {
  const answer = route(e.request, (p) => e.waitUntil(p), e.preloadResponse);
  if (answer) e.respondWith(answer);
});

// Returns the promised response for requests this worker answers, or null to
// leave the request to the browser.
function route(req, keepAlive, preload) {
  if (req.method !== 'GET') return null;
  const url = new URL(req.url);
  if (url.origin !== self.location.origin) return null;
  const path = url.pathname;
  if (path.endsWith('.php') || path.endsWith('.zip')) return null;
  // The radio in the Radio tab runs under this worker (the tab removes the
  // radio's own): its page and files are kept as they are fetched, so the
  // tab opens it offline with its saved recitations.
  if (path.includes('/radio/')) {
    if (path.endsWith('.mp3')) return null;
    return req.mode === 'navigate' ? radioPage(req) : networkFirst(req, keepAlive);
  }
  if (req.mode === 'navigate') return navigate(req, preload);
  // The per-surah translations too: a surah read once stays readable offline.
  if (path.includes('/audio/') || path.includes('/fonts/') || path.endsWith('quran.json') || path.includes('/meanings/')) {
    return cacheFirst(req, DATA);
  }
  // The offline city index and the reader's recitation catalogue are not
  // installed with the shell (they are read on first use only), but once
  // read they stay for this build, network or not.
  if (path.endsWith('/world-cities.txt') || path.endsWith('/recitations.json')) return cacheFirst(req, SHELL);
  return networkFirst(req, keepAlive);
}

// The page is always taken from the network so it can see a newer build
// (the browser's preload of it when there is one); offline any address in
// scope opens the cached page.
async function navigate(req, preload) {
  try {
    const early = preload && (await preload.catch(() => undefined));
    if (early) return early;
    return await fetch(req, { cache: 'no-store' });
  } catch (err) {
    const hit = (await caches.match('index.html', { ignoreSearch: true }).catch(() => null))
      || (await caches.match('./').catch(() => null));
    if (hit) return hit;
    throw err;
  }
}

// The radio's page from the network, kept for offline use; offline the kept
// copy, else an empty error page the tab can see is not the radio (never
// the browser's own error page, which the tab cannot read).
async function radioPage(req) {
  const key = new URL('radio/', self.location).href;
  try {
    const res = await fetch(req, { cache: 'no-store' });
    if (res.ok) {
      const copy = res.clone();
      caches.open(SHELL).then((c) => c.put(key, copy)).catch(() => {});
    }
    return res;
  } catch {
    const hit = await caches.open(SHELL).then((c) => c.match(key)).catch(() => null);
    return hit || new Response('', { status: 504, headers: { 'Content-Type': 'text/html' } });
  }
}

async function cacheFirst(req, name) {
  try {
    const key = req.url;
    const cache = await caches.open(name);
    const hit = await cache.match(key);
    if (hit) return ranged(req, hit);
    let res;
    try {
      // A plain GET, never a partial one, so a whole file gets stored.
      res = await fetch(key);
    } catch (err) {
      // The install list keeps a copy of the Arabic font in the shell cache.
      const other = await caches.match(key);
      if (other) return ranged(req, other);
      throw err;
    }
    if (res.status === 200) {
      try { await cache.put(key, res.clone()); } catch { /* quota: still answer */ }
    }
    return ranged(req, res);
  } catch {
    return new Response(null, { status: 504 });
  }
}

// Answers a "Range: bytes=a-b" request from a whole response, so that audio
// plays and seeks from the cache.
async function ranged(req, res) {
  const header = req.headers.get('range');
  const m = header && /bytes=(\d+)-(\d*)/.exec(header);
  // Only a whole file can be cut; an error reply passes through as it is.
  if (!m || res.status !== 200) return res;
  const start = Number(m[1]);
  // A range that ends before it starts is malformed: ignore it.
  if (m[2] !== '' && Number(m[2]) < start) return res;
  const body = await res.arrayBuffer();
  const size = body.byteLength;
  if (start >= size) {
    return new Response(null, { status: 416, headers: { 'Content-Range': 'bytes */' + size } });
  }
  const end = m[2] === '' ? size - 1 : Math.min(Number(m[2]), size - 1);
  return new Response(body.slice(start, end + 1), {
    status: 206,
    headers: {
      'Content-Type': res.headers.get('content-type') || 'audio/mpeg',
      'Content-Range': `bytes ${start}-${end}/${size}`,
      'Content-Length': String(end - start + 1),
      'Accept-Ranges': 'bytes',
    },
  });
}

function shellCopy(req) {
  return caches.open(SHELL)
    .then((c) => c.match(req.url, { ignoreSearch: true }))
    .catch(() => undefined);
}

// Network first; a reply slower than NET_WAIT is replaced by the stored copy.
// An HTTP error is delivered as it is: only a failed or slow network falls
// back to the cache.
function networkFirst(req, keepAlive = () => {}) {
  return new Promise((resolve) => {
    let settled = false;
    const answer = (r) => { if (!settled) { settled = true; resolve(r); } };
    const fallback = () => shellCopy(req).then((hit) => answer(hit || new Response(null, { status: 504 })));
    const timer = setTimeout(() => {
      shellCopy(req).then((hit) => { if (hit) answer(hit); });
    }, NET_WAIT);
    fetch(req.url, { cache: 'no-store', credentials: 'same-origin' }).then((res) => {
      clearTimeout(timer);
      if (res.ok && storable(req.url)) keepAlive(store(req.url, res.clone()));
      answer(res);
    }, () => {
      clearTimeout(timer);
      if (!settled) keepAlive(fallback());
    });
  });
}

// Copies are kept under the address without its query: lookups ignore the
// query anyway, and the cache-busting "?t=" of every check would otherwise
// add an entry each time. The host's control endpoints report live state,
// never content to replay (a stale update reply would claim "latest").
function storable(url) {
  return !new URL(url).pathname.includes('/__farsel/');
}

// The build folder is named by its content: a copy of one of its files that
// is already kept is that very file, and writing all of them again on every
// start keeps the worker busy while the page waits for its modules.
function store(url, res) {
  const u = new URL(url);
  u.search = '';
  return caches.open(SHELL).then(async (c) => {
    if (u.pathname.includes('/' + BUILD_DIR + '/') && (await c.match(u.href))) return;
    await c.put(u.href, res);
  }).catch(() => {});
}
