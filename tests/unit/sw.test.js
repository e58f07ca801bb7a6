// The service worker runs here in a vm context with an in-memory Cache
// Storage and a stubbed fetch; Request, Response and Headers are Node's own.
import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import vm from 'node:vm';
import { readFileSync, readdirSync, existsSync } from 'node:fs';
import { join, resolve, sep } from 'node:path';

const ROOT = resolve(import.meta.dirname, '../..');
const ORIGIN = 'http://127.0.0.1:47811';
const SHELL = 'farsel-shell-98b24718aa';
const DATA = 'farsel-data-v2';

function keyOf(k) { return typeof k === 'string' ? new URL(k, ORIGIN + '/sw.js').href : k.url; }
const bare = (u) => u.replace(/\?.*$/, '');

function makeCaches() {
  const stores = new Map();
  const added = [];
  const open = (name) => {
    if (!stores.has(name)) stores.set(name, new Map());
    const m = stores.get(name);
    return {
      entries: m,
      async match(k, o = {}) {
        const url = keyOf(k);
        for (const [key, res] of m) if (key === url || (o.ignoreSearch && bare(key) === bare(url))) return res.clone();
        return undefined;
      },
      async put(k, res) { if (res.status === 206) throw new TypeError('partial'); m.set(keyOf(k), await copy(res)); },
      async addAll(reqs) { for (const r of reqs) { added.push(r); m.set(keyOf(r), new Response('x')); } },
    };
  };
  return {
    stores,
    added,
    async open(name) { return open(name); },
    async keys() { return [...stores.keys()]; },
    async delete(name) { return stores.delete(name); },
    async match(k, o) {
      for (const name of stores.keys()) { const hit = await open(name).match(k, o); if (hit) return hit; }
      return undefined;
    },
    seed(name, url, body, init) { open(name).entries.set(keyOf(url), new Response(body, init)); },
  };
}

async function copy(res) {
  return new Response(await res.arrayBuffer(), { status: res.status, headers: res.headers });
}

// Loads the worker with shell id and build folder filled in as the packer does.
function loadWorker(fetchImpl, source = readFileSync(join(ROOT, 'app/sw.js'), 'utf8')) {
  const code = source.replaceAll('@SHELL@', '98b24718aa').replaceAll('@BUILD@', 'v-d6f39965');
  const handlers = {};
  const caches = makeCaches();
  const fetchCalls = [];
  const claimed = { claim: 0, skip: 0 };
  const self = {
    location: new URL(ORIGIN + '/sw.js'),
    addEventListener: (type, fn) => { handlers[type] = fn; },
    skipWaiting: async () => { claimed.skip++; },
    clients: { claim: async () => { claimed.claim++; } },
  };
  const ctx = vm.createContext({
    self, caches, URL, Response, Headers,
    // Relative addresses resolve against the worker's own, as in a browser.
    Request: class extends Request { constructor(input, init) { super(typeof input === 'string' ? new URL(input, self.location).href : input, init); } }, setTimeout, clearTimeout, Promise,
    fetch: (input, init) => {
      const url = typeof input === 'string' ? new URL(input, ORIGIN + '/sw.js').href : input.url;
      fetchCalls.push({ url, input, init });
      return fetchImpl(url, input, init);
    },
  });
  vm.runInContext(code, ctx);
  const get = (name) => vm.runInContext(name, ctx);
  return { ctx, caches, handlers, fetchCalls, claimed, get, route: (req) => get('route')(req, () => {}) };
}

const req = (path, init) => new Request(ORIGIN + path, init);
const bytes = (n) => Uint8Array.from({ length: n }, (_, i) => i % 251);

