import { test, mock, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { parseHTML } from 'linkedom';
import { install } from './helpers/browser.js';
import { vendorAdhan } from './helpers/adhan.js';

install({ timeZone: 'Asia/Riyadh' });
vendorAdhan();
const { document } = parseHTML('<!doctype html><html lang="en"><body></body></html>');
globalThis.document = document;

// A speech platform under the test's control: its voice list, the
// utterances handed to it, and the voice-list event.
const synth = {
  voices: [],
  spoken: [],
  handlers: new Set(),
  getVoices() { return this.voices; },
  speak(u) { this.spoken.push(u); },
  cancel() {},
  addEventListener(type, fn) { if (type === 'voiceschanged') this.handlers.add(fn); },
  removeEventListener(type, fn) { this.handlers.delete(fn); },
  changed() { for (const fn of [...this.handlers]) fn(); },
};
globalThis.speechSynthesis = synth;
globalThis.SpeechSynthesisUtterance = class { constructor(text) { this.text = text; } };
let chimes = 0;
globalThis.AudioContext = class {
  constructor() { this.state = 'running'; this.currentTime = 0; this.destination = {}; }
  createOscillator() { chimes += 1 / 3; return { frequency: {}, connect: (g) => g, start() {}, stop() {} }; }
  createGain() { return { gain: { setValueAtTime() {}, exponentialRampToValueAtTime() {} }, connect: (d) => d }; }
};
globalThis.Audio = class {
  constructor() { this.paused = true; this.ended = false; this.attrs = {}; }
  set src(v) { this.attrs.src = v; }
  getAttribute(n) { return this.attrs[n] ?? null; }
  play() { this.paused = false; return Promise.resolve(); }
  pause() { this.paused = true; }
};
const notes = [];
globalThis.Notification = class {
  static permission = 'granted';
  constructor(title, opts) { notes.push([title, opts.body]); }
};

const { state, spokenSettings } = await import('../../app/src/store.js');
const S = await import('../../app/src/spoken.js');
const sound = await import('../../app/src/sound.js');

const at = (h, m = 0, s = 0) => new Date(2026, 2, 7, h, m, s);
const voice = (name, lang, extra = {}) => ({ name, lang, voiceURI: name, localService: true, ...extra });
const flush = () => new Promise((r) => setImmediate(r));

beforeEach(() => {
  state.spoken = spokenSettings(null);
  synth.voices = [];
  synth.spoken = [];
  chimes = 0;
  notes.length = 0;
  document.visibilityState = 'visible';
});

test('stored settings are normalised field by field when loaded', () => {
  const cases = [
    [{}, { every: 15, from: '07:00', to: '23:00', rate: 0.9, order: 'seq', chime: true, on: false, i: 0, last: 0 }],
    [{ every: 0 }, { every: 15 }], [{ every: 1000 }, { every: 720 }], [{ every: 2.6 }, { every: 3 }],
    [{ every: 0.3 }, { every: 1 }], [{ every: 'x' }, { every: 15 }], [{ every: '30' }, { every: 30 }], [{ every: -5 }, { every: 1 }],
    [{ rate: 1 }, { rate: 0.9 }], [{ rate: 1.05 }, { rate: 1.05 }], [{ rate: '0.8' }, { rate: 0.9 }],
    [{ to: '9:30' }, { to: '23:00' }], [{ from: '22:00', to: '06:00' }, { from: '22:00', to: '06:00' }], [{ from: 7 }, { from: '07:00' }],
    [{ ids: 'hawqala' }, { ids: ['salawat_sayyidina', 'tahlil_rasul', 'subhan_bihamdihi', 'baqiyat', 'istighfar', 'hawqala'] }],
    [{ ids: ['hawqala', 'nope', 'takbir'] }, { ids: ['hawqala', 'takbir'] }], [{ ids: [] }, { ids: [] }],
    [{ i: -1, last: 'x' }, { i: 0, last: 0 }],
  ];
  for (const [stored, want] of cases) {
    const got = spokenSettings({ ...stored });
    for (const [k, v] of Object.entries(want)) assert.deepEqual(got[k], v, `${JSON.stringify(stored)} → ${k}`);
  }
  assert.equal(spokenSettings('broken').every, 15);
  // The default list is a copy: changing it leaves the next default alone.
  spokenSettings(null).ids.push('takbir');
  assert.equal(spokenSettings(null).ids.length, 6);
  state.spoken = spokenSettings({ every: 30 });
  assert.equal(S.cfg(), state.spoken, 'the record\'s own settings');
});

test('voices: Arabic only, ranked, ties in platform order; the voice used and the language tag', async () => {
  synth.voices = [
    voice('English', 'en-US'),
    voice('Maged', 'ar-SA'),
    voice('Google العربية', 'ar', { localService: false }),
    voice('Microsoft Hoda - Arabic (Egypt)', 'AR_eg'),
    voice('Microsoft Shakir Online (Natural) - Arabic (Egypt)', 'ar-EG', { localService: false }),
    voice('Microsoft Salma Online (Natural) - Arabic (Egypt)', 'ar-EG', { localService: false }),
    voice('Laila Neural', 'ar-SA'),
    voice('Mapuche', 'arn-CL'),
    voice('Tarik', 'ar-MA'),
  ];
  assert.deepEqual(S.arabicVoices().map((v) => v.name.split(' ').slice(0, 2).join(' ')), [
    'Microsoft Shakir', 'Microsoft Salma', 'Microsoft Hoda', 'Laila Neural', 'Google العربية', 'Maged', 'Tarik',
  ]);
  assert.equal(S.isEgyptian({ lang: 'ar_EG' }), true);
  assert.equal(S.isEgyptian({ lang: 'ar-SA' }), false);

  const spokenWith = async (want) => {
    state.spoken = spokenSettings({ voice: want, chime: false });
    synth.spoken = [];
    S.speak(S.LIST[0]);
    await flush();
    const u = synth.spoken[0];
    return [u.voice?.name ?? null, u.lang];
  };
  assert.deepEqual(await spokenWith('Tarik'), ['Tarik', 'ar-MA']);
  assert.deepEqual(await spokenWith('gone'), ['Microsoft Shakir Online (Natural) - Arabic (Egypt)', 'ar-EG']);
  synth.voices = [voice('English', 'en-US')];
  assert.deepEqual(await spokenWith(''), [null, 'ar-EG']);
});

// Mushaf script spoken as common spelling: the superscript alef is the long
// a, not nothing; the small high head is the sukun; the wasla is an alef;
// pause signs and the small waw go. The shown text is left as it is.
test('speech text: both Quranic phrases in common spelling, the shown text unchanged', () => {
  const ar = (id) => S.LIST.find((p) => p.id === id).ar;
  for (const [id, spoken] of [
    ['hasbuna', 'حَسْبُنَا اللَّهُ وَنِعْمَ الْوَكِيلُ'],
    ['yunus', 'لَآ إِلَاهَ إِلَّآ أَنتَ سُبْحَانَكَ إِنِّي كُنتُ مِنَ الظَّالِمِينَ'],
  ]) {
    assert.equal(S.speechText(ar(id)), spoken, id);
  }
  // What is shown stays Mushaf script.
  assert.match(ar('hasbuna'), /\u0671.*\u06E1/);
  assert.match(ar('yunus'), /\u0670/);
  // Pause signs, the small waw and the blessing ligature.
  assert.equal(S.speechText('لَهُۥ مَا فِي ٱلۡأَرۡضِۗ \uFDFA'), 'لَهُ مَا فِي الْأَرْضِ صلى الله عليه وسلم');
});

test('speech: clean-up, the chime 900 ms ahead, the rate, the result, one "tap" toast per page', async () => {
  mock.timers.enable({ apis: ['setTimeout'] });
  try {
    state.spoken = spokenSettings({ rate: 1.05 });
    const item = { id: 'x', ar: 'مُحَمَّدٌ \uFDFA سُبۡحَٰنَكَ' };
    const done = S.speak(item);
    await flush();
    assert.equal(chimes, 1);
    mock.timers.tick(899);
    await flush();
    assert.equal(synth.spoken.length, 0);
    mock.timers.tick(1);
    await flush();
    const u = synth.spoken[0];
    assert.equal(u.text, 'مُحَمَّدٌ صلى الله عليه وسلم سُبْحَانَكَ');
    assert.equal(u.rate, 1.05);
    u.onend();
    assert.equal(await done, true);

    // Without the chime: at once. A refusal shows the hint the first time only.
    const results = [];
    for (let i = 0; i < 2; i++) {
      const p = S.speak(item, { chime: false });
      await flush();
      synth.spoken.at(-1).onerror({ error: 'not-allowed' });
      results.push(await p);
      if (i === 0) {
        assert.equal(document.getElementById('toast').textContent, 'sp.tap');
        document.getElementById('toast').textContent = '';
      }
    }
    assert.deepEqual(results, [false, false]);
    assert.equal(document.getElementById('toast').textContent, '');
    assert.equal(chimes, 1);
  } finally {
    mock.timers.reset();
  }
});

test('voicesReady waits for the list, at most 2.5 s', async () => {
  mock.timers.enable({ apis: ['setTimeout'] });
  try {
    let got = null;
    S.voicesReady().then((v) => { got = v; });
    synth.voices = [voice('Maged', 'ar-SA')];
    synth.changed();
    await flush();
    assert.deepEqual(got.map((v) => v.name), ['Maged']);

    synth.voices = [];
    got = null;
    S.voicesReady().then((v) => { got = v; });
    mock.timers.tick(2499);
    await flush();
    assert.equal(got, null);
    mock.timers.tick(1);
    await flush();
    assert.deepEqual(got, []);
    assert.equal(synth.handlers.size, 0, 'the listener is removed');

    synth.voices = [voice('Maged', 'ar-SA')];
    assert.equal((await S.voicesReady()).length, 1, 'at once when loaded');
  } finally {
    mock.timers.reset();
  }
});

test('active hours, across midnight and all day', () => {
  const cases = [
    ['22:00', '06:00', [[23, 30, true], [5, 59, true], [6, 0, false], [21, 59, false], [22, 0, true], [0, 0, true]]],
    ['07:00', '23:00', [[7, 0, true], [22, 59, true], [23, 0, false], [6, 59, false]]],
    ['09:15', '09:15', [[0, 0, true], [9, 15, true], [23, 59, true]]],
  ];
  for (const [from, to, checks] of cases) {
    for (const [h, m, want] of checks) assert.equal(S.activeAt({ from, to }, at(h, m)), want, `${from}-${to} at ${h}:${m}`);
  }
});

test('the step: counting starts, an item is due after every minus 5 s, in phrase-list order, never over the adhan', async () => {
  synth.voices = [voice('Maged', 'ar-SA')];
  state.spoken = spokenSettings({ on: true, chime: false, every: 15, ids: ['hawqala', 'salawat_sayyidina'] });
  const t0 = at(10);
  S.tick(t0);
  assert.equal(state.spoken.last, t0.getTime(), 'the first step only starts the count');
  assert.equal(synth.spoken.length, 0);

  S.tick(at(10, 14, 54));
  assert.equal(synth.spoken.length, 0);
  S.tick(at(10, 14, 55));
  await flush();
  assert.equal(synth.spoken[0].text, S.speechText(S.LIST[0].ar), 'salawat_sayyidina first');
  assert.equal(state.spoken.last, at(10, 14, 55).getTime());

  // The adhan is playing: nothing changes; the next step after it speaks.
  await sound.playSound('adhan-talwa');
  S.tick(at(10, 30));
  await flush();
  assert.equal(synth.spoken.length, 1);
  assert.equal(state.spoken.last, at(10, 14, 55).getTime());
  sound.stopSound();
  document.visibilityState = 'hidden';
  S.tick(at(10, 30, 10));
  await flush();
  assert.equal(synth.spoken[1].text, S.speechText(S.LIST.find((p) => p.id === 'hawqala').ar));
  assert.deepEqual(notes, [['sp.title', S.LIST.find((p) => p.id === 'hawqala').ar]]);
  assert.equal(state.spoken.i, 0, 'the sequence wraps');

  // Outside the hours, switched off or with nothing selected: nothing at all.
  const last = state.spoken.last;
  for (const patch of [{ from: '22:00', to: '06:00' }, { on: false }, { ids: [] }]) {
    state.spoken = { ...state.spoken, on: true, from: '07:00', to: '23:00', ids: ['hawqala'], ...patch };
    S.tick(at(12));
    assert.equal(state.spoken.last, last, JSON.stringify(patch));
  }
});

test('without speech synthesis the step still advances the count and the sequence', async () => {
  const saved = globalThis.speechSynthesis;
  delete globalThis.speechSynthesis;
  try {
    assert.equal(S.supported(), false);
    assert.deepEqual(S.arabicVoices(), []);
    assert.deepEqual(await S.voicesReady(), []);
    state.spoken = spokenSettings({ on: true, every: 5, last: at(9).getTime(), ids: ['subhanallah', 'takbir'] });
    S.tick(at(9, 5));
    assert.equal(state.spoken.i, 1);
    assert.equal(state.spoken.last, at(9, 5).getTime());
    assert.equal(await S.speak(S.LIST[0]), false);
  } finally {
    globalThis.speechSynthesis = saved;
  }
});

test('random order picks among the selected; the summary line', () => {
  state.spoken = spokenSettings({ order: 'rand', ids: ['takbir', 'tahlil'] });
  const seen = new Set();
  for (let i = 0; i < 40; i++) seen.add(S.nextItem().id);
  assert.deepEqual([...seen].sort(), ['tahlil', 'takbir']);
  state.spoken = { ...state.spoken, ids: [] };
  assert.equal(S.nextItem(), null);
  assert.equal(S.summary(), 'sp.off');
  state.spoken = { ...state.spoken, on: true, every: 20, from: '05:00', to: '21:30' };
  assert.equal(S.summary(), 'sp.summary');
});
