// Updates in the app window: the page asks the host for an update pass; a
// pass that switches to a newer published payload makes the page reload into
// the new build, and without one the answer is "latest".
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, readdirSync, mkdtempSync, mkdirSync, readFileSync, rmSync, appendFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startHost, launchBrowser, newContext, fakePublisher, ROOT } from './harness.js';
import { bootAt, timesAt, appModule, record, MIN } from './home-helpers.js';

const PACK = join(ROOT, 'build/host/farsel-pack');
const MARK = '// newer build made by the update test';

let host;
let browser;
let site;
let work;
let newer;
let builtIn;
let newest;
const manifestOf = (dir) => JSON.parse(readFileSync(join(dir, 'app-manifest.json'), 'utf8'));

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'farsel-upd-'));
  // The site first publishes the manifest of the payload the host serves.
  mkdirSync(join(work, 'site'));
  site = await fakePublisher(join(work, 'site'));
  host = await startHost({ site: site.site });
  browser = await launchBrowser();
  const served = await (await fetch(host.url + 'app-manifest.json')).text();
  writeFileSync(join(work, 'site/app-manifest.json'), served);
  builtIn = JSON.parse(served);
  // The same front end with one module changed, packed an hour later.
  cpSync(join(ROOT, 'app'), join(work, 'app'), { recursive: true });
  appendFileSync(join(work, 'app/src/update.js'), '\n' + MARK + '\n');
  execFileSync(PACK, ['--app', join(work, 'app'), '--extras', 'tools/payload-extras.txt', '--out', join(work, 'newer')], {
    cwd: ROOT, env: { ...process.env, SOURCE_DATE_EPOCH: String(builtIn.built + 3600) }, stdio: 'pipe',
  });
  newer = manifestOf(join(work, 'newer'));
  assert.ok(newer.built > builtIn.built && newer.version !== builtIn.version && newer.shell !== builtIn.shell);
  // And one more, for the automatic update that waits for the adhan.
  appendFileSync(join(work, 'app/src/update.js'), MARK + ' (again)\n');
  execFileSync(PACK, ['--app', join(work, 'app'), '--extras', 'tools/payload-extras.txt', '--out', join(work, 'newest')], {
    cwd: ROOT, env: { ...process.env, SOURCE_DATE_EPOCH: String(builtIn.built + 7200) }, stdio: 'pipe',
  });
  newest = manifestOf(join(work, 'newest'));
});