test('ranged cuts whole responses by the first byte range', async (t) => {
  const { get } = loadWorker(() => { throw new Error('no network'); });
  const ranged = get('ranged');
  const body = bytes(1000);
  const cases = [
    { range: 'bytes=100-', status: 206, span: [100, 999] },
    { range: 'bytes=0-99', status: 206, span: [0, 99] },
    { range: 'bytes=900-5000', status: 206, span: [900, 999] },
    { range: 'bytes=999-999', status: 206, span: [999, 999] },
    { range: 'bytes=10-19, 50-59', status: 206, span: [10, 19] },
    { range: 'bytes=2000-', status: 416 },
    { range: 'bytes=1000-1200', status: 416 },
    { range: 'bytes=-500', status: 200 },
    { range: 'bytes=500-100', status: 200 },
    { range: 'items=1-2', status: 200 },
    { range: null, status: 200 },
  ];
  for (const c of cases) {
    await t.test(String(c.range), async () => {
      const r = req('/audio/a.mp3', c.range ? { headers: { range: c.range } } : {});
      const res = await ranged(r, new Response(body, { status: 200 }));
      assert.equal(res.status, c.status);
      if (c.status === 206) {
        const [a, b] = c.span;
        assert.equal(res.headers.get('content-range'), `bytes ${a}-${b}/1000`);
        assert.equal(res.headers.get('content-length'), String(b - a + 1));
        assert.equal(res.headers.get('accept-ranges'), 'bytes');
        assert.equal(res.headers.get('content-type'), 'audio/mpeg');
        assert.deepEqual(new Uint8Array(await res.arrayBuffer()), body.slice(a, b + 1));
      } else if (c.status === 416) {
        assert.equal(res.headers.get('content-range'), 'bytes */1000');
        assert.equal((await res.arrayBuffer()).byteLength, 0);
      } else {
        assert.equal((await res.arrayBuffer()).byteLength, 1000);
      }
    });
  }
  await t.test('keeps the stored type; an error reply is not cut', async () => {
    const r = req('/fonts/x.woff2', { headers: { range: 'bytes=0-1' } });
    const font = await ranged(r, new Response(bytes(10), { headers: { 'content-type': 'font/woff2' } }));
    assert.equal(font.headers.get('content-type'), 'font/woff2');
    const missing = await ranged(r, new Response('404 page not found', { status: 404 }));
    assert.equal(missing.status, 404);
  });
});

test('routing: what the worker leaves alone and which cache answers', async () => {
  const net = [];
  const w = loadWorker((url) => { net.push(url); return Promise.resolve(new Response('net')); });
  const left = [
    req('/index.html', { method: 'POST', body: 'x' }),
    new Request('https://fonts.gstatic.com/s/x.woff2'),
    new Request('https://api.example.org/rates.json'),
    req('/stats.php'),
    req('/quran-app.zip'),
    req('/radio/audio/a.mp3'),
  ];
  for (const r of left) assert.equal(w.route(r), null, r.method + ' ' + r.url);
  for (const p of ['/audio/adhan.mp3', '/fonts/amiri-arabic-400-normal.woff2', '/quran.json', '/meanings/en/002.json.gz']) {
    assert.equal(await (await w.route(req(p))).text(), 'net');
    assert.ok(w.caches.stores.get(DATA).has(ORIGIN + p), p + ' kept in the data cache');
  }
  for (const p of ['/v-d6f39965/src/main.js', '/v-d6f39965/i18n/de.json', '/app-manifest.json']) {
    await w.route(req(p));
    await new Promise((r) => setImmediate(r));
    assert.ok(w.caches.stores.get(SHELL).has(ORIGIN + p), p + ' kept in the shell cache');
  }
});

test('cacheFirst: one whole download, then ranges from the cache', async () => {
  const audio = bytes(1000);
  let down = 0;
  const w = loadWorker(() => { down++; return Promise.resolve(new Response(audio, { headers: { 'content-type': 'audio/mpeg' } })); });
  const first = await w.route(req('/audio/a.mp3', { headers: { range: 'bytes=100-' } }));
  assert.equal(first.status, 206);
  assert.equal(first.headers.get('content-range'), 'bytes 100-999/1000');
  assert.equal(w.fetchCalls[0].input, ORIGIN + '/audio/a.mp3', 'fetched by address, without the range');
  const again = await w.route(req('/audio/a.mp3', { headers: { range: 'bytes=2000-' } }));
  assert.equal(again.status, 416);
  assert.equal(down, 1);
});

