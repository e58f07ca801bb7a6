// The month's timetable in a real browser: opened from the home view, moving
// between months, printed on one A4 page, exported as a calendar file.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { host, browser, useHost } from './harness.js';
import { EN, AR } from './shell-helpers.js';
import { bootAt } from './home-helpers.js';

useHost({});

// Saturday 7 March 2026, noon in Riyadh: Ramadan 1447 (18 February - 19 March).
const NOON = new Date('2026-03-07T12:00:00+03:00');

const rows = (page) => page.$$eval('.month-table tbody tr', (trs) => trs.map((tr) => ({
  day: tr.querySelector('th').textContent,
  cells: [...tr.querySelectorAll('td')].map((td) => td.textContent),
  today: tr.getAttribute('aria-current') === 'date',
  friday: tr.classList.contains('is-fri'),
})));
const heads = (page) => page.$$eval('.month-table thead th', (ths) => ths.map((th) => th.textContent));

test('opens from the home table on the current month and moves between months', async () => {
  const { ctx, page, errors } = await bootAt(browser, host, NOON);
  try {
    const homeTimes = await page.$$eval('.trow .ttime', (els) => els.map((e) => e.textContent));
    await page.click('.tmore');
    await page.waitForSelector('.month-table');
    assert.equal(await page.evaluate(() => location.hash), '#month');
    assert.match(await page.textContent('.month-head'), /March 2026.*Riyadh.*Umm al-Qura, Makkah.*Standard/s);
    assert.deepEqual(await heads(page), [EN['month.date'], EN['month.hijri'], EN['ramadan.imsak'],
      ...['fajr', 'sunrise', 'dhuhr', 'asr', 'maghrib', 'isha'].map((k) => EN[`prayer.${k}`])]);

    let r = await rows(page);
    assert.equal(r.length, 31);
    assert.deepEqual(r.map((x, i) => x.today && i + 1).filter(Boolean), [7]);
    assert.deepEqual(r.map((x, i) => x.friday && i + 1).filter(Boolean), [6, 13, 20, 27]);
    assert.deepEqual(r[6].cells.slice(2), homeTimes, 'today\'s row shows the home table\'s times');
    assert.equal(r[6].cells[0], '18', 'the Hijri day');
    assert.ok(r.slice(0, 19).every((x) => x.cells[1]) && r.slice(19).every((x) => !x.cells[1]), 'imsak on Ramadan days only');

    await page.click('[data-act="next"]');
    assert.match(await page.textContent('.month-head h2'), /April 2026/);
    r = await rows(page);
    assert.equal(r.length, 30);
    assert.ok(!r.some((x) => x.today));
    assert.ok(!(await heads(page)).includes(EN['ramadan.imsak']), 'no Ramadan day, no imsak column');

    await page.click('[data-act="prev"]');
    await page.click('[data-act="prev"]');
    assert.match(await page.textContent('.month-head h2'), /February 2026/);
    assert.equal((await rows(page)).length, 28);

    // The tab bar keeps the prayers tab current; back returns home.
    assert.equal(await page.getAttribute('#tabs [aria-current="page"]', 'data-tab'), 'home');
    await page.click('.fx-hd [data-act="back"]');
    await page.waitForSelector('.sky');
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('prints on one A4 page without the tab bar or controls, also in Arabic with 12-hour times', async () => {
  const { ctx, page, errors } = await bootAt(browser, host, NOON, { lang: 'ar', settings: { hour12: '12' }, hash: '#month' });
  try {
    await page.waitForSelector('.month-table');
    assert.equal(await page.getAttribute('html', 'dir'), 'rtl');
    assert.equal(await page.textContent('.fx-title h1'), AR['month.title']);
    await page.emulateMedia({ media: 'print' });
    assert.equal(await page.isVisible('#tabs'), false);
    assert.equal(await page.isVisible('.month-ctl'), false);
    assert.equal(await page.isVisible('.month-head'), true);
    const colour = await page.$eval('body', (b) => [getComputedStyle(b).color, getComputedStyle(b).backgroundColor]);
    assert.deepEqual(colour, ['rgb(0, 0, 0)', 'rgb(255, 255, 255)']);
    const pdf = (await page.pdf({ format: 'A4', preferCSSPageSize: true })).toString('latin1');
    assert.equal(pdf.match(/\/Type\s*\/Page\b/g).length, 1, 'one page');
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('"Add to calendar" downloads 30 days of prayers as an iCalendar file', async () => {
  const { ctx, page } = await bootAt(browser, host, NOON, { hash: '#month' });
  try {
    await page.waitForSelector('.month-table');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('[data-act="ics"]')]);
    assert.equal(download.suggestedFilename(), 'farsel-Riyadh-2026-03-07.ics');
    const chunks = [];
    for await (const c of await download.createReadStream()) chunks.push(c);
    const text = Buffer.concat(chunks).toString('utf8');
    assert.ok(text.startsWith('BEGIN:VCALENDAR\r\n') && text.endsWith('END:VCALENDAR\r\n'));
    assert.equal(text.match(/^BEGIN:VEVENT\r$/gm).length, 150);
    assert.match(text, /\r\nSUMMARY:Fajr\r\n/);
    assert.match(text, /\r\nSUMMARY:Jumu'ah\r\n/, 'Friday 13 March');
  } finally {
    await ctx.close();
  }
});
