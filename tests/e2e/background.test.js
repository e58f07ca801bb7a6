// The adhan with the window closed, the page's side: under the desktop host
// it hands the host the week's schedule with the user's two choices, and
// says while its window is open. The host is the real one, its clock at
// the pages' fixed time so it takes their week.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { useHost, host, browser, QUIET_TIME } from './harness.js';
import { openApp, EN } from './shell-helpers.js';
import { RIYADH } from './home-helpers.js';

useHost({ env: { FARSEL_TEST_NOW: String(QUIET_TIME.getTime()) } });

const SEED = { lang: 'en', onboarded: true, location: RIYADH };

// Every request the page sends to the host's two endpoints, as sent; `nth`
// also checks that the host took it.
function watchHost() {
  const sent = [];
  const watch = (ctx) => ctx.on('request', (req) => {
    const path = new URL(req.url()).pathname.match(/^\/__farsel\/(schedule|alive)$/)?.[1];
    if (path) sent.push({ path, req, method: req.method(), type: req.headers()['content-type'], body: req.postDataJSON() });
  });
  const of = (path) => sent.filter((p) => p.path === path);
  // Waits for the n-th request to `path` and the host's answer to it.
  const nth = async (page, path, n) => {
    const deadline = Date.now() + 5000;
    while (of(path).length < n && Date.now() < deadline) await page.waitForTimeout(50);
    assert.ok(of(path).length >= n, `${path} request ${n} came`);
    const p = of(path)[n - 1];
    assert.equal((await p.req.response())?.status(), 204, `the host took ${path} request ${n}`);
    return p;
  };
  return { watch, of, nth };
}

// The schedule as the host keeps it.
const kept = async () => (await fetch(new URL('/__farsel/schedule', host.url))).json();

const settle = (page) => page.waitForTimeout(600);   // past the store's write and the post

