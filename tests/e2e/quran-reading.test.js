import { test } from 'node:test';
import assert from 'node:assert/strict';
import { host, browser, useHost, newContext } from './harness.js';

useHost();

const LONDON = { name: 'London', cc: 'GB', lat: 51.5074, lon: -0.1278, tz: 'Europe/London', source: 'city' };

// The widest word space of the first verses of the open surah, as a multiple
// of a plain space of the same text, and the widest translation line.
function measure() {
  const art = document.querySelector('#quranText');
  const probe = document.createElement('p');
  probe.className = 'q-p';
  probe.style.textAlign = 'start';
  probe.textContent = 'بِسۡمِ ٱللَّهِ';
  art.prepend(probe);
  const r = document.createRange();
  const width = (node, i) => {
    r.setStart(node, i);
    r.setEnd(node, i + 1);
    return r.getBoundingClientRect().width;
  };
  const plain = width(probe.firstChild, probe.textContent.indexOf(' '));
  probe.remove();
  // Every space of the Arabic (inside verses and between them), over the
  // first screens.
  let widest = 0;
  let seen = 0;
  const walk = document.createTreeWalker(art, NodeFilter.SHOW_TEXT, {
    acceptNode: (n) => (n.parentElement.closest('.q-p, .q-va') && !n.parentElement.closest('.ae')
      ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_REJECT),
  });
  for (let node = walk.nextNode(); node && seen < 600; node = walk.nextNode()) {
    for (let i = 0; i < node.length; i++) {
      if (node.data[i] !== ' ' && node.data[i] !== '\u00A0') continue;
      widest = Math.max(widest, width(node, i));
      seen++;
    }
  }
  const fs = parseFloat(getComputedStyle(art).fontSize);
  const mn = [...art.querySelectorAll('.q-mn')].slice(0, 20);
  return {
    gap: widest / plain,
    measure: Math.max(0, ...mn.map((p) => p.getBoundingClientRect().width / parseFloat(getComputedStyle(p).fontSize))),
    meaningAlign: mn.map((p) => getComputedStyle(p).textAlign).find((a) => a !== 'start') || 'start',
    fs,
  };
}

test('no word space of the reader opens wider than about twice its width, at any size', async () => {
  const cases = [
    // [viewport width, text scale, display]
    [390, 1, 'ar'], [390, 1.8, 'ar'], [390, 0.8, 'all'],
    [1280, 0.8, 'ar'], [1280, 1.8, 'ar'], [1280, 1, 'meaning'], [1280, 1.8, 'all'],
  ];
  for (const [w, scale, show] of cases) {
    const ctx = await newContext(browser, { viewport: { width: w, height: 900 } });
    await ctx.addInitScript((r) => localStorage.setItem('farsel_v2', JSON.stringify(r)),
      { lang: 'en', onboarded: true, location: LONDON, fontQuran: scale, quranShow: show });
    const page = await ctx.newPage();
    await page.goto(`${host.url}#quran`);
    await page.click('.q-list [data-surah="2"]');
    await page.waitForSelector('.ayah[data-a="20"]');
    await page.evaluate(() => document.fonts.ready);
    const m = await page.evaluate(measure);
    const label = `${w} px, scale ${scale}, ${show}`;
    assert.ok(m.gap <= 2.1, `${label}: a space ${m.gap.toFixed(2)} times its width`);
    if (show !== 'ar') {
      assert.equal(m.meaningAlign, 'start', label);
      assert.ok(m.measure <= 38.5, `${label}: meaning lines of ${m.measure.toFixed(1)} em`);
    }
    await ctx.close();
  }
});
