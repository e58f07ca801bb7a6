// The layouts by the window's size, measured by bounding boxes: the home
// dashboard above the fold of a laptop screen and across a wide one, the
// Quran list beside the reader, the compact window kept beside other work,
// no sideways scrolling on a narrow phone at the largest text size; the
// window title that follows the next prayer, and the text size setting.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { host, browser, useHost } from './harness.js';
import { bootAt, timesAt, appModule, stored, MIN } from './home-helpers.js';
import { EN, AR } from './shell-helpers.js';

useHost();

// 10:00 in Riyadh, in Ramadan: the panel carries its extra lines (imsak,
// iftar and the countdown to iftar), the tallest it gets.
const AT = new Date('2026-03-07T07:00:00Z');

async function open(size, opts = {}) {
  const booted = await bootAt(browser, host, AT, opts);
  await booted.page.setViewportSize(size);
  return booted;
}

// Boxes of every element matching a selector, in page pixels, once the
// fonts are in (a face arriving later would move them).
const boxes = (page, sel) => page.evaluate(async (s) => {
  await document.fonts.ready;
  return [...document.querySelectorAll(s)].map((e) => {
    const r = e.getBoundingClientRect();
    return { x: r.left, y: r.top, r: r.right, b: r.bottom, w: r.width, h: r.height, shown: r.width > 0 && r.height > 0 };
  });
}, sel);

const within = (b, size) => b.shown && b.x >= 0 && b.y >= 0 && b.r <= size.width + 0.5 && b.b <= size.height + 0.5;

test('home on a computer: panel and times on one side, the cards on the other, all above the fold', async () => {
  const cases = [
    ['en', { width: 1280, height: 800 }, 0.75],
    ['ar', { width: 1280, height: 800 }, 0.75],
    ['en', { width: 1920, height: 1080 }, 0.8],
  ];
  for (const [lang, size, share] of cases) {
    const { ctx, page } = await open(size, { lang });
    try {
      const label = `${lang} ${size.width}x${size.height}`;
      const [sky] = await boxes(page, '.sky');
      const rows = await boxes(page, '.trow');
      const cards = await boxes(page, '.shorts > .short');
      assert.equal(rows.length, 6, label);
      assert.equal(cards.length, 5, `${label}: adhkar, reading, radio, download and rates`);
      for (const b of [sky, ...rows, ...cards]) assert.ok(within(b, size), `${label}: ${JSON.stringify(b)} above the fold`);
      // The cards stand beside the panel, on the side that comes second in
      // the reading direction.
      const side = lang === 'ar' ? cards.every((c) => c.r <= sky.x) : cards.every((c) => c.x >= sky.r);
      assert.ok(side, `${label}: cards beside the panel`);
      // The window is used: from the navigation's start to the content's end.
      const used = await page.evaluate(() => {
        const els = [document.getElementById('tabs'), ...document.querySelectorAll('#view .top, #view .dash')];
        const rs = els.map((e) => e.getBoundingClientRect());
        return (Math.max(...rs.map((r) => r.right)) - Math.min(...rs.map((r) => r.left))) / innerWidth;
      });
      assert.ok(used >= share, `${label}: ${used.toFixed(2)} of the width used`);
    } finally {
      await ctx.close();
    }
  }
});

test('on a phone the home view stays one column, cards under the times', async () => {
  const { ctx, page } = await open({ width: 390, height: 844 });
  try {
    const [times, method, ...cards] = await boxes(page, '.times, .method, .shorts > .short');
    assert.ok(method.y >= times.b, 'the method card follows the times');
    assert.ok(cards.every((c) => c.y >= method.b), 'the cards follow the method card');
    assert.ok(cards.every((c) => c.x >= 0 && c.r <= 390));
  } finally {
    await ctx.close();
  }
});

test('the Quran reader has the surah list beside it at a reading measure; a phone has none', async () => {
  const { ctx, page } = await open({ width: 1280, height: 800 }, { hash: '#quran' });
  try {
    await page.click('.q-list [data-surah="2"]');
    await page.waitForSelector('#quranText .ayah');
    const [side] = await boxes(page, '.q-side');
    const [text] = await boxes(page, '#quranText');
    assert.ok(side.shown && side.r <= text.x, 'the list stands before the text');
    assert.ok(text.w <= 820 && text.w >= 560, `a reading measure: ${text.w} px`);
    assert.equal(await page.getAttribute('.q-side [aria-current]', 'data-surah'), '2');
    // The list opens another surah in place.
    await page.click('.q-side [data-surah="36"]');
    await page.waitForFunction(() => document.querySelector('.q-side [aria-current]')?.dataset.surah === '36');
    assert.equal(await page.textContent('.q-title h1'), 'يس');

    await page.setViewportSize({ width: 390, height: 844 });
    assert.deepEqual((await boxes(page, '.q-side')).map((b) => b.shown), [false]);
  } finally {
    await ctx.close();
  }
});

test('a small window beside other work shows the next prayer, its countdown and the six times only', async () => {
  const size = { width: 420, height: 560 };
  for (const lang of ['en', 'ar']) {
    const { ctx, page } = await open(size, { lang });
    try {
      for (const sel of ['.sky-next span', '.countdown']) {
        assert.ok(within((await boxes(page, sel))[0], size), `${lang}: ${sel} in view`);
      }
      const rows = await boxes(page, '.trow');
      assert.equal(rows.filter((b) => within(b, size)).length, 6, `${lang}: six times in view`);
      for (const sel of ['.top', '.banner', '.sky-date', '.arc', '.method', '.shorts', '.tmore']) {
        assert.ok((await boxes(page, sel)).every((b) => !b.shown), `${lang}: ${sel} hidden`);
      }
    } finally {
      await ctx.close();
    }
  }
});

