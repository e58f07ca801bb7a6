import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { parseHTML } from 'linkedom';
import { install, fetchStub, jsonResponse } from './helpers/browser.js';
import { vendorAdhan } from './helpers/adhan.js';

install();
vendorAdhan();
const { document } = parseHTML('<!doctype html><html lang="en"><head><meta name="app-version" content="98b24718aa"><meta name="app-release" content="2.6.0"><meta name="app-site" content="https://farsel.example"></head><body></body></html>');
globalThis.document = document;
globalThis.location = { hostname: 'farsel.example', href: 'https://farsel.example/quran/' };

// The dictionaries load from the payload folder.
globalThis.fetch = async (url) => {
  const u = new URL(url);
  if (u.protocol === 'file:') return jsonResponse(JSON.parse(readFileSync(u, 'utf8')));
  throw new Error('offline');
};
const i18n = await import('../../app/src/i18n.js');
await i18n.setLang('en');
const { state, spokenSettings } = await import('../../app/src/store.js');
const more = await import('../../app/src/views/more.js');
const reminders = await import('../../app/src/reminders.js');
const stats = await import('../../app/src/stats.js');
const EN = JSON.parse(readFileSync(new URL('../../app/i18n/en.json', import.meta.url), 'utf8'));

test('new reminders: kinds, defaults and clamps', () => {
  const cases = [
    [{ kind: 'interval', every: '5' }, { intervalMinutes: 15 }],
    [{ kind: 'interval', every: '1000' }, { intervalMinutes: 720 }],
    [{ kind: 'interval', every: '' }, { intervalMinutes: 120 }],
    [{ kind: 'interval', every: 'abc' }, { intervalMinutes: 120 }],
    [{ kind: 'interval', every: '45' }, { intervalMinutes: 45 }],
    [{ kind: 'after_prayer', prayer: 'asr', minutes: '200' }, { afterPrayerName: 'asr', afterPrayerMinutes: 180 }],
    [{ kind: 'after_prayer', prayer: 'maghrib', minutes: '' }, { afterPrayerName: 'maghrib', afterPrayerMinutes: 0 }],
    [{ kind: 'after_prayer', prayer: 'isha', minutes: '-20' }, { afterPrayerName: 'isha', afterPrayerMinutes: 0 }],
    [{ kind: 'after_prayer', prayer: 'sunrise', minutes: '10' }, { afterPrayerName: 'fajr', afterPrayerMinutes: 10 }],
    [{ kind: 'fixed', time: '21:30' }, { fixedTime: '21:30' }],
    [{ kind: 'fixed', time: '' }, { fixedTime: '08:00' }],
  ];
  for (const [input, want] of cases) {
    const r = reminders.newReminder({ title: '  Kahf  ', text: ' read it ', ...input }, 1700000000000);
    assert.deepEqual(r, {
      id: 'rem_1700000000000', title: 'Kahf', type: 'custom', scheduleType: input.kind, isEnabled: true,
      customText: 'read it', startHour: 6, endHour: 23, ...want,
    }, JSON.stringify(input));
  }
});

test('schedule lines of the three kinds, with their fallbacks', () => {
  const cases = [
    [{ scheduleType: 'fixed', fixedTime: '07:15' }, 'Every day at 07:15'],
    [{ scheduleType: 'fixed' }, 'Every day at '],
    [{ scheduleType: 'after_prayer', afterPrayerName: 'asr', afterPrayerMinutes: 10 }, '10 minutes after Asr'],
    [{ scheduleType: 'after_prayer', afterPrayerName: 'fajr' }, '0 minutes after Fajr'],
    [{ scheduleType: 'interval', intervalMinutes: 30 }, 'Every 30 minutes'],
    [{ scheduleType: 'other' }, 'Every 120 minutes'],
  ];
  for (const [r, want] of cases) assert.equal(reminders.scheduleText(r), want);
});

