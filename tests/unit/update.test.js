import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';
import { install, fetchStub, jsonResponse } from './helpers/browser.js';

install();
// The page's cache repair, which the module reloads through, as the page defines it.
const PAGE = readFileSync(new URL('../../app/index.html', import.meta.url), 'utf8');
vm.runInThisContext(PAGE.match(/<script id="repair">([\s\S]*?)<\/script>/)[1]);

const textResponse = (body, status = 200) => ({ ...jsonResponse(body, status), text: async () => body });

let seq = 0;
// A fresh copy of the module (its own exeVer and timers) on a page with the
// given address and build meta; `routes` answers fetch.
async function load({ host = '127.0.0.1', build = '98b24718aa', routes, android, cacheNames = [] } = {}) {
  const reloads = { count: 0 };
  globalThis.location = { hostname: host, href: `http://${host}:47811/`, reload: () => { reloads.count++; } };
  globalThis.document = {
    visibilityState: 'visible',
    querySelector: (sel) => {
      const meta = { 'meta[name="app-version"]': build, 'meta[name="app-site"]': 'https://farsel.example' }[sel];
      return meta ? { getAttribute: () => meta } : null;
    },
    addEventListener: (type, fn) => { if (type === 'visibilitychange') globalThis.document.onvis = fn; },
  };
  globalThis.fetch = fetchStub(routes);
  const deleted = [];
  globalThis.caches = {
    keys: async () => cacheNames,
    delete: async (n) => { deleted.push(n); return true; },
  };
  const updates = { count: 0 };
  globalThis.navigator.serviceWorker = { getRegistrations: async () => [{ update: async () => { updates.count++; } }] };
  if (android) globalThis.window.Android = android; else delete globalThis.window.Android;
  const mod = await import(`../../app/src/update.js?i=${++seq}`);
  return { mod, reloads, deleted, updates, calls: globalThis.fetch.calls };
}

const path = (u) => u.replace(/\?.*/, '');

test('desktop: the first check records the version, a changed one reloads once', async () => {
  const answers = ['aaa\n', 'aaa', 'bbb'];
  const { mod, reloads, calls } = await load({ routes: () => textResponse(answers.shift()) });
  assert.equal(mod.BUILD, '98b24718aa');
  assert.equal(await mod.check(true), 'latest');
  assert.equal(await mod.check(true), 'latest');
  assert.equal(await mod.check(true), 'updated');
  assert.equal(reloads.count, 1);
  assert.ok(calls.every((c) => path(c.url) === '/__farsel/update' && c.init.cache === 'no-store'));
  assert.match(calls[0].url, /\?t=\d+$/);
});

test('desktop: error statuses and the fall-through to the manifest', async (t) => {
  const manifest = { app: 'farsel-app', version: 'x', shell: '98b24718aa', files: {} };
  const cases = [
    { name: 'update fails', update: 502, expect: { message: 'exe 502' } },
    { name: 'no update endpoint, version answers', update: 404, version: 'v1', expect: 'latest' },
    { name: 'no update endpoint, version fails', update: 404, version: 500, expect: { message: 'exe 500' } },
    { name: 'plain local server', update: 404, version: 404, expect: 'latest', manifestRead: true },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const { mod, calls } = await load({
        routes: (u) => {
          const p = path(u);
          if (p === '/__farsel/update') return textResponse('', c.update);
          if (p === '/__farsel/version') return typeof c.version === 'number' ? textResponse('', c.version) : textResponse(c.version);
          if (p === 'app-manifest.json') return jsonResponse(manifest);
          throw new Error('unexpected ' + u);
        },
      });
      if (typeof c.expect === 'object') await assert.rejects(mod.check(true), c.expect);
      else assert.equal(await mod.check(true), c.expect);
      assert.equal(calls.some((x) => path(x.url) === 'app-manifest.json'), !!c.manifestRead);
    });
  }
});

test('web: the manifest shell decides; an update clears only old shells', async (t) => {
  const cases = [
    { name: 'same shell, other version', shell: '98b24718aa', expect: 'latest' },
    { name: 'new shell', shell: '0123456789', expect: 'updated', cleared: true },
    { name: 'manifest without shell', shell: undefined, expect: 'latest' },
    { name: 'page without build meta', build: '', shell: '0123456789', expect: 'latest' },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const { mod, reloads, deleted, updates } = await load({
        host: 'farsel.app', build: c.build ?? '98b24718aa',
        cacheNames: ['farsel-shell-98b24718aa', 'farsel-data-v2', 'quran-radio:v1', 'farsel-shell-old'],
        routes: (u) => jsonResponse({ app: 'farsel-app', version: 'zzz', shell: c.shell, files: {} }),
      });
      assert.equal(await mod.check(true), c.expect);
      assert.equal(reloads.count, c.cleared ? 1 : 0);
      assert.deepEqual(deleted, c.cleared ? ['farsel-shell-98b24718aa', 'farsel-shell-old'] : []);
      assert.equal(updates.count, c.cleared ? 1 : 0);
    });
  }
  await t.test('apply false reports without reloading', async () => {
    const { mod, reloads, deleted } = await load({
      host: 'farsel.app', cacheNames: ['farsel-shell-98b24718aa'],
      routes: () => jsonResponse({ shell: '0123456789' }),
    });
    assert.equal(await mod.check(false), 'updated');
    assert.equal(reloads.count, 0);
    assert.deepEqual(deleted, []);
  });
  await t.test('a failed manifest rejects with its status', async () => {
    const { mod } = await load({ host: 'farsel.app', routes: () => jsonResponse('', 503) });
    await assert.rejects(mod.check(true), { message: 'manifest 503' });
  });
});

