// The adhkar view: the day's counters, the overview and the cards.
import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { parseHTML } from 'linkedom';
import { install } from './helpers/browser.js';
import { vendorAdhan } from './helpers/adhan.js';

install({ timeZone: 'Asia/Riyadh' });
vendorAdhan();
const { window: win, document } = parseHTML('<!doctype html><html lang="en"><body><main id="view"></main></body></html>');
globalThis.document = document;
globalThis.scrollTo = () => {};
win.scrollTo = () => {};
const vibrations = [];
Object.defineProperty(globalThis, 'navigator', { configurable: true, value: { languages: ['en'], vibrate: (ms) => vibrations.push(ms) } });

const { state } = await import('../../app/src/store.js');
const A = await import('../../app/src/views/adhkar.js');

const day = (d, h = 9) => new Date(2026, 2, d, h, 0, 0);
// The views read "now" themselves: a fixed local morning.
mock.timers.enable({ apis: ['Date'], now: day(7) });


test('the day\'s counters start afresh on a new local date and only then', () => {
  state.dhikr = { date: '2026-03-07', counts: { m1: 1 } };
  assert.equal(A.counts(day(7, 0)).m1, 1);
  assert.equal(A.counts(day(7, 23)).m1, 1);
  assert.deepEqual(A.counts(day(8, 0)), {});
});

const view = () => document.getElementById('view');
const click = (el) => el.dispatchEvent(new win.Event('click', { bubbles: true }));
const toastText = () => document.getElementById('toast')?.textContent ?? '';

function openCollection(id, counts = {}) {
  state.dhikr = { date: '2026-03-07', counts };
  A.open(id);
  A.render(view());
}

test('open: a known collection, anything else the overview', () => {
  for (const [id, want] of [['ruqyah', 'ruqyah'], ['', ''], ['nope', ''], ['constructor', ''], [undefined, '']]) {
    A.open(id);
    A.render(view());
    const h1 = view().querySelector('h1').textContent;
    assert.equal(h1, want ? `adhkar.${want}` : 'adhkar.title', String(id));
  }
  assert.equal(view().querySelectorAll('.ad-tile').length, 7);
});

test('cards: targets, taps that redraw one card, the completion toast once, start again for one collection', () => {
  openCollection('after_prayer');
  const cards = () => [...view().querySelectorAll('.ad-card')];
  assert.equal(cards().length, 7);
  assert.equal(view().querySelector('[data-item="ap1"] .ad-count span').textContent, 'adhkar.tap');
  assert.equal(view().querySelector('[data-item="ap3"] .ad-n').textContent, '33');
  assert.equal(view().querySelector('[data-item="ap3"] .ad-count span').textContent, 'adhkar.left');
  assert.equal(view().querySelectorAll('.ad-title, .ad-h').length, 1, 'no headings on these cards');

  const before = cards();
  vibrations.length = 0;
  for (let i = 0; i < 33; i++) click(view().querySelector('[data-tap="ap3"]'));
  assert.deepEqual(vibrations, [...Array(32).fill(10), 30]);
  const after = cards();
  after.forEach((el, i) => assert.equal(el === before[i], i !== 2, `card ${i} kept`));
  const done = view().querySelector('[data-item="ap3"]');
  assert.ok(done.classList.contains('done'));
  assert.ok(done.querySelector('.ad-count').disabled);
  assert.equal(done.querySelector('.ad-count span').textContent, 'adhkar.done');
  assert.equal(state.dhikr.counts.ap3, 33);

  // Finishing the rest: the toast comes with the last one only.
  state.dhikr.counts.other_collection_item = 2;
  for (const id of ['ap1', 'ap2', 'ap4', 'ap5', 'ap6']) {
    for (let i = 0; i < (id === 'ap4' || id === 'ap5' ? 33 : 1); i++) click(view().querySelector(`[data-tap="${id}"]`));
  }
  assert.equal(toastText(), '');
  click(view().querySelector('[data-tap="ap7"]'));
  assert.equal(toastText(), 'adhkar.all_done');
  document.getElementById('toast').textContent = '';
  click(view().querySelector('[data-item="ap7"] .ad-count'));
  assert.equal(toastText(), '');
  assert.equal(state.dhikr.counts.ap7, 1);

  click(view().querySelector('[data-act="restart"]'));
  assert.deepEqual(state.dhikr.counts, { other_collection_item: 2 });
  assert.equal(view().querySelector('[data-item="ap3"] .ad-n').textContent, '33');
});

test('a finished dhikr brings the next open one into view, gently unless motion is reduced', () => {
  const seen = [];
  win.HTMLElement.prototype.scrollIntoView = function scrollIntoView(opts) { seen.push([this.dataset.item, opts.block, opts.behavior]); };
  const allBut = (...open) => Object.fromEntries(['ap1', 'ap2', 'ap3', 'ap4', 'ap5', 'ap6', 'ap7']
    .filter((id) => !open.includes(id)).map((id) => [id, ['ap3', 'ap4', 'ap5'].includes(id) ? 33 : 1]));
  const cases = [
    ['the next card', {}, 'ap1', false, ['ap2', 'center', 'smooth']],
    ['past finished ones', { ap2: 1 }, 'ap1', false, ['ap3', 'center', 'smooth']],
    ['on the last of 33 taps', { ap3: 32 }, 'ap3', false, ['ap4', 'center', 'smooth']],
    ['not before the count is reached', { ap3: 5 }, 'ap3', false, null],
    ['back to one skipped earlier', allBut('ap1', 'ap7'), 'ap7', false, ['ap1', 'center', 'smooth']],
    ['nothing left to show', allBut('ap7'), 'ap7', false, null],
    ['reduced motion: a jump', {}, 'ap1', true, ['ap2', 'center', 'auto']],
  ];
  try {
    for (const [what, counts, id, reduced, want] of cases) {
      globalThis.matchMedia = (q) => ({ matches: reduced && q === '(prefers-reduced-motion: reduce)' });
      openCollection('after_prayer', { ...counts });
      seen.length = 0;
      click(view().querySelector(`[data-tap="${id}"]`));
      assert.deepEqual(seen, want ? [want] : [], what);
    }
  } finally {
    delete globalThis.matchMedia;
    delete win.HTMLElement.prototype.scrollIntoView;
  }
});

test('text scale steps by a tenth and stays within 0.8 and 1.8', () => {
  openCollection('sleep');
  const press = (dir, n) => { for (let i = 0; i < n; i++) click(view().querySelector(`[data-font="${dir}"]`)); };
  state.fontDhikr = 1.7;
  press(1, 3);
  assert.equal(state.fontDhikr, 1.8);
  assert.equal(view().querySelector('#adCards').style.getPropertyValue('--ds'), '1.8');
  state.fontDhikr = 0.9;
  press(-1, 2);
  assert.equal(state.fontDhikr, 0.8);
});