test('cacheFirst failures: 504 offline, errors passed on and not kept', async () => {
  let answer = () => Promise.reject(new TypeError('Failed to fetch'));
  const w = loadWorker((...a) => answer(...a));
  assert.equal((await w.route(req('/audio/none.mp3'))).status, 504);
  answer = () => Promise.resolve(new Response('404 page not found', { status: 404 }));
  const missing = await w.route(req('/audio/none.mp3', { headers: { range: 'bytes=0-' } }));
  assert.equal(missing.status, 404);
  assert.equal(w.caches.stores.get(DATA).size, 0);
  // Offline, the font the install list put into the shell cache still serves.
  answer = () => Promise.reject(new TypeError('Failed to fetch'));
  w.caches.seed(SHELL, '/fonts/amiri-arabic-400-normal.woff2', bytes(50), { headers: { 'content-type': 'font/woff2' } });
  const font = await w.route(req('/fonts/amiri-arabic-400-normal.woff2'));
  assert.equal(font.status, 200);
  assert.equal((await font.arrayBuffer()).byteLength, 50);
});

test('networkFirst: errors are delivered, failures and slowness fall back', async (t) => {
  await t.test('a 404 is delivered even with a copy in the cache', async () => {
    const w = loadWorker(() => Promise.resolve(new Response('gone', { status: 404 })));
    w.caches.seed(SHELL, '/v-d6f39965/src/home.js', 'cached');
    const res = await w.route(req('/v-d6f39965/src/home.js'));
    assert.equal(res.status, 404);
    assert.equal(await w.caches.stores.get(SHELL).get(ORIGIN + '/v-d6f39965/src/home.js').text(), 'cached');
  });
  await t.test('offline: the stored copy, whatever its query; else 504', async () => {
    const w = loadWorker(() => Promise.reject(new TypeError('Failed to fetch')));
    w.caches.seed(SHELL, '/app-manifest.json?t=1', 'old');
    assert.equal(await (await w.route(req('/app-manifest.json?t=2'))).text(), 'old');
    assert.equal((await w.route(req('/v-d6f39965/src/x.js'))).status, 504);
  });
  await t.test('copies are kept without the query; control endpoints never', async () => {
    const w = loadWorker((url) => Promise.resolve(new Response(url)));
    for (const p of ['/app-manifest.json?t=1', '/app-manifest.json?t=2', '/__farsel/update?t=3', '/__farsel/version']) {
      await w.route(req(p));
    }
    await new Promise((r) => setImmediate(r));
    const keys = [...w.caches.stores.get(SHELL).keys()];
    assert.deepEqual(keys, [ORIGIN + '/app-manifest.json']);
    assert.equal(await w.caches.stores.get(SHELL).get(keys[0]).text(), ORIGIN + '/app-manifest.json?t=2');
  });
  await t.test('a build-folder copy already kept is not written again; other files are refreshed', async () => {
    const w = loadWorker((url) => Promise.resolve(new Response('fresh ' + url)));
    w.caches.seed(SHELL, '/v-d6f39965/src/main.js', 'kept');
    w.caches.seed(SHELL, '/index.html', 'old page');
    for (const p of ['/v-d6f39965/src/main.js', '/v-d6f39965/src/ui.js', '/index.html']) {
      assert.equal(await (await w.route(req(p))).text(), 'fresh ' + ORIGIN + p);
    }
    await new Promise((r) => setImmediate(r));
    const kept = w.caches.stores.get(SHELL);
    assert.equal(await kept.get(ORIGIN + '/v-d6f39965/src/main.js').text(), 'kept');
    assert.equal(await kept.get(ORIGIN + '/v-d6f39965/src/ui.js').text(), 'fresh ' + ORIGIN + '/v-d6f39965/src/ui.js');
    assert.equal(await kept.get(ORIGIN + '/index.html').text(), 'fresh ' + ORIGIN + '/index.html');
  });
  await t.test('a reply slower than 5 s is replaced by the stored copy', async (tt) => {
    mock.timers.enable({ apis: ['setTimeout'] });
    tt.after(() => mock.timers.reset());
    const w = loadWorker(() => new Promise(() => {}));
    w.caches.seed(SHELL, '/index.html', 'cached page');
    const slow = w.route(req('/index.html'));
    const none = w.route(req('/v-d6f39965/src/x.js'));
    let noneDone = false;
    none.then(() => { noneDone = true; });
    mock.timers.tick(4999);
    await new Promise((r) => setImmediate(r));
    mock.timers.tick(1);
    assert.equal(await (await slow).text(), 'cached page');
    await new Promise((r) => setImmediate(r));
    assert.equal(noneDone, false, 'nothing cached: keeps waiting for the network');
  });
});