test('statistics: request shapes, accepted and refused answers', async () => {
  const answers = [
    [() => jsonResponse({ views: 1200, downloads: 34 }), { views: 1200, downloads: 34 }],
    [() => jsonResponse({ views: 12.5, downloads: 34 }), null],
    [() => jsonResponse({ views: '12', downloads: 34 }), null],
    [() => jsonResponse({ views: 9007199254740992, downloads: 1 }), null],
    [() => jsonResponse({ views: 1, downloads: 2 }, 404), null],
    [() => ({ ok: true, status: 200, json: async () => { throw new SyntaxError('bad'); } }), null],
    [() => { throw new TypeError('offline'); }, null],
  ];
  const saved = globalThis.fetch;
  try {
    for (const [answer, want] of answers) {
      globalThis.fetch = fetchStub(answer);
      assert.deepEqual(await stats.loadStats(true), want);
      const { url, init } = globalThis.fetch.calls[0];
      assert.equal(url, 'stats.php');
      assert.deepEqual(init, {
        method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{"event":"view"}', cache: 'no-store',
      });
    }
    globalThis.fetch = fetchStub(() => jsonResponse({ views: 5, downloads: 6 }));
    assert.deepEqual(await stats.loadStats(false), { views: 5, downloads: 6 });
    assert.deepEqual(globalThis.fetch.calls[0].init, { cache: 'no-store' });
  } finally {
    globalThis.fetch = saved;
  }
});

test('statistics: the totals show on the website; the desktop host asks nothing and shows nothing', async () => {
  const saved = globalThis.fetch;
  const paragraph = () => parseHTML(`<div>${more.html(api())}</div>`).document.querySelector('#moreStats').textContent;
  try {
    globalThis.fetch = fetchStub(() => jsonResponse({ views: 1200, downloads: 34 }));
    await stats.loadStats(false);
    assert.equal(paragraph(), EN['app.stats'].replace('{views}', '1,200').replace('{downloads}', '34'));
    for (const hostname of ['127.0.0.1', 'localhost']) {
      globalThis.location.hostname = hostname;
      globalThis.fetch = fetchStub(() => jsonResponse({ views: 1200, downloads: 34 }));
      for (const countView of [true, false]) assert.equal(await stats.loadStats(countView), null, hostname);
      assert.equal(globalThis.fetch.calls.length, 0, hostname);
      assert.ok(stats.statsTried());
      assert.equal(paragraph(), '', hostname);
    }
  } finally {
    globalThis.fetch = saved;
    globalThis.location.hostname = 'farsel.example';
  }
});

test('reminder times: every 5 minutes, written in the interface language with Latin digits, 08:00 chosen', async () => {
  const options = () => [...parseHTML(`<select>${more.timeOptions()}</select>`).document.querySelectorAll('option')];
  const cases = [
    ['en', 'auto', '8:00 AM', '9:30 PM'],
    ['ar', 'auto', '8:00 ص', '9:30 م'],
    ['ur', 'auto', '8:00 صبح', '9:30 رات'],
    ['de', 'auto', '8:00', '21:30'],
    ['en', '24', '08:00', '21:30'],
  ];
  try {
    for (const [code, hour12, eight, late] of cases) {
      await i18n.setLang(code);
      state.hour12 = hour12;
      const opts = options();
      assert.equal(opts.length, 288, code);
      assert.deepEqual(opts.filter((o) => o.selected).map((o) => o.value), ['08:00'], code);
      const label = (v) => opts.find((o) => o.value === v).textContent.replace(/\s/g, ' ');
      assert.deepEqual([label('08:00'), label('21:30')], [eight, late], `${code} ${hour12}`);
      if (code !== 'en') assert.ok(opts.every((o) => !/[A-Za-z]/.test(o.textContent)), code);
    }
    assert.deepEqual(options().slice(0, 3).map((o) => o.value), ['00:00', '00:05', '00:10']);
  } finally {
    state.hour12 = 'auto';
    await i18n.setLang('en');
  }
});

const api = (installed = false) => ({ isInstalled: () => installed });
const acts = (html) => {
  const { document: d } = parseHTML(`<div>${html}</div>`);
  return {
    acts: [...d.querySelectorAll('[data-act]')].map((el) => el.dataset.act),
    links: [...d.querySelectorAll('a.m-row')].map((a) => a.getAttribute('href')),
    phoneRows: ['haptics', 'compass'].filter((k) => d.querySelector(`[data-set="${k}"], [data-perm="${k}"]`)),
  };
};

test('app rows by host: website, desktop host, Android wrapper, installed', () => {
  const apk = 'https://farsel.example/quran/download.php?f=apk';
  const exe = 'https://farsel.example/quran/download.php?f=exe';
  const online = 'https://farsel.example/quran/';
  const phone = ['haptics', 'compass'];
  // The desktop host is a computer: no phone rows, nothing to install.
  const cases = [
    ['website', 'farsel.example', false, false, [apk, exe, online], true, phone],
    ['desktop host', '127.0.0.1', false, false, [online], false, []],
    ['localhost', 'localhost', false, false, [online], false, []],
    ['Android wrapper', 'farsel.example', true, false, [exe, online], true, phone],
    ['installed', 'farsel.example', false, true, [apk, exe, online], false, phone],
  ];
  for (const [what, hostname, android, installed, links, installRow, phoneRows] of cases) {
    globalThis.location.hostname = hostname;
    if (android) globalThis.Android = {};
    try {
      const got = acts(more.html(api(installed)));
      assert.deepEqual(got.links, links, what);
      assert.equal(got.acts.includes('install'), installRow, what);
      assert.deepEqual(got.phoneRows, phoneRows, what);
    } finally {
      delete globalThis.Android;
      globalThis.location.hostname = 'farsel.example';
    }
  }
});

