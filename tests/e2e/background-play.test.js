// The adhan with the window closed, the host's side: a host in background
// mode sounds the due entry itself, through a stand-in player that notes
// when it ran and with what, but only while no window of the app is open.
// The host's clock starts a few seconds before the prayer, so nothing waits
// for a real prayer time.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, readFileSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startHost, launchBrowser, PAYLOAD, QUIET_TIME } from './harness.js';
import { openApp } from './shell-helpers.js';
import { RIYADH } from './home-helpers.js';

const SEED = { lang: 'en', onboarded: true, location: RIYADH, background: true, backgroundAsked: true };
// From the host's start to the entry: time for it to start and for the page
// to load and post, with room to spare on a busy machine.
const LEAD = 6000;

let home, log, player, browser, week;

// One host at a time on the shared private home (so each start finds what the
// last one kept), its clock starting at `now`; `fn(host, real)` runs while it
// serves. The host's clock read `now` at some real time between
// `real.started` and `real.answered`.
async function withHost(now, fn, hostHome = home) {
  const started = Date.now();
  const host = await startHost({ home: hostHome, env: { FARSEL_TEST_NOW: String(now), FARSEL_TEST_PLAYER: player } });
  try {
    return await fn(host, { started, answered: Date.now() });
  } finally {
    await host.stop();
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, Math.max(0, ms)));

const kept = async (host) => (await fetch(new URL('/__farsel/schedule', host.url))).json();

// What the stand-in player was run with: [real time in ms, file] per run.
const played = () => (existsSync(log) ? readFileSync(log, 'utf8').trim().split('\n') : [])
  .map((line) => [Number(line.slice(0, line.indexOf(' '))), line.slice(line.indexOf(' ') + 1)]);

// Opens the app with its clock at `now` and waits until the host took the
// page's first heartbeat and schedule.
async function openPosted(host, now) {
  const took = {};
  const watch = (ctx) => ctx.on('response', (res) => {
    const path = new URL(res.url()).pathname.match(/^\/__farsel\/(schedule|alive)$/)?.[1];
    if (path && res.request().method() === 'POST') took[path] ??= res.status();
  });
  const app = await openApp(browser, host, { settings: SEED, watch, context: { clock: new Date(now) } });
  const deadline = Date.now() + 5000;
  while (Object.keys(took).length < 2 && Date.now() < deadline) await sleep(50);
  assert.deepEqual(took, { alive: 204, schedule: 204 }, 'the host took the page\'s heartbeat and schedule');
  return app;
}

// The same for a host whose clock began at `now`, LEAD before the page's
// first entry; checks the page was heard before that entry was due (else
// the test would prove nothing) and returns the entry as the host keeps it.
async function openBeforeDue(host, real, now) {
  const app = await openPosted(host, now);
  assert.ok(Date.now() - real.started < LEAD, 'the page was heard before its first entry was due');
  const [entry] = (await kept(host)).entries;
  assert.equal(entry.at - now, LEAD);
  return { ...app, entry };
}

before(async () => {
  home = mkdtempSync(join(tmpdir(), 'farsel-resident-'));
  log = join(home, 'played.log');
  player = join(home, 'player');
  writeFileSync(player, `#!/bin/sh\necho "$(date +%s%3N) $1" >> '${log}'\n`, { mode: 0o755 });
  browser = await launchBrowser();
  // The user turned background mode on in an earlier session: each host
  // below starts resident, as it does at sign-in. This also gives the week.
  week = await withHost(QUIET_TIME.getTime(), async (host) => {
    const { ctx } = await openPosted(host, QUIET_TIME);
    try {
      const s = await kept(host);
      assert.equal(s.background, true);
      return s.entries;
    } finally {
      await ctx.close();
    }
  });
});

after(async () => {
  await browser?.close();
  if (home) rmSync(home, { recursive: true, force: true });
});

test('while a window is open the host leaves the due entry to it, and does not sound it later', async () => {
  const dhuhr = week.find((e) => e.id === 'dhuhr').at;
  await withHost(dhuhr - LEAD, async (host, real) => {
    const { ctx, page, entry } = await openBeforeDue(host, real, dhuhr - LEAD);
    try {
      assert.equal(entry.id, 'dhuhr');
      // Past the due time by the host's clock, then the window goes.
      await sleep(real.answered + LEAD + 1500 - Date.now());
      await page.close();
      await sleep(1000);
      assert.deepEqual(played(), []);
    } finally {
      await ctx.close();
    }
  });
});

test('with the window closed the host plays the due entry once, at its time, with its sound', async () => {
  const asr = week.find((e) => e.id === 'asr').at;
  await withHost(asr - LEAD, async (host, real) => {
    const { ctx, page, entry } = await openBeforeDue(host, real, asr - LEAD);
    assert.equal(entry.id, 'asr');
    // The page says goodbye as it goes: no window open. (Its context stays
    // until the end, so the goodbye it sends while unloading is not cut off.)
    await page.close();
    const deadline = real.answered + LEAD + 5000;
    while (!played().length && Date.now() < deadline) await sleep(50);
    await sleep(500);    // a second run would come by now
    const runs = played();
    assert.equal(runs.length, 1, 'played once');
    const [[at, file]] = runs;
    // Due when the host's clock reaches the entry: LEAD after the host read
    // its start time, some moment between `started` and `answered`.
    assert.ok(at >= real.started + LEAD, `not before its time (${at - real.started - LEAD} ms)`);
    assert.ok(at <= real.answered + LEAD + 1500, `at its time (${at - real.answered - LEAD} ms late)`);
    assert.match(entry.sound, /^audio\/.+\.mp3$/);
    assert.ok(file.startsWith(host.dataDir), 'a file of the host\'s data folder');
    assert.ok(readFileSync(file).equals(readFileSync(join(PAYLOAD, entry.sound))), 'the entry\'s sound');
    await ctx.close();
  });
});

test('a host waiting for idleness takes background mode up as soon as the page posts it', async () => {
  const isha = week.find((e) => e.id === 'isha').at;
  const fresh = mkdtempSync(join(tmpdir(), 'farsel-idle-'));
  try {
    const before = played().length;
    await withHost(isha - LEAD, async (host, real) => {
      const { ctx, page, entry } = await openBeforeDue(host, real, isha - LEAD);
      try {
        assert.equal(entry.id, 'isha');
        await page.close();
        const deadline = real.answered + LEAD + 5000;
        while (played().length === before && Date.now() < deadline) await sleep(50);
        const runs = played().slice(before);
        assert.equal(runs.length, 1, 'played once');
        assert.ok(runs[0][0] <= real.answered + LEAD + 1500, `at its time (${runs[0][0] - real.answered - LEAD} ms late)`);
      } finally {
        await ctx.close();
      }
    }, fresh);
  } finally {
    rmSync(fresh, { recursive: true, force: true });
  }
});
