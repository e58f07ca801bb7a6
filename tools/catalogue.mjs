// The recitation catalogue: data/recitations.json (reciters and their
// recordings) joined with the surah index of the front end. Both the audio
// page and the radio's data/library.json are written from it.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

export const NARRATIONS = ['حفص عن عاصم', 'ورش عن نافع', 'قالون عن نافع', 'الدوري عن أبي عمرو', 'شعبة عن عاصم'];
export const TYPES = ['مرتل', 'مجود', 'معلّم', 'تلاوة مميزة'];

// Throws with the first fault found, so a bad edit stops the build.
export function checkReciters(reciters) {
  const slugs = new Set();
  if (!Array.isArray(reciters) || !reciters.length) throw new Error('catalogue: no reciters');
  for (const r of reciters) {
    const where = `catalogue: reciter ${JSON.stringify(r.f)}`;
    if (typeof r.ar !== 'string' || !r.ar || typeof r.en !== 'string' || !r.en) throw new Error(`${where}: missing name`);
    if (!/^[a-z]+(-[a-z]+)*$/.test(r.f || '')) throw new Error(`${where}: slug must be lower-case words joined by hyphens`);
    if (slugs.has(r.f)) throw new Error(`${where}: slug used twice`);
    slugs.add(r.f);
    if (!Array.isArray(r.m) || !r.m.length) throw new Error(`${where}: no recordings`);
    const ids = new Set();
    for (const m of r.m) {
      if (!/^r[1-5]$/.test(m.id) || ids.has(m.id)) throw new Error(`${where}: bad or repeated recording id ${m.id}`);
      ids.add(m.id);
      if (m.rw !== '' && !NARRATIONS.includes(m.rw)) throw new Error(`${where}/${m.id}: unknown narration`);
      if (!TYPES.includes(m.ty)) throw new Error(`${where}/${m.id}: unknown type`);
      if (m.rw === '' && m.ty !== 'مجود' && m.ty !== 'معلّم') throw new Error(`${where}/${m.id}: only mujawwad and teaching recordings go without a narration`);
      if ('s' in m) {
        const s = m.s;
        const ok = Array.isArray(s) && s.length > 0 && s.length < 114 &&
          s.every((n, i) => Number.isInteger(n) && n >= 1 && n <= 114 && (i === 0 || n > s[i - 1]));
        if (!ok) throw new Error(`${where}/${m.id}: surah list must be ascending numbers 1-114, fewer than 114`);
      }
    }
  }
  return reciters;
}

// The audio library's file server root: an https address whose path ends in
// "/audio/", with no query or fragment, so that slug, recording id and file
// name can simply be appended.
export function checkBase(base) {
  let url;
  try { url = new URL(base); } catch { throw new Error('catalogue: base is not an address'); }
  if (url.protocol !== 'https:' || url.href !== base || url.search || url.hash || !url.pathname.endsWith('/audio/')) {
    throw new Error('catalogue: base must be an https address whose path ends in /audio/');
  }
  return base;
}

// { base, reciters: [{ar, en, f, m: [{id, rw, ty, s?}]}], surahs: [[ar, verses, latin]] }
export async function loadCatalogue(root) {
  const src = JSON.parse(readFileSync(join(root, 'data/recitations.json'), 'utf8'));
  const reciters = checkReciters(src.reciters).map(r => ({
    ar: r.ar, en: r.en, f: r.f,
    m: r.m.map(m => (m.s ? { id: m.id, rw: m.rw, ty: m.ty, s: m.s } : { id: m.id, rw: m.rw, ty: m.ty })),
  }));
  const index = (await import(pathToFileURL(join(root, 'app/src/data/surahs.js')).href)).default;
  if (index.length !== 114) throw new Error('catalogue: the surah index must hold 114 surahs');
  const surahs = index.map(([, ar, latin, verses]) => [ar, verses, latin]);
  return { base: checkBase(src.base), reciters, surahs };
}

// The radio application's library index: compact UTF-8 JSON.
export function libraryJson(cat) {
  return JSON.stringify({
    reciters: cat.reciters,
    surahs: cat.surahs.map(([ar, , latin]) => [ar, latin]),
  });
}

// The main front end's copy, for the Quran reader's player: the reciters and
// the file server root, which the surah addresses are built on.
export function recitationsJson(cat) {
  return JSON.stringify({ base: cat.base, reciters: cat.reciters });
}