test('Android: a newer published code asks the wrapper to update', async (t) => {
  const cases = [
    { name: 'newer code', version: '1.0.7|8', code: 9, expect: 'apk', asked: 1 },
    { name: 'same code', version: '1.0.7|8', code: 8, expect: 'latest', asked: 0 },
    { name: 'version without a code counts as 0', version: '1.0.7', code: 1, expect: 'apk', asked: 1 },
    { name: 'code that is not a number counts as 0', version: '1.0.7|x', code: 1, expect: 'apk', asked: 1 },
    { name: 'version() throws', version: new Error('bridge'), code: 1, expect: 'apk', asked: 1 },
    { name: 'checkUpdate throws', version: '1|1', code: 2, expect: 'apk', asked: 1, askThrows: true },
    { name: 'version file unreachable', version: '1|1', code: new Error('offline'), expect: 'latest', asked: 0 },
    { name: 'version file not JSON', version: '1|1', code: 'html', expect: 'latest', asked: 0 },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      let asked = 0;
      const android = {
        version: () => { if (c.version instanceof Error) throw c.version; return c.version; },
        checkUpdate: () => { asked++; if (c.askThrows) throw new Error('no dialog'); },
      };
      const { mod, calls } = await load({
        host: 'farsel.app', android,
        routes: (u) => {
          if (u.includes('android.json')) {
            if (c.code instanceof Error) throw c.code;
            if (c.code === 'html') return { ok: true, status: 200, json: async () => { throw new SyntaxError('html'); } };
            return jsonResponse({ code: c.code, name: '1.0.8', url: 'x' });
          }
          return jsonResponse({ shell: '98b24718aa' });
        },
      });
      assert.equal(await mod.check(true), c.expect);
      assert.equal(asked, c.asked);
      const remote = calls.find((x) => x.url.includes('android.json'));
      assert.match(remote.url, /^https:\/\/[^/]+\/quran\/android\.json\?t=\d+$/);
    });
  }
  await t.test('no bridge: no request for the version file', async () => {
    const { mod, calls } = await load({ host: 'farsel.app', routes: () => jsonResponse({ shell: '98b24718aa' }) });
    assert.equal(await mod.checkApk(), false);
    assert.equal(calls.length, 0);
  });
});

test('auto on the desktop: follows the host version, held back while busy', async (t) => {
  mock.timers.enable({ apis: ['setTimeout', 'setInterval', 'Date'], now: 1_000_000 });
  t.after(() => mock.timers.reset());
  let version = 'aaa';
  const { mod, reloads, calls } = await load({ routes: () => textResponse(version) });
  let busy = true;
  mod.auto(() => busy);
  await flush();
  assert.equal(calls.length, 1, 'the version is recorded at once');
  version = 'bbb';
  mock.timers.tick(15_000);
  await flush();
  assert.equal(calls.length, 2);
  assert.equal(reloads.count, 0, 'busy holds the reload back');
  // A visibility change right after a run is within the 10-minute gap.
  globalThis.document.onvis();
  await flush();
  assert.equal(calls.length, 2);
  busy = false;
  mock.timers.tick(30 * 60_000);
  await flush();
  assert.equal(calls.length, 3);
  assert.equal(reloads.count, 1);
  assert.ok(calls.every((c) => c.url === '/__farsel/version'), 'auto never asks the host to update');
});

test('auto on the web: skips offline, reloads into a new shell, swallows failures', async (t) => {
  mock.timers.enable({ apis: ['setTimeout', 'setInterval', 'Date'], now: 1_000_000 });
  t.after(() => { mock.timers.reset(); globalThis.navigator.onLine = true; });
  let shell = '98b24718aa';
  let fail = false;
  const { mod, reloads, deleted, calls } = await load({
    host: 'farsel.app', cacheNames: ['farsel-shell-98b24718aa'],
    routes: () => { if (fail) throw new TypeError('Failed to fetch'); return jsonResponse({ shell }); },
  });
  mod.auto(() => false);
  globalThis.navigator.onLine = false;
  mock.timers.tick(15_000);
  await flush();
  assert.equal(calls.length, 0, 'offline runs make no request');
  globalThis.navigator.onLine = true;
  fail = true;
  mock.timers.tick(30 * 60_000);
  await flush();
  assert.equal(calls.length, 1);
  assert.equal(reloads.count, 0);
  fail = false;
  shell = '0123456789';
  mock.timers.tick(30 * 60_000);
  await flush();
  assert.equal(reloads.count, 1);
  assert.deepEqual(deleted, ['farsel-shell-98b24718aa']);
});

async function flush() {
  for (let i = 0; i < 20; i++) await new Promise((r) => setImmediate(r));
}