test('navigation: network without the HTTP cache, offline the cached page', async () => {
  let online = true;
  const w = loadWorker(() => (online ? Promise.resolve(new Response('fresh')) : Promise.reject(new TypeError('Failed to fetch'))));
  const nav = (p) => ({ method: 'GET', url: ORIGIN + p, mode: 'navigate', headers: new Headers() });
  assert.equal(await (await w.route(nav('/'))).text(), 'fresh');
  assert.equal(w.fetchCalls[0].init.cache, 'no-store');
  online = false;
  await assert.rejects(w.route(nav('/')), TypeError, 'nothing cached: the browser\'s own failure');
  w.caches.seed(SHELL, '/', 'root copy');
  assert.equal(await (await w.route(nav('/#qibla'))).text(), 'root copy');
  w.caches.seed(SHELL, '/index.html', 'page copy');
  assert.equal(await (await w.route(nav('/some/where?x=1'))).text(), 'page copy');
  // The browser's preload of the page answers without a second request; a
  // failed preload falls back like a failed fetch.
  online = true;
  const calls = w.fetchCalls.length;
  const preloaded = await w.get('route')(nav('/'), () => {}, Promise.resolve(new Response('preloaded')));
  assert.equal(await preloaded.text(), 'preloaded');
  assert.equal(w.fetchCalls.length, calls);
  online = false;
  const failed = w.get('route')(nav('/'), () => {}, Promise.reject(new TypeError('Failed to fetch')));
  assert.equal(await (await failed).text(), 'page copy');
});

test('the radio under this worker: its files are kept, its page opens offline, never the browser\'s error page', async () => {
  let online = true;
  const w = loadWorker((url) => (online ? Promise.resolve(new Response('net ' + new URL(url).pathname)) : Promise.reject(new TypeError('Failed to fetch'))));
  const nav = (p) => ({ method: 'GET', url: ORIGIN + p, mode: 'navigate', headers: new Headers() });
  // Offline before the radio was ever opened: an empty error page.
  online = false;
  const none = await w.route(nav('/radio/?embed=1&lang=en'));
  assert.deepEqual([none.status, await none.text()], [504, '']);
  online = true;
  assert.equal(await (await w.route(nav('/radio/?embed=1&lang=en&v=1'))).text(), 'net /radio/');
  for (const p of ['/radio/app.0123456789.js', '/radio/data/library.json?x=1']) await w.route(req(p));
  await new Promise((r) => setImmediate(r));
  online = false;
  assert.equal(await (await w.route(nav('/radio/?embed=1&lang=fr&v=2'))).text(), 'net /radio/');
  assert.equal(await (await w.route(req('/radio/app.0123456789.js'))).text(), 'net /radio/app.0123456789.js');
  assert.equal(await (await w.route(req('/radio/data/library.json?_=5'))).text(), 'net /radio/data/library.json');
});