after(async () => {
  await browser?.close();
  await host?.stop();
  await site?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// Runs check(apply) in the page through the same module instance the shell
// uses; a reload may tear the page down before the answer arrives.
const entry = (page) => page.evaluate(() => document.querySelector('link[rel="modulepreload"]').href);
const check = (page, apply) => page.evaluate(async (a) => {
  const main = document.querySelector('link[rel="modulepreload"]').href;
  const mod = await import(new URL('update.js', main).href);
  return mod.check(a);
}, apply).catch((e) => `failed: ${e.message}`);

// The newer build shows, runs under its own worker, and the old shell cache
// is gone.
const landedIn = (page, shell) => page.evaluate(async (s) => {
  if (document.querySelector('meta[name="app-version"]')?.content !== s || !document.getElementById('app')) return false;
  if (!navigator.serviceWorker.controller) return false;
  const shells = (await caches.keys()).filter((k) => k.startsWith('farsel-shell-'));
  return shells.length === 1 && shells[0] === 'farsel-shell-' + s;
}, shell).catch(() => false);

test('a manual check says "latest" without a newer payload, then reloads once into a newer one', async (t) => {
  const ctx = await newContext(browser);
  const page = await ctx.newPage();
  const loads = [];
  page.on('framenavigated', (f) => { if (f === page.mainFrame()) loads.push(f.url()); });
  const recorded = page.waitForResponse((r) => r.url().endsWith('/__farsel/version'));
  await page.goto(host.url);
  await page.waitForSelector('#app');
  await recorded;
  assert.equal(await page.evaluate(() => document.querySelector('meta[name="app-version"]').content), builtIn.shell);

  assert.equal(await check(page, true), 'latest');
  assert.ok(site.requests.some((u) => u.startsWith('/quran/app-manifest.json?t=')), 'the host asked the site');
  assert.equal(loads.length, 1);

  rmSync(join(work, 'site'), { recursive: true });
  cpSync(join(work, 'newer'), join(work, 'site'), { recursive: true });
  const before = loads.length;
  const answer = await check(page, true);
  assert.ok(answer === 'updated' || /destroyed|navigat/i.test(answer), answer);

  // The page lands in the new build, the new worker takes over (which
  // reloads it once more), and then it stays.
  let last = -1;
  let quietSince = Date.now();
  const deadline = Date.now() + 30000;
  for (;;) {
    if (loads.length !== last) { last = loads.length; quietSince = Date.now(); }
    const landed = await landedIn(page, newer.shell);
    if (landed && Date.now() - quietSince > 4000) break;
    assert.ok(Date.now() < deadline, 'the page did not settle in the new build: ' + loads.join(' '));
    await page.waitForTimeout(250);
  }
  const reloads = loads.length - before;
  t.diagnostic(`${reloads} page loads after the check`);
  assert.ok(reloads >= 1 && reloads <= 3, `${reloads} reloads`);
  assert.equal((await (await fetch(host.url + '__farsel/version')).text()).trim(), newer.version);
  const mainSrc = await entry(page);
  const folder = readdirSync(join(work, 'newer')).find((n) => /^v-[0-9a-f]{8}$/.test(n));
  assert.ok(mainSrc.endsWith(`/${folder}/src/main.js`), mainSrc);
  const mod = await (await fetch(new URL('update.js', mainSrc))).text();
  assert.ok(mod.includes(MARK), 'the changed module is served');
  await page.waitForSelector('#app');
  assert.equal(await check(page, true), 'latest');
  await ctx.close();
});

test('an automatic update waits for the adhan to end, then moves to the new build', async () => {
  const NIGHT = new Date('2026-03-07T03:00:00+03:00');
  const sounds = { fajr: 'adhan-talwa', sunrise: 'silent', dhuhr: 'adhan-talwa', asr: 'adhan-talwa', maghrib: 'adhan-talwa', isha: 'adhan-talwa' };
  let { ctx, page } = await bootAt(browser, host, NIGHT);
  const T = await timesAt(page, NIGHT);
  await ctx.close();

  ({ ctx, page } = await bootAt(browser, host, new Date(T.dhuhr + 30000), { settings: { sounds } }));
  try {
    const versionChecks = () => page.evaluate(() => window.__fetched.filter((p) => p === '/__farsel/version').length);
    const checksReach = async (n) => {
      const deadline = Date.now() + 20000;
      while (await versionChecks() < n) {
        assert.ok(Date.now() < deadline, `version checks stayed below ${n}`);
        await page.waitForTimeout(50);
      }
      await page.waitForTimeout(300); // room for a reload that must not come
    };
    const shellOf = () => page.evaluate(() => document.querySelector('meta[name="app-version"]')?.content);
    const loads = [];
    page.on('framenavigated', (f) => { if (f === page.mainFrame()) loads.push(f.url()); });

    // The dhuhr adhan plays through the alerts' own player, outside the page.
    assert.deepEqual((await record(page)).plays, ['audio/talwa.mp3']);
    assert.equal(await appModule(page, 'sound.js', (m) => m.isPlaying()), true);
    assert.equal(await page.evaluate(() => document.querySelectorAll('audio, video').length), 0);
    await checksReach(1); // the page has recorded the host's version

    rmSync(join(work, 'site'), { recursive: true });
    cpSync(join(work, 'newest'), join(work, 'site'), { recursive: true });
    const pass = await fetch(host.url + '__farsel/update');
    assert.equal((await pass.text()).trim(), newest.version);

    // The first automatic run finds the new version while the adhan plays.
    await page.clock.runFor(15000);
    await checksReach(2);
    assert.deepEqual(loads, [], 'no reload during the adhan');
    const current = await shellOf();
    assert.notEqual(current, newest.shell);

    // The adhan ends; the next run moves the page to the new build.
    await page.evaluate(() => { window.__player.__paused = true; });
    assert.equal(await appModule(page, 'sound.js', (m) => m.isPlaying()), false);
    await page.clock.runFor(30 * MIN);
    await page.waitForFunction((s) => document.querySelector('meta[name="app-version"]')?.content === s, newest.shell, { timeout: 20000 });
    assert.equal(loads.length, 1);
  } finally {
    await ctx.close();
  }
});