test('version line: the build id cut to six digits', () => {
  assert.equal(more.versionLine(), EN['upd.check_p'].replace('{v}', '2.6') + ' · 98b247');
});

test('first drawing fills and saves the default reminders; only the user\'s own can be deleted', async () => {
  state.reminders = null;
  const root = document.createElement('main');
  document.body.appendChild(root);
  globalThis.fetch = fetchStub(() => jsonResponse({}, 404));
  more.render(root, api());
  assert.equal(state.reminders.length, 6);
  assert.equal(root.querySelectorAll('.m-rem').length, 6);
  assert.equal(root.querySelectorAll('[data-del]').length, 0);
  state.reminders.push(reminders.newReminder({ title: 'Mine', kind: 'interval', every: '60' }, 5));
  more.render(root, api());
  assert.deepEqual([...root.querySelectorAll('[data-del]')].map((b) => b.dataset.del), ['rem_5']);
  assert.equal(root.querySelector('[data-rem="rem_5"]').getAttribute('aria-label'), 'Mine');
});

// The switch announces readings every so often: with no phrase chosen it
// chooses the first, as the settings sheet does, or none would ever come.
test('switching spoken remembrance on with no phrase chosen chooses the first phrase', async () => {
  const { LIST } = await import('../../app/src/spoken.js');
  state.spoken = spokenSettings({ on: false, ids: [], i: 3, last: 123 });
  const root = document.createElement('main');
  document.body.appendChild(root);
  globalThis.fetch = fetchStub(() => jsonResponse({}, 404));
  more.render(root, api());
  const box = root.querySelector('[data-set="spoken"]');
  box.checked = true;
  root.onchange({ target: box });
  assert.deepEqual([state.spoken.on, state.spoken.ids, state.spoken.i, state.spoken.last], [true, [LIST[0].id], 0, 0]);
  assert.equal(document.getElementById('toast').textContent, EN['sp.started'].replace('{n}', '15'));
  // Off and on again keeps the choice.
  state.spoken.ids = [LIST[2].id];
  for (const on of [false, true]) {
    const b = root.querySelector('[data-set="spoken"]');
    b.checked = on;
    root.onchange({ target: b });
  }
  assert.deepEqual([state.spoken.on, state.spoken.ids], [true, [LIST[2].id]]);
});

test('keeping the adhan with the window closed: two switches under the desktop host only, the second only with the first', () => {
  const root = document.createElement('main');
  document.body.appendChild(root);
  globalThis.fetch = fetchStub(() => jsonResponse({}, 404));
  const cases = [
    ['website', 'farsel.example', false, false],
    ['Android wrapper on the loopback address', '127.0.0.1', true, false],
    ['desktop host', '127.0.0.1', false, true],
  ];
  for (const [what, hostname, android, shown] of cases) {
    globalThis.location.hostname = hostname;
    if (android) globalThis.Android = {};
    try {
      more.render(root, api());
      assert.equal(root.querySelectorAll('[data-set="background"], [data-set="startAtSignIn"]').length, shown ? 2 : 0, what);
    } finally {
      delete globalThis.Android;
    }
  }
  try {
    const box = (name) => root.querySelector(`[data-set="${name}"]`);
    // Each change, then the page as drawn afresh.
    const flip = (name, on) => {
      box(name).checked = on;
      root.onchange({ target: box(name) });
      more.render(root, api());
    };
    const seen = () => [state.background, state.startAtSignIn, box('startAtSignIn').hasAttribute('disabled'), box('startAtSignIn').hasAttribute('checked')];
    assert.deepEqual(seen(), [false, false, true, false]);
    assert.equal(box('background').getAttribute('aria-label'), EN['bg.keep']);
    flip('background', true);
    assert.deepEqual(seen(), [true, false, false, false]);
    flip('startAtSignIn', true);
    assert.deepEqual(seen(), [true, true, false, true]);
    flip('background', false);
    assert.deepEqual(seen(), [false, false, true, false], 'off again takes the start at sign-in along');
  } finally {
    globalThis.location.hostname = 'farsel.example';
  }
});