test('install fills the shell cache past the HTTP cache; activate keeps its own two caches', async () => {
  const w = loadWorker(() => Promise.reject(new Error('no network')));
  let waited;
  const seen = w.caches.added;
  w.handlers.install({ waitUntil: (p) => { waited = p; } });
  await waited;
  assert.ok(seen.length > 0 && seen.every((r) => r.cache === 'reload'));
  assert.equal(seen[0].url, ORIGIN + '/');
  assert.ok(seen.some((r) => r.url === ORIGIN + '/v-d6f39965/i18n/ar.json'));
  assert.equal(w.claimed.skip, 1, 'fonts that cannot be fetched do not fail the installation');
  for (const n of ['farsel-shell-0000000000', 'farsel-data-v1', DATA, 'quran-radio:v1']) w.caches.seed(n, '/x', 'x');
  w.handlers.activate({ waitUntil: (p) => { waited = p; } });
  await waited;
  assert.deepEqual((await w.caches.keys()).sort(), [DATA, SHELL, 'quran-radio:v1'].sort());
  assert.equal(w.claimed.claim, 1);
});

test('install seeds the data cache with the fonts it lacks', async () => {
  const w = loadWorker((url) => Promise.resolve(url.endsWith('latin-700-normal.woff2')
    ? new Response('gone', { status: 404 }) : new Response('font ' + url, { headers: { 'content-type': 'font/woff2' } })));
  w.caches.seed(DATA, '/fonts/amiri-arabic-400-normal.woff2', 'kept from an earlier build');
  let waited;
  w.handlers.install({ waitUntil: (p) => { waited = p; } });
  await waited;
  const data = w.caches.stores.get(DATA);
  assert.equal(data.size, 9, [...data.keys()].join());
  assert.ok(!data.has(ORIGIN + '/fonts/readex-pro-latin-700-normal.woff2'), 'an error reply is not kept');
  assert.equal(await data.get(ORIGIN + '/fonts/amiri-arabic-400-normal.woff2').text(), 'kept from an earlier build');
  assert.ok(!w.fetchCalls.some((c) => c.url.endsWith('/fonts/amiri-arabic-400-normal.woff2')), 'a kept font is not fetched again');
  const seeded = w.fetchCalls.filter((c) => /readex-pro-arabic-400/.test(c.url));
  assert.equal(seeded.length, 1);
  assert.equal(seeded[0].input.cache, 'reload');
  // A font in the data cache serves without the network.
  const font = await w.route(req('/fonts/readex-pro-arabic-400-normal.woff2'));
  assert.equal(await font.text(), 'font ' + ORIGIN + '/fonts/readex-pro-arabic-400-normal.woff2');
});

// The install list of the packed payload must name only files it holds, or
// the worker never installs.
test('every install path exists in the packed payload', { skip: !existsSync(join(ROOT, 'build/payload/sw.js')) && 'payload not built' }, () => {
  const payload = join(ROOT, 'build/payload');
  const src = readFileSync(join(payload, 'sw.js'), 'utf8');
  assert.doesNotMatch(src, /@(BUILD|SHELL)@/);
  const w = loadWorker(() => Promise.reject(new Error('unused')), src);
  const assets = Array.from(w.get('ASSETS'));
  const missing = [...assets, ...Array.from(w.get('FONTS'))].map((p) => (p === './' ? 'index.html' : p)).filter((p) => !existsSync(join(payload, p)));
  assert.deepEqual(missing, []);
  // And the other way round: a module the payload carries but the list lacks
  // is not there offline after a first visit (it loaded before the worker).
  const build = readdirSync(payload).find((n) => /^v-[0-9a-f]{8}$/.test(n));
  const modules = readdirSync(join(payload, build, 'src'), { recursive: true })
    .filter((f) => f.endsWith('.js')).map((f) => `${build}/src/${f.split(sep).join('/')}`);
  const unlisted = modules.filter((m) => !assets.includes(m));
  assert.deepEqual(unlisted, [], 'add these to the install list in app/sw.js');
  const man = JSON.parse(readFileSync(join(payload, 'app-manifest.json'), 'utf8'));
  assert.equal(w.get('SHELL'), 'farsel-shell-' + man.shell);
});
