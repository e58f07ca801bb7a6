// The page's side of the desktop host's schedule: what it posts, and when.
import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { parseHTML } from 'linkedom';
import { install } from './helpers/browser.js';
import { vendorAdhan } from './helpers/adhan.js';

install({ timeZone: 'Asia/Riyadh' });
vendorAdhan();
globalThis.document = parseHTML('<!doctype html><html lang="en"><head><meta name="app-version" content="98b24718aa"></head><body></body></html>').document;
globalThis.location = { hostname: '127.0.0.1', href: 'http://127.0.0.1:47811/' };

// Every request to the host, with its parsed body; `answer` is the host's reply.
const posts = [];
let answer = () => ({ status: 204, ok: true });
globalThis.fetch = async (url, init = {}) => {
  const u = String(url);
  if (u.startsWith('/__farsel/')) {
    posts.push({ path: u, init, body: JSON.parse(init.body) });
    return answer();
  }
  const code = u.match(/\/i18n\/([a-z]+)\.json$/)?.[1];
  const text = readFileSync(new URL(`../../app/i18n/${code}.json`, import.meta.url), 'utf8');
  return { ok: true, status: 200, json: async () => JSON.parse(text) };
};
let pageId = '';
const take = () => posts.splice(0).map(({ path, body }) => [path, body]);

const { state, setSound, setBackground, setStartAtSignIn, save } = await import('../../app/src/store.js');
const { t, setLang } = await import('../../app/src/i18n.js');
await setLang('en');
const { adhanSchedule } = await import('../../app/src/native.js');
const D = await import('../../app/src/desktop-host.js');

const RIYADH = { name: 'Riyadh', cc: 'SA', lat: 24.7136, lon: 46.6753, tz: 'Asia/Riyadh', source: 'city' };
const EARLY = new Date('2026-03-07T00:00:00Z');   // 03:00 in Riyadh, before fajr
state.location = { ...RIYADH };

// The shell's timer function, recorded: period to the function it runs.
const timers = new Map();
const every = (ms, fn) => timers.set(ms, fn);

mock.timers.enable({ apis: ['Date', 'setTimeout'], now: EARLY.getTime() });
const settle = async () => {
  mock.timers.tick(200);               // the settings' debounced write and its event
  for (let i = 0; i < 5; i++) await Promise.resolve();
};

test('nothing is posted on the website or in the Android wrapper', () => {
  const cases = [
    ['website', () => { globalThis.location.hostname = 'farsel.example'; }],
    ['Android wrapper on the loopback address', () => { globalThis.Android = { scheduleAdhan() {} }; }],
  ];
  for (const [what, set] of cases) {
    set();
    try {
      const win = new EventTarget();
      D.start(every, win);
      D.beat(false);
      D.syncHost(true);
      win.dispatchEvent(new Event('pagehide'));
      assert.deepEqual([take(), timers.size], [[], 0], what);
    } finally {
      globalThis.location.hostname = '127.0.0.1';
      delete globalThis.Android;
    }
  }
});

test('at start: the heartbeat and the schedule with both choices, as JSON from this origin', () => {
  D.start(every);
  assert.deepEqual([...timers.keys()], [20 * 1000, 10 * 60 * 1000]);
  const [alive, schedule] = posts;
  for (const p of posts) {
    assert.equal(p.init.method, 'POST');
    assert.equal(p.init.headers['Content-Type'], 'application/json');
  }
  assert.deepEqual(take(), [
    ['/__farsel/alive', { page: alive.body.page, open: true }],
    ['/__farsel/schedule', { background: false, startAtSignIn: false, entries: adhanSchedule(state, EARLY, t) }],
  ]);
  pageId = alive.body.page;
  assert.match(pageId, /^[\w-]{8,}$/);
  assert.equal(schedule.body.entries.length, 35);
  assert.deepEqual(Object.keys(schedule.body.entries[0]), ['at', 'id', 'title', 'body', 'sound', 'stop']);
});

test('the schedule goes again only when it changed: a new adhan sound, a choice, the week moving on', async () => {
  const tenMinutes = timers.get(10 * 60 * 1000);
  save();
  await settle();
  tenMinutes();
  assert.deepEqual(take(), [], 'a save or the timer with the same schedule posts nothing');

  setSound(['fajr', 'dhuhr', 'asr', 'maghrib', 'isha'], 'adhan-haram-makki');
  await settle();
  const [[path, body]] = take();
  assert.equal(path, '/__farsel/schedule');
  assert.ok(body.entries.every((e) => e.sound === 'audio/haram-makki.mp3'));
  tenMinutes();
  assert.deepEqual(take(), []);

  setBackground(true);
  await settle();
  setStartAtSignIn(true);
  await settle();
  assert.deepEqual(take().map(([, b]) => [b.background, b.startAtSignIn]), [[true, false], [true, true]]);

  // Once fajr has passed, its entry leaves the list and the timer posts again.
  mock.timers.setTime(body.entries[0].at + 1000);
  tenMinutes();
  const [[, later]] = take();
  assert.deepEqual(later.entries, body.entries.slice(1));
});

test('a host that did not answer, or failed, gets the same schedule again; one that refused does not', async () => {
  const cases = [
    // the host's answer, whether the next unforced call posts again
    [() => { throw new TypeError('Failed to fetch'); }, true],
    [() => ({ status: 503, ok: false }), true],
    [() => ({ status: 400, ok: false }), false],
    [() => ({ status: 403, ok: false }), false],
    [() => ({ status: 204, ok: true }), false],
  ];
  try {
    for (const [reply, again] of cases) {
      answer = reply;
      await D.syncHost(true);
      answer = () => ({ status: 204, ok: true });
      await D.syncHost();
      assert.equal(take().length, again ? 2 : 1, String(reply));
    }
  } finally {
    answer = () => ({ status: 204, ok: true });
  }
});

test('the heartbeat: every 20 s, a last beat that outlives the page, and again when it comes back', () => {
  timers.get(20 * 1000)();
  const beats = () => posts.splice(0).map((p) => [p.body.page === pageId, p.body.open, p.init.keepalive === true]);
  assert.deepEqual(beats(), [[true, true, false]]);
  dispatchEvent(new Event('pagehide'));
  assert.deepEqual(beats(), [[true, false, true]]);
  dispatchEvent(Object.assign(new Event('pageshow'), { persisted: false }));
  assert.deepEqual(beats(), [], 'a first show is the start, already counted');
  dispatchEvent(Object.assign(new Event('pageshow'), { persisted: true }));
  assert.deepEqual(beats(), [[true, true, false]]);
});
