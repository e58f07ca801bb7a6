// Readability of the sky panel at each of its six phases, in both themes:
// every text on it is measured against the panel's own pixels under it (a
// screenshot with the text hidden), its lightest and its darkest, and must
// reach 4.5:1, or 3:1 from 24 px up.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { host, browser, useHost } from './harness.js';
import { bootAt, timesAt } from './home-helpers.js';

useHost();

const DAY = new Date('2026-03-10T09:00:00Z');

// The texts of the panel: their line boxes, size and colour as drawn
// (opacity of the element and its ancestors within the panel included).
function texts() {
  const sky = document.querySelector('.sky');
  const box = sky.getBoundingClientRect();
  const out = [];
  const walker = document.createTreeWalker(sky, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    if (!n.data.trim()) continue;
    const el = n.parentElement;
    const style = getComputedStyle(el);
    let alpha = 1;
    for (let e = el; e && e !== sky.parentElement; e = e.parentElement) alpha *= Number(getComputedStyle(e).opacity);
    const [r, g, b, a = 1] = style.color.match(/[\d.]+/g).map(Number);
    const range = document.createRange();
    range.selectNodeContents(n);
    for (const rect of range.getClientRects()) {
      out.push({
        text: n.data.trim(), size: parseFloat(style.fontSize), color: [r, g, b], alpha: alpha * a,
        x: rect.left - box.left, y: rect.top - box.top, w: rect.width, h: rect.height,
      });
    }
  }
  return out;
}

// In the page: the worst contrast of each text against the pixels under it.
async function measure([png, items]) {
  const img = new Image();
  img.src = 'data:image/png;base64,' + png;
  await img.decode();
  const c = document.createElement('canvas');
  c.width = img.width;
  c.height = img.height;
  const g = c.getContext('2d');
  g.drawImage(img, 0, 0);
  const lin = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
  const lum = ([r, gr, b]) => 0.2126 * lin(r) + 0.7152 * lin(gr) + 0.0722 * lin(b);
  const ratio = (p, q) => { const a = lum(p); const b = lum(q); return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05); };
  return items.map((t) => {
    const x0 = Math.max(0, Math.floor(t.x));
    const y0 = Math.max(0, Math.floor(t.y));
    const d = g.getImageData(x0, y0, Math.max(1, Math.min(c.width - x0, Math.ceil(t.w))), Math.max(1, Math.min(c.height - y0, Math.ceil(t.h)))).data;
    let light = null;
    let dark = null;
    for (let i = 0; i < d.length; i += 4) {
      const p = [d[i], d[i + 1], d[i + 2]];
      const l = lum(p);
      if (!light || l > light.l) light = { p, l };
      if (!dark || l < dark.l) dark = { p, l };
    }
    // The colour the text is drawn in over a pixel, its opacity applied.
    const over = (p) => t.color.map((v, i) => t.alpha * v + (1 - t.alpha) * p[i]);
    const worst = Math.min(ratio(over(light.p), light.p), ratio(over(dark.p), dark.p));
    return { text: t.text, size: t.size, worst };
  });
}

test('every text on the sky panel is readable at each phase, in both themes', async () => {
  const probe = await bootAt(browser, host, DAY);
  const t = await timesAt(probe.page, DAY);
  await probe.ctx.close();
  const mid = (a, b) => new Date((t[a] + t[b]) / 2);
  const PHASES = {
    dawn: mid('fajr', 'sunrise'), morning: mid('sunrise', 'dhuhr'), noon: mid('dhuhr', 'asr'),
    afternoon: mid('asr', 'maghrib'), dusk: mid('maghrib', 'isha'), night: new Date(t.isha + 90 * 60000),
  };
  const faults = [];
  const report = [];
  for (const [phase, at] of Object.entries(PHASES)) {
    for (const theme of ['light', 'dark']) {
      const { ctx, page } = await bootAt(browser, host, at, { settings: { theme } });
      try {
        await page.setViewportSize({ width: 390, height: 844 });
        assert.ok(await page.locator(`.sky.sky-${phase}`).count(), `the panel shows ${phase}`);
        await page.evaluate(() => document.fonts.ready);
        const items = await page.evaluate(texts);
        await page.addStyleTag({ content: '.sky, .sky * { color: transparent !important; text-shadow: none !important; }' });
        const png = (await page.locator('.sky').screenshot({ animations: 'disabled' })).toString('base64');
        for (const r of await page.evaluate(measure, [png, items])) {
          const need = r.size >= 24 ? 3 : 4.5;
          report.push(`${phase}/${theme} ${r.worst.toFixed(2)} "${r.text}"`);
          if (r.worst < need) faults.push(`${phase}, ${theme}: "${r.text}" (${r.size}px) ${r.worst.toFixed(2)}:1, needs ${need}:1`);
        }
      } finally {
        await ctx.close();
      }
    }
  }
  if (process.env.CONTRAST_REPORT) console.log(report.join('\n'));
  assert.deepEqual(faults, []);
});
