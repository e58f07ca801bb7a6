// The adhkar view and the spoken-dhikr sheet in a real browser, on a
// controlled clock: the overview and the collections in two languages, the
// counters, the day boundary, the home shortcut, and accessibility.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { host, browser, useHost } from './harness.js';
import { EN, AR } from './shell-helpers.js';
import { bootAt, appModule, stored, BOOT_MS } from './home-helpers.js';
import { axeFindings } from './axe.js';

useHost();

const MORNING = new Date('2026-03-07T09:00:00+03:00');   // Riyadh, the context's zone
const TODAY = '2026-03-07';

const fill = (s, vars) => s.replace(/\{(\w+)\}/g, (m, k) => String(vars[k]));

// Runs in the page before any module: a speech platform with two Arabic
// voices that records each utterance and ends it at once.
function speechStub() {
  window.__spoken = [];
  const voices = [
    { name: 'Maged', lang: 'ar-SA', voiceURI: 'maged', localService: true },
    { name: 'Microsoft Shakir Online (Natural) - Arabic (Egypt)', lang: 'ar-EG', voiceURI: 'shakir', localService: false },
  ];
  const synth = {
    getVoices: () => voices,
    speak(u) {
      window.__spoken.push(u.text);
      setTimeout(() => u.onend?.(), 0);
    },
    cancel() {},
    addEventListener() {},
    removeEventListener() {},
  };
  Object.defineProperty(window, 'speechSynthesis', { configurable: true, get: () => synth });
  window.SpeechSynthesisUtterance = class { constructor(text) { this.text = text; } };
}

async function boot(at, settings = {}, opts = {}) {
  const r = await bootAt(browser, host, at, { hash: '#adhkar', settings, ...opts });
  if (opts.speech) await r.page.addInitScript(speechStub);
  return r;
}

const tileNames = (page) => page.$$eval('.ad-tile b', (els) => els.map((e) => e.textContent));
const progressLine = (page) => page.textContent('#adProg');

test('overview and a collection in English and Arabic; a tile opens its collection', async () => {
  for (const [lang, D] of [['en', EN], ['ar', AR]]) {
    const { ctx, page, errors } = await boot(MORNING, { lang });
    try {
      assert.equal(await page.textContent('#view h1'), D['adhkar.title']);
      assert.deepEqual(await tileNames(page),
        ['morning', 'evening', 'after_prayer', 'sleep', 'wake_up', 'parents', 'ruqyah'].map((id) => D[`adhkar.${id}`]));
      assert.deepEqual(await page.$$eval('.ad-badge', (els) => els.map((e) => e.textContent)), ['13', '11', '7', '5', '3', '6', '9']);
      await page.click('[data-cat="morning"]');
      assert.equal(await page.textContent('.ad-title h1'), D['adhkar.morning']);
      assert.equal(await progressLine(page), fill(D['adhkar.progress'], { done: 0, total: 13 }));
      assert.equal(await page.$$eval('.ad-card', (els) => els.length), 13);
      assert.equal(await page.$$eval('.ad-src', (els) => els.filter((e) => e.textContent.trim()).length), 13);
      const notes = await page.$$eval('.ad-ben', (els) => els.length);
      const arabicNote = await page.$$eval('.ad-note', (els) => els.map((e) => e.textContent));
      if (lang === 'en') {
        assert.equal(notes, 0);
        assert.deepEqual(arabicNote, [EN['adhkar.arabic_note']]);
      } else {
        assert.ok(notes > 0);
        assert.deepEqual(arabicNote, []);
      }
      // The cards' text is Arabic and right to left in every language.
      assert.deepEqual(await page.$eval('.ad-text', (e) => [e.lang, e.dir]), ['ar', 'rtl']);
      await page.click('[data-act="back"]');
      assert.equal(await page.$$eval('.ad-tile', (els) => els.length), 7);
      assert.deepEqual(errors, []);
    } finally {
      await ctx.close();
    }
  }
});

