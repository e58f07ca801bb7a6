// The Quran reader's display choice and the per-surah translations and
// transliteration it shows: fetched one surah at a time, unpacked in the
// page, kept in memory for the page's life (the service worker keeps the
// files for later ones).
import { MEANINGS, FALLBACK, surahFile } from './data/meanings.js';
import { state } from './store.js';
import { t, lang } from './i18n.js';
import { esc } from './ui.js';

export const SHOW = ['ar', 'meaning', 'translit', 'all'];

// The translation shown for an interface language: its own where the
// package has one, else English.
export const meaningLang = (ui) => (MEANINGS[ui] ? ui : FALLBACK);

// The stored choice, or the default for the interface language: the Arabic
// text alone for Arabic readers, with its meaning for everyone else.
export function showMode(ui) {
  const v = state.quranShow;
  if (SHOW.includes(v)) return v;
  return ui === 'ar' ? 'ar' : 'meaning';
}

export const wantsMeaning = (mode) => mode === 'meaning' || mode === 'all';
export const wantsTranslit = (mode) => mode === 'translit' || mode === 'all';

const loaded = new Map();   // "set/surah" -> texts
const pending = new Map();  // "set/surah" -> promise

// A web server may already have unpacked the file (Content-Encoding), so
// only a body that starts with the gzip signature is unpacked here.
async function readPacked(res) {
  const bytes = new Uint8Array(await res.arrayBuffer());
  let text;
  if (bytes[0] === 0x1f && bytes[1] === 0x8b) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    text = await new Response(stream).text();
  } else {
    text = new TextDecoder().decode(bytes);
  }
  return JSON.parse(text);
}

// The texts of one surah of one set (a language code or "translit"), one
// per verse. Callers share a pending load; a failed one is forgotten.
export function loadSet(set, n) {
  const key = `${set}/${n}`;
  if (loaded.has(key)) return Promise.resolve(loaded.get(key));
  if (!pending.has(key)) {
    const p = fetch(surahFile(set, n))
      .then((res) => {
        if (!res.ok) throw new Error('unavailable');
        return readPacked(res);
      })
      .then((texts) => {
        if (!Array.isArray(texts) || texts.some((x) => typeof x !== 'string')) throw new Error('unavailable');
        loaded.set(key, texts);
        return texts;
      })
      .finally(() => pending.delete(key));
    pending.set(key, p);
  }
  return pending.get(key);
}

// The extras of surah n when every file they need is already in memory,
// else undefined (so a reader can draw at once instead of waiting a turn).
export function extrasLoaded(mode, ui, n) {
  const code = meaningLang(ui);
  const meaning = wantsMeaning(mode) ? loaded.get(`${code}/${n}`) : null;
  const translit = wantsTranslit(mode) ? loaded.get(`translit/${n}`) : null;
  if (meaning === undefined || translit === undefined) return undefined;
  return { meaning, translit, code };
}

// What the reader shows beside the Arabic of surah n for a display mode:
// { meaning, translit } (arrays or null) and the language of the meaning.
export async function extrasFor(mode, ui, n) {
  const code = meaningLang(ui);
  const [meaning, translit] = await Promise.all([
    wantsMeaning(mode) ? loadSet(code, n) : null,
    wantsTranslit(mode) ? loadSet('translit', n) : null,
  ]);
  return { meaning, translit, code };
}

// The transliteration and meaning under a remembrance (an entry of
// data/dhikr-meanings.js): { tr, mn, code }. A Quranic passage takes both
// from the per-surah files of its verses (from its first word on, for the
// transliteration of a passage that starts inside a verse); the others carry
// their own, in the interface language where given, else in English.
export async function dhikrExtras(entry, ui) {
  if (!entry) return null;
  if (!entry.quran) {
    const code = typeof entry.mn[ui] === 'string' ? ui : FALLBACK;
    return { tr: entry.tr, mn: entry.mn[code], code };
  }
  const code = meaningLang(ui);
  const { parts, basmala } = entry.quran;
  const tr = [];
  const mn = [];
  const verses = async (s, from, to, word) => {
    const [T, M] = await Promise.all([loadSet('translit', s), loadSet(code, s)]);
    for (let a = from; a <= to; a++) {
      tr.push(word ? T[a - 1].split(' ').slice(word).join(' ') : T[a - 1]);
      mn.push(M[a - 1]);
    }
  };
  if (basmala) await verses(1, 1, 1, 0);
  for (const part of parts) {
    if (Array.isArray(part)) await verses(part[0], part[1], part[2], 0);
    else await verses(part.surah, part.ayah, part.ayah, part.word);
  }
  return { tr: tr.join(' '), mn: mn.join(' '), code };
}

// The transliteration and meaning under the Arabic: shown unless switched
// off, by default for every interface language but Arabic.
export const meaningsShown = () => (typeof state.dhikrMeanings === 'boolean' ? state.dhikrMeanings : lang() !== 'ar');

export function extrasHtml(x) {
  if (!x) return '';
  const label = x.code === lang() ? t('adhkar.meaning') : t('quran.meaning_en');
  return `<p class="ad-tl" lang="en-Latn" dir="ltr">${esc(x.tr)}</p>` +
    `<p class="ad-mn" lang="${esc(x.code)}" dir="auto"><b lang="${esc(lang())}">${esc(label)}:</b> ${esc(x.mn)}</p>`;
}

