// Spoken remembrance: reads a short dhikr aloud with the device's speech
// synthesis at a fixed interval within daily active hours, while the app is
// open. The shell calls tick() every 10 seconds and when the page shows.
import { state, setSpoken } from './store.js';
import { t, fmtNum } from './i18n.js';
import { toast } from './ui.js';
import { chime, isPlaying } from './sound.js';
import { notify } from './notify.js';
import PHRASES from './data/spoken.js';

export const LIST = PHRASES;

const MIN = 60 * 1000;
const CHIME_LEAD = 900;        // the chime sounds this long before the voice
const VOICES_WAIT = 2500;      // longest wait for the platform's voice list
const SLACK = 5000;            // a 10-second step never waits a whole extra step

let tapShown = false;          // the "tap to allow sound" toast, once per page load

const global = () => globalThis;

// The settings sub-record, complete since the store loaded it.
export const cfg = () => state.spoken;

// Switching on with no phrase chosen chooses the first, so that the reading
// the switch announces does come; the count starts afresh either way.
export function setOn(on) {
  const patch = { on: !!on, last: 0 };
  if (on && !cfg().ids.length) Object.assign(patch, { ids: [LIST[0].id], i: 0 });
  setSpoken(patch);
  return cfg();
}

export function supported() {
  const g = global();
  return !!g.speechSynthesis && typeof g.SpeechSynthesisUtterance === 'function';
}

const isArabicTag = (tag) => /^ar(?:$|[-_])/i.test(String(tag || ''));
export const isEgyptian = (v) => /^ar[-_]eg/i.test(String(v?.lang || ''));

function score(v) {
  const name = String(v.name || '');
  let n = 0;
  if (isEgyptian(v)) n += 100;
  if (/natural|online|neural|premium|enhanced/i.test(name)) n += 40;
  if (/shakir/i.test(name)) n += 5;
  if (v.localService === false) n += 1;
  return n;
}

// The platform's Arabic voices, best first; ties keep the platform's order.
export function arabicVoices() {
  if (!supported()) return [];
  let all = [];
  try { all = global().speechSynthesis.getVoices() || []; } catch { return []; }
  return Array.from(all)
    .filter((v) => isArabicTag(v.lang))
    .map((v, i) => ({ v, i, s: score(v) }))
    .sort((a, b) => b.s - a.s || a.i - b.i)
    .map((x) => x.v);
}

// Platforms load their voice list late; wait for it, but not forever.
export function voicesReady() {
  if (!supported()) return Promise.resolve([]);
  const synth = global().speechSynthesis;
  let now = [];
  try { now = synth.getVoices() || []; } catch { /* treated as not loaded */ }
  if (now.length) return Promise.resolve(arabicVoices());
  return new Promise((resolve) => {
    let timer = null;
    const done = () => {
      clearTimeout(timer);
      try { synth.removeEventListener?.('voiceschanged', done); } catch { /* gone */ }
      resolve(arabicVoices());
    };
    timer = setTimeout(done, VOICES_WAIT);
    try {
      if (typeof synth.addEventListener === 'function') synth.addEventListener('voiceschanged', done, { once: true });
      else synth.onvoiceschanged = done;
    } catch { /* the timer answers */ }
  });
}

// The voice in use: the chosen one, else the best-ranked, else none.
export function currentVoice() {
  const list = arabicVoices();
  const want = cfg().voice;
  return (want && list.find((v) => v.voiceURI === want)) || list[0] || null;
}

// Speech engines read common spelling, not Mushaf script: there the
// superscript alef (after a tatweel or not) is the long a, the small high
// head is the sukun, the alef wasla is a plain alef, and the small Quranic
// signs (pause marks, small waw and ya) are not read at all. The blessing
// ligature is spelled out. The shown text keeps all of them.
export function speechText(text) {
  return String(text ?? '')
    .replace(/\u0640?\u0670/g, '\u0627')
    .replace(/\u06E1/g, '\u0652')
    .replace(/\u0671/g, '\u0627')
    .replace(/[\u06D6-\u06ED]/g, '')
    .replace(/\uFDFA/g, 'صلى الله عليه وسلم');
}

function say(item, s) {
  return new Promise((resolve) => {
    try {
      const synth = global().speechSynthesis;
      synth.cancel();
      const u = new (global().SpeechSynthesisUtterance)(speechText(item.ar));
      const voice = currentVoice();
      if (voice) {
        u.voice = voice;
        u.lang = voice.lang;
      } else {
        u.lang = 'ar-EG';
      }
      u.rate = s.rate;
      u.onend = () => resolve(true);
      u.onerror = (e) => {
        if (e?.error === 'not-allowed' && !tapShown) {
          tapShown = true;
          toast(t('sp.tap'));
        }
        resolve(false);
      };
      synth.speak(u);
    } catch {
      resolve(false);
    }
  });
}

// Resolves true once the item was spoken to its end, false otherwise.
export async function speak(item, opts = {}) {
  if (!supported() || !item) return false;
  const s = cfg();
  if (opts.chime !== false && s.chime) {
    chime();
    await new Promise((r) => setTimeout(r, CHIME_LEAD));
  }
  return say(item, s);
}

// The next item to speak (the sequence advances), or null when none is selected.
export function nextItem() {
  const s = cfg();
  const picked = new Set(s.ids);
  const items = PHRASES.filter((p) => picked.has(p.id));
  if (!items.length) return null;
  if (s.order === 'rand') return items[Math.floor(Math.random() * items.length)];
  const at = s.i % items.length;
  setSpoken({ i: (at + 1) % items.length });
  return items[at];
}

const minutes = (hhmm) => Number(hhmm.slice(0, 2)) * 60 + Number(hhmm.slice(3, 5));

// Whether the device-local time of `now` is within the active hours; equal
// bounds mean the whole day, and a start after the end crosses midnight.
export function activeAt(s, now) {
  const m = now.getHours() * 60 + now.getMinutes();
  const a = minutes(s.from);
  const b = minutes(s.to);
  if (a === b) return true;
  return a < b ? m >= a && m < b : m >= a || m < b;
}

export function tick(now = new Date()) {
  const s = cfg();
  if (s.on !== true || !s.ids.length || !activeAt(s, now)) return;
  const ms = now.getTime();
  // A last instant in the future (the clock was set back) restarts the count
  // instead of silencing the reminders until the clock catches up.
  if (!s.last || s.last > ms) {
    setSpoken({ last: ms });
    return;
  }
  if (ms - s.last < s.every * MIN - SLACK) return;
  // Never over an adhan: the next step tries again.
  if (isPlaying()) return;
  setSpoken({ last: ms });
  const item = nextItem();
  if (!item) return;
  speak(item).catch(() => {});
  if (global().document?.visibilityState === 'hidden') notify(t('sp.title'), item.ar).catch(() => {});
}

export function summary() {
  const s = cfg();
  return s.on ? t('sp.summary', { n: fmtNum(s.every), from: s.from, to: s.to }) : t('sp.off');
}