test('counting: 33 taps finish an item, a tap redraws only its card and keeps the scroll, the toast comes once', async () => {
  // Everything after prayer is done but the two items under test.
  const counts = { ap1: 1, ap2: 1, ap4: 33, ap5: 33, ap6: 1 };
  const { ctx, page, errors } = await boot(MORNING, { dhikr: { date: TODAY, counts } });
  try {
    await page.setViewportSize({ width: 390, height: 700 });
    await page.click('[data-cat="after_prayer"]');
    assert.equal(await progressLine(page), fill(EN['adhkar.progress'], { done: 5, total: 7 }));
    const card = '.ad-card[data-item="ap3"]';
    assert.equal(await page.textContent(`${card} .ad-n`), '33');
    assert.equal((await page.textContent(`${card} .ad-count`)).replace(/\s+/g, ' ').trim(), fill(EN['adhkar.left'], { n: 33 }));
    assert.equal(await page.textContent('.ad-card[data-item="ap7"] .ad-count span'), EN['adhkar.tap']);

    await page.$eval('.ad-card[data-item="ap7"]', (e) => e.scrollIntoView({ block: 'end' }));
    await page.$eval(card, (e) => window.scrollTo(0, e.getBoundingClientRect().top + scrollY - 120));
    const y = await page.evaluate(() => scrollY);
    assert.ok(y > 0);
    await page.evaluate(() => { window.__cards = [...document.querySelectorAll('.ad-card')]; });
    for (let i = 0; i < 32; i++) await page.click(`${card} .ad-count`);
    assert.equal(await page.evaluate(() => scrollY), y, 'counting keeps the scroll');
    assert.equal((await page.textContent(`${card} .ad-count`)).replace(/\s+/g, ' ').trim(), fill(EN['adhkar.left'], { n: 1 }));
    // The last tap finishes it, and the one still open comes into view.
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await page.click(`${card} .ad-count`);
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('.ad-card')].map((e, i) => e === window.__cards[i])),
      [true, true, false, true, true, true, true]);
    assert.notEqual(await page.evaluate(() => scrollY), y);
    const mid = await page.$eval('.ad-card[data-item="ap7"]', (e) => {
      const r = e.getBoundingClientRect();
      return (r.top + r.bottom) / 2 / innerHeight;
    });
    assert.ok(mid > 0.3 && mid < 0.7, `the open card is centred (${mid})`);
    assert.equal(await page.textContent(`${card} .ad-count`), EN['adhkar.done']);
    assert.ok(await page.$eval(`${card} .ad-count`, (b) => b.disabled));
    await page.click(`${card} .ad-count`, { force: true });
    assert.equal((await stored(page)).dhikr.counts.ap3, 33);
    assert.equal(await progressLine(page), fill(EN['adhkar.progress'], { done: 6, total: 7 }));
    assert.notEqual(await page.evaluate(() => document.querySelector('#toast')?.textContent ?? ''), EN['adhkar.all_done']);

    await page.click('.ad-card[data-item="ap7"] .ad-count');
    assert.equal(await page.textContent('#toast.on'), EN['adhkar.all_done']);
    assert.equal(await progressLine(page), fill(EN['adhkar.progress'], { done: 7, total: 7 }));
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('"Start again" clears one collection; after local midnight every collection starts at zero', async () => {
  const late = new Date('2026-03-07T23:59:00+03:00');
  const counts = { m1: 1, m2: 1, e1: 1, ap3: 12 };
  const { ctx, page } = await boot(late, { dhikr: { date: TODAY, counts } });
  try {
    await page.click('[data-cat="morning"]');
    assert.equal(await progressLine(page), fill(EN['adhkar.progress'], { done: 2, total: 13 }));
    await page.click('[data-act="restart"]');
    assert.equal(await progressLine(page), fill(EN['adhkar.progress'], { done: 0, total: 13 }));
    assert.deepEqual((await stored(page)).dhikr, { date: TODAY, counts: { e1: 1, ap3: 12 } });

    await page.click('[data-act="back"]');
    const widths = () => page.$$eval('.ad-bar span', (els) => els.map((e) => e.style.width));
    assert.equal((await widths())[1], '9%');   // 1 of 11 evening items
    await page.clock.fastForward('02:00');
    await page.click('[data-cat="evening"]');
    await page.click('[data-act="back"]');
    assert.deepEqual(await widths(), Array(7).fill('0%'));
    assert.deepEqual((await stored(page)).dhikr, { date: '2026-03-08', counts: {} });
  } finally {
    await ctx.close();
  }
});

test('targets: the home card by the hour, "adhkar:ruqyah" with headings, an unknown id shows the overview', async () => {
  for (const [at, want] of [['14:59', 'morning'], ['15:00', 'evening'], ['02:59', 'evening'], ['03:00', 'morning']]) {
    const { ctx, page } = await bootAt(browser, host, new Date(`2026-03-07T${at}:00+03:00`));
    try {
      assert.equal(await page.getAttribute('.short[data-go^="adhkar:"]', 'data-go'), `adhkar:${want}`, at);
      if (want === 'evening') {
        await page.click('.short[data-go^="adhkar:"]');
        assert.equal(await page.textContent('.ad-title h1'), EN['adhkar.evening']);
        assert.equal(await page.evaluate(() => location.hash), '#adhkar');
      }
    } finally {
      await ctx.close();
    }
  }
  const { ctx, page } = await boot(MORNING);
  try {
    // Through the shell's own navigation, as the home card uses it.
    await page.evaluate(() => { location.hash = 'home'; });
    await page.waitForSelector('.short[data-go^="adhkar:"]');
    for (const [target, heading] of [['adhkar:ruqyah', EN['adhkar.ruqyah']], ['adhkar:nope', EN['adhkar.title']], ['adhkar', EN['adhkar.title']]]) {
      await page.$eval('.short[data-go^="adhkar"]', (el, t) => { el.dataset.go = t; }, target);
      await page.click('.short[data-go^="adhkar"]');
      await page.waitForFunction(() => location.hash === '#adhkar');
      assert.equal(await page.textContent('#view h1'), heading, target);
      if (target === 'adhkar:ruqyah') {
        assert.equal(await page.$$eval('.ad-card', (els) => els.filter((e) => e.querySelector('h2.ad-h')?.textContent.trim()).length), 9);
      }
      await page.evaluate(() => { location.hash = 'home'; });
      await page.waitForSelector('.short[data-go^="adhkar"]');
    }
  } finally {
    await ctx.close();
  }
});