test('no sideways scrolling at 360 px with the largest text size, in five scripts', async () => {
  const VIEWS = [
    ['', '.countdown'], ['#qibla', '.qibla'], ['#quran', '#quranList'], ['#adhkar', '.ad-grid'],
    ['#adhkar', '.ad-cards', '[data-cat="morning"]'], ['#more', '#moreStats'], ['#currency', '.fx-conv'], ['#month', '.month-table'],
  ];
  const faults = [];
  for (const lang of ['ar', 'en', 'ur', 'ta', 'de']) {
    const { ctx, page } = await open({ width: 360, height: 740 }, { lang, settings: { textSize: 1.5 } });
    try {
      assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).fontSize), '24px');
      for (const [hash, ready, click] of VIEWS) {
        await page.evaluate((h) => { location.hash = h; }, hash || '#home');
        if (click) await page.click(click);
        await page.waitForSelector(`#view ${ready}`, { state: 'attached' });
        await page.clock.runFor(300);
        const over = await page.evaluate(() => document.documentElement.scrollWidth - innerWidth);
        if (over > 0) faults.push(`${lang} ${hash || '#home'}${click ? ' ' + click : ''}: ${over} px too wide`);
      }
    } finally {
      await ctx.close();
    }
  }
  assert.deepEqual(faults, []);
});

test('the window title names the next prayer, its time and the minutes left, each minute', async () => {
  const probe = await bootAt(browser, host, AT);
  const T = await timesAt(probe.page, AT);
  await probe.ctx.close();
  // 42.5 minutes before asr: the minutes are counted up to the time itself.
  const at = new Date(T.asr - 42 * MIN - 30 * 1000);
  const { ctx, page } = await bootAt(browser, host, at);
  try {
    const time = await appModule(page, 'i18n.js', (m, ms) => m.fmtTime(new Date(ms), 'Asia/Riyadh'), T.asr);
    assert.equal(await page.title(), `Asr ${time} · 43 min — Farsel`);
    await page.clock.runFor(31 * 1000);
    assert.equal(await page.title(), `Asr ${time} · 42 min — Farsel`);
    // The title is the shell's, whatever view shows.
    await page.evaluate(() => { location.hash = 'more'; });
    await page.waitForSelector('#moreStats', { state: 'attached' });
    await page.clock.runFor(60 * 1000);
    assert.equal(await page.title(), `Asr ${time} · 41 min — Farsel`);
    // Without a place: the plain name.
    const plain = await appModule(page, 'title.js', (m, ms) => m.windowTitle({ location: null }, new Date(ms)), at.getTime());
    assert.equal(plain, 'Farsel');
  } finally {
    await ctx.close();
  }
  const ar = await bootAt(browser, host, at, { lang: 'ar' });
  try {
    const title = await ar.page.title();
    assert.ok(title.startsWith(`${AR['prayer.asr']} `) && title.endsWith(` · ${AR['title.min'].replace('{n}', '43')} — ${AR['app.name']}`), title);
  } finally {
    await ar.ctx.close();
  }
});

// Text of a view drawn in the muted colour: its size and its contrast.
function mutedTexts() {
  const probe = document.createElement('span');
  probe.style.color = 'var(--muted)';
  document.body.appendChild(probe);
  const muted = getComputedStyle(probe).color;
  probe.remove();
  const out = [];
  const walker = document.createTreeWalker(document.getElementById('view'), NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const el = n.parentElement;
    if (!n.data.trim() || !el.getClientRects().length) continue;
    const s = getComputedStyle(el);
    if (s.color === muted) out.push({ text: n.data.trim().slice(0, 40), size: parseFloat(s.fontSize) });
  }
  return out;
}

test('text size: the setting in More and the browser\'s own size both scale the interface', async () => {
  const { ctx, page } = await open({ width: 1280, height: 800 }, { hash: '#more' });
  try {
    // At 100% no secondary line is under 14 px, on any of the main views.
    for (const hash of ['#home', '#more', '#quran', '#adhkar']) {
      await page.evaluate((h) => { location.hash = h; }, hash);
      await page.clock.runFor(300);
      const small = (await page.evaluate(mutedTexts)).filter((x) => x.size < 14);
      assert.deepEqual(small, [], `${hash}: secondary text under 14 px`);
    }
    await page.evaluate(() => { location.hash = 'more'; });
    await page.waitForSelector('#moreStats', { state: 'attached' });
    const hint = () => page.$eval('.m-row .row-main small', (el) => parseFloat(getComputedStyle(el).fontSize));
    assert.equal(await hint(), 14);
    await page.click('[data-act="text"]');
    assert.equal(await page.textContent('.sheet-hd h2'), EN['set.text_size']);
    await page.click('.sheet input[name="textSize"][value="1.5"]');
    assert.equal(await hint(), 21);
    assert.equal((await stored(page)).textSize, 1.5);
    await page.click('.sheet input[name="textSize"][value="0.9"]');
    assert.equal(await hint(), 12.6);
    assert.match(await page.textContent('[data-act="text"] small'), /^90%$/);

    // The browser's own default size counts as well: 20 px instead of 16.
    await page.click('.sheet input[name="textSize"][value="1"]');
    const cdp = await ctx.newCDPSession(page);
    await cdp.send('Page.setFontSizes', { fontSizes: { standard: 20, fixed: 16 } });
    assert.equal(await hint(), 17.5);
  } finally {
    await ctx.close();
  }
});
