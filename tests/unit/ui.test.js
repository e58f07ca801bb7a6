import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { parseHTML } from 'linkedom';
import { install } from './helpers/browser.js';

install();
const { document } = parseHTML('<!doctype html><html lang="en"><body></body></html>');
globalThis.document = document;

const { esc, ICON, toast } = await import('../../app/src/ui.js');

test('esc: the five markup characters, null and undefined, non-text values', () => {
  const cases = [
    [`Qur'an & "Sunnah" <b>`, 'Qur&#39;an &amp; &quot;Sunnah&quot; &lt;b&gt;'],
    ['&amp;', '&amp;amp;'],
    [null, ''],
    [undefined, ''],
    [0, '0'],
    [false, 'false'],
    ['مكة', 'مكة'],
  ];
  for (const [input, want] of cases) assert.equal(esc(input), want, String(input));
});

test('icons: 37, stroke-only in a 24 box, hidden from assistive technology; back and next flip', () => {
  assert.equal(Object.keys(ICON).length, 37);
  for (const [name, markup] of Object.entries(ICON)) {
    const { document: d } = parseHTML(`<div>${markup}</div>`);
    const svg = d.querySelector('svg');
    assert.equal(svg.getAttribute('viewBox'), '0 0 24 24', name);
    assert.equal(svg.getAttribute('fill'), 'none', name);
    assert.equal(svg.getAttribute('stroke'), 'currentColor', name);
    assert.equal(svg.getAttribute('stroke-width'), '1.9', name);
    assert.equal(svg.getAttribute('stroke-linecap'), 'round', name);
    assert.equal(svg.getAttribute('stroke-linejoin'), 'round', name);
    assert.equal(svg.getAttribute('class'), 'ic', name);
    assert.equal(svg.getAttribute('aria-hidden'), 'true', name);
    assert.equal(svg.hasAttribute('data-flip'), name === 'back' || name === 'next', name);
    assert.ok(!/\sfill="(?!none)/.test(markup), `${name} draws with strokes only`);
  }
});

test('toast: one element, replaced text, 3.2 s from the latest message', () => {
  mock.timers.enable({ apis: ['setTimeout'] });
  try {
    toast('first');
    const el = document.getElementById('toast');
    assert.equal(el.getAttribute('role'), 'status');
    assert.ok(el.classList.contains('on'));
    mock.timers.tick(1000);
    toast('<second>');
    assert.equal(document.querySelectorAll('#toast').length, 1);
    assert.equal(el.textContent, '<second>');
    mock.timers.tick(3000); // 4 s after the first, 3 s after the second
    assert.ok(el.classList.contains('on'));
    mock.timers.tick(200);
    assert.ok(!el.classList.contains('on'));
  } finally {
    mock.timers.reset();
  }
});