test('spoken sheet: switching on, the interval, the list in phrase order, listening now', async () => {
  const { ctx, page, errors } = await boot(MORNING, { spoken: { ids: [] } }, { speech: true });
  try {
    // The stub is in place for the next load of the page.
    await page.reload();
    await page.waitForSelector('#app #view > *');
    await page.clock.runFor(BOOT_MS);
    await page.waitForSelector('#app[data-ready] .ad-grid');
    const LIST = await appModule(page, 'spoken.js', (m) => m.LIST.map((p) => [p.id, m.speechText(p.ar)]));
    await page.click('[data-act="spoken"]');
    assert.equal(await page.textContent('.sheet-hd h2'), EN['sp.title']);
    const rec = () => stored(page).then((r) => r.spoken);

    await page.click('#spOn');
    assert.equal(await page.textContent('#toast.on'), fill(EN['sp.started'], { n: 15 }));
    assert.ok(await page.isChecked(`[data-id="${LIST[0][0]}"]`));
    let s = await rec();
    assert.deepEqual([s.on, s.ids, s.last], [true, [LIST[0][0]], 0]);

    await page.click('[data-every="30"]');
    assert.deepEqual(await page.$$eval('[data-every]', (els) => els.map((e) => e.getAttribute('aria-pressed'))),
      ['false', 'false', 'false', 'false', 'true', 'false']);
    await page.fill('#spEvery', '45');
    await page.press('#spEvery', 'Enter');
    assert.deepEqual(await page.$$eval('[aria-pressed="true"]', (els) => els.length), 0);
    assert.equal((await rec()).every, 45);
    await page.fill('#spEvery', '0');
    await page.press('#spEvery', 'Enter');
    assert.equal(await page.inputValue('#spEvery'), '');
    assert.equal((await rec()).every, 45);

    // Ticked out of order, stored in the list's order.
    await page.check('[data-id="hawqala"]');
    await page.check('[data-id="salawat_full"]');
    assert.deepEqual((await rec()).ids, ['salawat_sayyidina', 'salawat_full', 'hawqala']);
    for (const id of ['salawat_sayyidina', 'salawat_full', 'hawqala']) await page.uncheck(`[data-id="${id}"]`);
    assert.equal(await page.textContent('#toast.on'), EN['sp.need_one']);
    assert.deepEqual((await rec()).ids, []);
    await page.check('[data-id="takbir"]');
    await page.check('[data-id="tahlil"]');

    // The voice list: the Egyptian network voice first, named plainly.
    assert.deepEqual(await page.$$eval('#spVoice option', (els) => els.map((e) => e.textContent)),
      [`Shakir Online (Natural) · ${EN['sp.voice_eg']}`, 'Maged · ar-SA']);

    // "Listen now" reads the next item each time (the chime is off here).
    await page.uncheck('#spChime');
    const spoken = () => page.evaluate(() => window.__spoken);
    await page.click('[data-act="test"]');
    await page.click('[data-act="test"]');
    await page.click('[data-act="test"]');
    const text = (id) => LIST.find((p) => p[0] === id)[1];
    assert.deepEqual(await spoken(), [text('tahlil'), text('takbir'), text('tahlil')]);
    assert.equal((await rec()).i, 1);
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

async function audit(page, what) {
  assert.deepEqual(await axeFindings(page, what, { serious: true }), []);
}

test('accessibility of the overview, a collection and the sheet, light and dark, English and Arabic', async () => {
  for (const lang of ['en', 'ar']) {
    for (const scheme of ['light', 'dark']) {
      const { ctx, page } = await bootAt(browser, host, MORNING, {
        hash: '#adhkar', lang, settings: { theme: scheme, dhikr: { date: TODAY, counts: { daily_ikhlas_morning: 3 } } },
      });
      try {
        // axe waits on timers of its own: the page's timers run from here
        // on, while its time stays at the instant it booted at.
        await page.clock.setFixedTime(MORNING);
        await page.clock.resume();
        await audit(page, `overview ${lang} ${scheme}`);
        await page.click('[data-cat="morning"]');
        await audit(page, `morning ${lang} ${scheme}`);
        await page.click('[data-act="back"]');
        await page.click('[data-act="spoken"]');
        await audit(page, `spoken ${lang} ${scheme}`);
      } finally {
        await ctx.close();
      }
    }
  }
});
