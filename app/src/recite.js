// Listening in the Quran reader: one surah at a time from the outside Quran
// audio library, in the recording chosen in the reader's settings. When the
// radio's offline library has saved that surah of that recording, the saved
// copy plays instead, so it plays offline too. One audio element for the
// page's life; the reader draws from state() and is told of every change.
import { state } from './store.js';

// The radio application's cache of saved recitations and its keys, which it
// resolves against its own page in the radio/ folder.
const SAVED_CACHE = 'quran-radio-saved-v1';
const savedKey = (rec, n) => new URL(`radio/saved/${rec}/${pad3(n)}.mp3`, document.baseURI).href;
const pad3 = (n) => String(n).padStart(3, '0');

let catalogue = null;   // { base, list } once loaded
let catLoad = null;     // the pending load
let audio = null;
let objectUrl = '';     // the saved copy being played
let seq = 0;            // the newest start; an older one that resolves late plays nothing
let onChange = () => {};
// What plays: the surah (0 for none), the recording ("slug/id"), whether it
// is the saved copy, and idle, loading, playing, paused or failed.
let now = { surah: 0, rec: '', saved: false, status: 'idle' };

// The complete recordings of the catalogue (a partial one would leave
// surahs silent), in catalogue order, each with its reciter's names.
export function recordings(cat) {
  const list = [];
  for (const r of cat.reciters || []) {
    const full = (r.m || []).filter((m) => !m.s);
    for (const m of full) list.push({ key: `${r.f}/${m.id}`, ar: r.ar, en: r.en, rw: m.rw, ty: m.ty, many: full.length > 1 });
  }
  return list;
}

// recitations.json, written by the build from the recitation catalogue.
export function loadCatalogue() {
  if (catalogue) return Promise.resolve(catalogue);
  catLoad ||= fetch('recitations.json')
    .then((res) => {
      if (!res.ok) throw new Error('unavailable');
      return res.json();
    })
    .then((cat) => {
      const list = recordings(cat);
      if (typeof cat.base !== 'string' || !list.length) throw new Error('unavailable');
      catalogue = { base: cat.base, list };
      return catalogue;
    })
    .finally(() => { catLoad = null; });
  return catLoad;
}

// The chosen recording's key: the stored one while the catalogue holds it
// (or is not at hand), else the catalogue's first.
export function chosen(cat = catalogue) {
  const key = state.quranReciter;
  if (!cat) return key;
  return cat.list.some((r) => r.key === key) ? key : cat.list[0].key;
}

export const surahUrl = (base, rec, n) => `${base}${rec}/${pad3(n)}.mp3`;

export const current = () => now;

export function subscribe(fn) {
  onChange = typeof fn === 'function' ? fn : () => {};
}

function set(patch) {
  now = { ...now, ...patch };
  try { onChange(now); } catch { /* a drawing fault must not stop the player */ }
}

function element() {
  if (audio) return audio;
  audio = new Audio();
  audio.preload = 'auto';
  audio.addEventListener('playing', () => set({ status: 'playing' }));
  audio.addEventListener('pause', () => { if (now.status === 'playing') set({ status: 'paused' }); });
  audio.addEventListener('ended', () => set({ status: 'paused' }));
  audio.addEventListener('timeupdate', () => set({}));
  audio.addEventListener('durationchange', () => set({}));
  audio.addEventListener('error', () => { if (now.surah && audio.getAttribute('src')) set({ status: 'failed' }); });
  return audio;
}

async function savedCopy(rec, n) {
  try {
    if (!rec || !globalThis.caches) return null;
    const hit = await (await caches.open(SAVED_CACHE)).match(savedKey(rec, n));
    return hit ? await hit.blob() : null;
  } catch {
    return null;
  }
}

function release() {
  if (objectUrl) URL.revokeObjectURL(objectUrl);
  objectUrl = '';
}

// Plays surah n from its start: the saved copy when there is one, else the
// library's file. Resolves once playback started or failed.
export async function play(n) {
  const my = ++seq;
  const a = element();
  a.pause();
  set({ surah: n, rec: chosen(), saved: false, status: 'loading' });
  let rec = now.rec;
  let blob = await savedCopy(rec, n);
  let src = '';
  if (!blob) {
    try {
      const cat = await loadCatalogue();
      if (my !== seq) return;
      rec = chosen(cat);
      blob = await savedCopy(rec, n);
      if (!blob) src = surahUrl(cat.base, rec, n);
    } catch {
      if (my === seq) set({ status: 'failed' });
      return;
    }
  }
  if (my !== seq) return;
  release();
  if (blob) {
    objectUrl = URL.createObjectURL(blob);
    src = objectUrl;
  }
  set({ rec, saved: !!blob });
  a.src = src;
  try {
    await a.play();
  } catch {
    if (my === seq && now.status === 'loading') set({ status: 'failed' });
  }
}

// Play or pause surah n: the same surah resumes where it was paused.
export function toggle(n) {
  const a = element();
  if (now.surah === n && now.status === 'playing') {
    a.pause();
    return Promise.resolve();
  }
  if (now.surah === n && now.status === 'paused' && a.getAttribute('src')) {
    if (a.ended) a.currentTime = 0;
    return a.play().catch(() => set({ status: 'failed' }));
  }
  return play(n);
}

// Moves to a fraction (0 to 1) of the recording.
export function seek(frac) {
  if (!audio || !Number.isFinite(audio.duration) || !(audio.duration > 0)) return;
  audio.currentTime = Math.max(0, Math.min(1, frac)) * audio.duration;
  set({});
}

export function stop() {
  seq++;
  if (audio) {
    audio.pause();
    audio.removeAttribute('src');
    audio.load();
  }
  release();
  set({ surah: 0, saved: false, status: 'idle' });
}

// Seconds played and the length, 0 while unknown.
export function times() {
  const d = audio && Number.isFinite(audio.duration) ? audio.duration : 0;
  return { at: audio ? audio.currentTime || 0 : 0, length: d };
}

// True while a recitation loads or plays: an automatic reload must wait.
export const busy = () => now.status === 'loading' || now.status === 'playing';