test('the schedule goes to the host at start and again when an adhan sound changes, not for another setting', async () => {
  const host$ = watchHost();
  const { ctx, page, errors } = await openApp(browser, host, { settings: SEED, watch: host$.watch });
  try {
    const first = await host$.nth(page, 'schedule', 1);
    assert.equal(first.method, 'POST');
    assert.match(first.type, /^application\/json\b/);
    const { background, startAtSignIn, entries } = first.body;
    assert.deepEqual([background, startAtSignIn], [false, false]);
    // 10:00 in Riyadh on a Saturday: dhuhr to isha today and five a day for six days more.
    assert.equal(entries.length, 4 + 6 * 5);
    assert.ok(entries.every((e, i) => e.at > QUIET_TIME.getTime() && (i === 0 || e.at > entries[i - 1].at)));
    assert.deepEqual({ ...entries[0], at: 0 }, {
      at: 0, id: 'dhuhr', title: EN['notify.prayer'].replace('{prayer}', EN['prayer.dhuhr']),
      body: EN['notify.prayer_in'].replace('{city}', 'Riyadh'), sound: 'audio/talwa.mp3', stop: EN['adhan.stop'],
    });
    assert.deepEqual(await kept(), first.body, 'the host keeps what the page sent');

    await page.goto(host.url + '#more');
    await page.waitForSelector('#view [data-set="spoken"]');
    await page.click('#view [data-set="spoken"]');
    await settle(page);
    assert.equal(host$.of('schedule').length, 1, 'a save that leaves the schedule alone posts nothing');

    await page.goto(host.url + '#home');
    await page.click('#view [data-sound="isha"]');
    await page.check('.sheet input[name="snd"][value="adhan-haram-makki"]');
    const changed = (await host$.nth(page, 'schedule', 2)).body.entries;
    assert.deepEqual([...new Set(changed.filter((e) => e.id === 'isha').map((e) => e.sound))], ['audio/haram-makki.mp3']);
    assert.deepEqual([...new Set(changed.filter((e) => e.id === 'dhuhr').map((e) => e.sound))], ['audio/talwa.mp3']);
    assert.deepEqual((await kept()).entries, changed);
    await settle(page);
    assert.equal(host$.of('schedule').length, 2, 'posted once for the change');
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('the home view offers it once; the More view keeps both switches, the second only with the first; the host follows', async () => {
  const host$ = watchHost();
  const { ctx, page, errors } = await openApp(browser, host, { settings: SEED, watch: host$.watch });
  try {
    const card = page.locator('#view .bg-offer');
    assert.equal(await card.locator('h2').textContent(), EN['bg.offer']);
    await page.click('#view [data-act="bg-on"]');
    assert.equal(await card.count(), 0);
    const on = await host$.nth(page, 'schedule', 2);
    assert.deepEqual([on.body.background, on.body.startAtSignIn], [true, false]);
    const choices = async () => {
      const { background, startAtSignIn } = await kept();
      return [background, startAtSignIn, existsSync(host.autostart)];
    };
    assert.deepEqual(await choices(), [true, false, false]);

    await page.reload();
    await page.waitForSelector('#app[data-ready] #view .times');
    assert.equal(await card.count(), 0, 'answered for good');

    await page.goto(host.url + '#more');
    const keep = page.locator('#view [data-set="background"]');
    const start = page.locator('#view [data-set="startAtSignIn"]');
    assert.equal(await keep.getAttribute('aria-label'), EN['bg.keep']);
    assert.deepEqual([await keep.isChecked(), await start.isEnabled(), await start.isChecked()], [true, true, false]);
    const before = host$.of('schedule').length;
    await start.click();
    const both = await host$.nth(page, 'schedule', before + 1);
    assert.deepEqual([both.body.background, both.body.startAtSignIn], [true, true]);
    // Written in the host's private configuration folder, never the user's.
    assert.deepEqual(await choices(), [true, true, true]);
    assert.match(readFileSync(host.autostart, 'utf8'), /^Exec=.*"--background"$/m);
    await keep.click();
    const off = await host$.nth(page, 'schedule', before + 2);
    assert.deepEqual([off.body.background, off.body.startAtSignIn], [false, false]);
    assert.deepEqual([await start.isEnabled(), await start.isChecked()], [false, false]);
    assert.deepEqual(await choices(), [false, false, false]);
    assert.ok(host$.of('schedule').every(({ body }) => body.background || !body.startAtSignIn),
      'start at sign-in never goes without background mode');
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }

  // "Not now" ends the offer too, and changes nothing the host keeps.
  const again = watchHost();
  const other = await openApp(browser, host, { settings: SEED, watch: again.watch });
  try {
    await again.nth(other.page, 'schedule', 1);
    await other.page.click('#view [data-act="bg-off"]');
    assert.equal(await other.page.locator('#view .bg-offer').count(), 0);
    await settle(other.page);
    assert.equal(again.of('schedule').length, 1);
    assert.equal((await kept()).background, false);
    const rec = await other.page.evaluate(() => JSON.parse(localStorage.getItem('farsel_v2')));
    assert.deepEqual([rec.background, rec.backgroundAsked], [false, true]);
  } finally {
    await other.ctx.close();
  }
});

test('the heartbeat: "open" at start from this page load, "closed" when the page goes', async () => {
  const host$ = watchHost();
  const { ctx, page } = await openApp(browser, host, { settings: SEED, watch: host$.watch });
  try {
    const hello = await host$.nth(page, 'alive', 1);
    assert.equal(hello.method, 'POST');
    assert.match(hello.type, /^application\/json\b/);
    assert.equal(hello.body.open, true);
    assert.match(hello.body.page, /^[\w-]{8,}$/);
    // The browser's own "the page goes" (a request made while the document
    // unloads escapes the test's interception).
    await page.evaluate(() => dispatchEvent(new PageTransitionEvent('pagehide', { persisted: false })));
    const bye = await host$.nth(page, 'alive', 2);
    assert.deepEqual(bye.body, { page: hello.body.page, open: false });
    await page.evaluate(() => dispatchEvent(new PageTransitionEvent('pageshow', { persisted: true })));
    assert.deepEqual((await host$.nth(page, 'alive', 3)).body, hello.body, 'back from the cache: open again');
  } finally {
    await ctx.close();
  }
});

test('the sound sheet says when the sound plays: with the window closed only in background mode, and only under the desktop host', async () => {
  const closedOff = EN['sound.note_host_off'].replace('{keep}', EN['bg.keep']).replace('{more}', EN['nav.more']);
  for (const [where, options, note] of [
    ['a website', { settings: SEED, phone: true }, EN['sound.note']],
    ['the host, background mode off', { settings: SEED }, closedOff],
    ['the host, background mode on', { settings: { ...SEED, background: true, backgroundAsked: true } }, EN['sound.note_host_on']],
  ]) {
    const { ctx, page, errors } = await openApp(browser, host, options);
    try {
      await page.click('#view [data-sound="isha"]');
      assert.equal(await page.locator('.sheet .hint').textContent(), note, where);
      assert.deepEqual(errors, [], where);
    } finally {
      await ctx.close();
    }
  }
});
