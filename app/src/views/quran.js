// The Quran tab: the surah index with its filter, the khatmah board of the
// thirty juz, and the reader, where a tap on a verse saves the reading place.
import SURAHS from '../data/surahs.js';
import JUZ from '../data/juz.js';
import {
  state, todayKey, setMushaf, setFontQuran, toggleJuz as markJuz, clearJuz, setQuranShow, setQuranReciter,
} from '../store.js';
import { t, lang, fmtNum } from '../i18n.js';
import { esc, $, ICON, toast, haptic, textScale, stepScale, sheet } from '../ui.js';
import { card as listenCard, open as openListen } from '../listen.js';
import { SHOW, showMode, extrasFor, extrasLoaded, meaningLang } from '../meanings.js';
import { MEANINGS } from '../data/meanings.js';
import * as recite from '../recite.js';

export const BASMALA = 'بِسۡمِ ٱللَّهِ ٱلرَّحۡمَٰنِ ٱلرَّحِيمِ';
const AR_DIGITS = '٠١٢٣٤٥٦٧٨٩';
const FIRST_CHARS = 5000;  // text drawn before the first paint, about four phone screens

let mode = 'surahs';   // "surahs", "juz" or "read"
let cur = 1;           // the surah open in the reader
let jump = 0;          // verse to bring into view when the text is drawn
let quran = null;      // the parsed text, once loaded
let loading = null;    // the pending load
let query = '';        // the index filter, kept across renders
let drawSeq = 0;       // the newest reader render; older loads draw nothing

export const arNum = (n) => String(n).replace(/[0-9]/g, (d) => AR_DIGITS[d]);

// Folds case, vowel marks, alef and yeh forms, teh marbuta, hyphens,
// apostrophes and spaces, so "al baqara" and "البقره" both find Al-Baqarah.
export function fold(s) {
  return String(s).toLowerCase()
    .replace(/[\u064B-\u0652\u0670\u0640]/g, '')
    .replace(/[\u0623\u0625\u0622\u0671]/g, '\u0627')
    .replace(/\u0629/g, '\u0647')
    .replace(/\u0649/g, '\u064A')
    .replace(/[-'\u2019\s]/g, '');
}

let folded = null;

// The surahs the query finds, in canonical order.
export function filterSurahs(q) {
  const f = fold(q);
  if (!f) return SURAHS;
  folded ||= SURAHS.map((s) => [fold(s[1]), fold(s[2])]);
  return SURAHS.filter((s, i) => folded[i][0].includes(f) || folded[i][1].includes(f) || String(s[0]) === f);
}

// Fetches and parses quran.json once per page; callers share a pending load,
// and a failed one is forgotten so the next call tries again.
export function loadQuran() {
  if (quran) return Promise.resolve(quran);
  if (!loading) {
    loading = fetch('quran.json')
      .then((res) => {
        if (!res.ok) throw new Error('unavailable');
        return res.json();
      })
      .then((data) => {
        if (!Array.isArray(data) || data.length !== SURAHS.length) throw new Error('unavailable');
        quran = data;
        loading = null;
        return data;
      })
      .catch((err) => {
        loading = null;
        throw err;
      });
  }
  return loading;
}

// Preselects the index for the next render: the khatmah board when
// `target` names it, else the surahs.
export function open(target) {
  if (target === 'juz') mode = 'juz';
  else if (target === 'surahs' || !target) mode = 'surahs';
}

const isAr = () => lang() === 'ar';
const surah = (n) => SURAHS[n - 1];
const dispName = (s) => (isAr() ? s[1] : s[2]);
const clampInt = (v, lo, hi, dflt) => (Number.isInteger(v) && v >= lo && v <= hi ? v : dflt);

function position() {
  const m = state.mushaf || {};
  const s = clampInt(m.surah, 1, 114, 1);
  return { surah: s, ayah: clampInt(m.ayah, 1, surah(s)[3], 1) };
}

const khatmah = () => state.khatmah;

const header = () => `<header class="page-hd"><h1>${esc(t('quran.title'))}</h1></header>`;

function switchHtml() {
  const tab = (m, key) =>
    `<button type="button" role="tab" data-mode="${m}" aria-selected="${mode === m}">${esc(t(key))}</button>`;
  return `<div class="q-seg" role="tablist">${tab('surahs', 'quran.surahs')}${tab('juz', 'quran.khatmah')}</div>`;
}

function rowHtml(s) {
  const ar = isAr();
  const meta = `${t(s[4] ? 'quran.meccan' : 'quran.medinan')} · ${t('quran.verses', { n: fmtNum(s[3]) })}`;
  return `<button type="button" class="row q-row" data-surah="${s[0]}">` +
    `<span class="q-num">${esc(fmtNum(s[0]))}</span>` +
    `<span class="row-main"><b${ar ? ' class="qr q-name" lang="ar"' : ''}>${esc(dispName(s))}</b><small>${esc(meta)}</small></span>` +
    (ar ? '' : `<span class="qr q-ar" lang="ar" dir="rtl">${esc(s[1])}</span>`) +
    '</button>';
}

function listHtml() {
  const found = filterSurahs(query);
  return found.length ? found.map(rowHtml).join('') : `<div class="row muted">${esc(t('quran.none'))}</div>`;
}

function indexHtml() {
  const pos = position();
  const s = surah(pos.surah);
  return header() + listenCard() + switchHtml() +
    `<button type="button" class="card q-cont" data-surah="${pos.surah}" data-ayah="${pos.ayah}">` +
    `<span class="q-cont-ic">${ICON.bookmark}</span><span class="row-main"><small>${esc(t('quran.continue'))}</small>` +
    `<b>${isAr() ? `<span class="qr q-name">${esc(s[1])}</span>` : esc(s[2])}` +
    ` · ${esc(t('quran.ayah_n', { n: fmtNum(pos.ayah) }))}</b></span>${ICON.next}</button>` +
    `<label class="search q-search">${ICON.search}<input type="search" id="quranQ" value="${esc(query)}" ` +
    `placeholder="${esc(t('quran.search'))}" aria-label="${esc(t('quran.search'))}" autocomplete="off" ` +
    'autocorrect="off" spellcheck="false" enterkeyhint="search"></label>' +
    `<div class="list q-list" id="quranList">${listHtml()}</div>`;
}

function boardHtml() {
  const k = khatmah();
  const pct = Math.round((k.done.length / 30) * 100);
  const rows = JUZ.map((j) => {
    const done = k.done.includes(j.n);
    const s = surah(j.surah);
    return `<div class="row q-jrow${done ? ' done' : ''}">` +
      `<button type="button" class="q-check" data-juz="${j.n}" aria-pressed="${done}" ` +
      `aria-label="${esc(t(done ? 'quran.mark_undone' : 'quran.mark_done'))}">${ICON.check}</button>` +
      `<button type="button" class="q-jopen" data-surah="${j.surah}" data-ayah="${j.ayah}">` +
      `<span class="row-main"><b>${esc(t('quran.juz_n', { n: fmtNum(j.n) }))}</b>` +
      `<small>${esc(dispName(s))} · ${esc(t('quran.ayah_n', { n: fmtNum(j.ayah) }))}</small></span>` +
      `<span class="qr q-jname" lang="ar" dir="rtl">${esc(j.name)}</span></button></div>`;
  }).join('');
  return header() + listenCard() + switchHtml() +
    '<section class="card q-prog">' +
    `<p class="q-prog-n" id="quranProg">${esc(t('quran.progress', { done: fmtNum(k.done.length), total: fmtNum(30) }))}</p>` +
    `<p class="q-prog-t">${esc(t('quran.completed', { n: fmtNum(k.total) }))}</p>` +
    `<div class="q-bar" role="progressbar" aria-labelledby="quranProg" aria-valuemin="0" aria-valuemax="30" aria-valuenow="${k.done.length}">` +
    `<span style="width:${pct}%"></span></div>` +
    `<button type="button" class="q-link" data-act="reset">${ICON.reset}<span>${esc(t('quran.reset'))}</span></button>` +
    `</section><div class="list q-juz">${rows}</div>`;
}

// ---- listening: the header's play control and the bar of the surah that
// plays (which may be another than the one open) ----

const fmtClock = (sec) => {
  const s = Math.max(0, Math.floor(sec));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
};

function listenBtn() {
  const p = recite.current();
  const mine = p.surah === cur;
  const playing = mine && p.status === 'playing';
  const label = t(playing ? 'quran.pause' : 'quran.listen');
  return `<button type="button" class="icon-btn sm q-play" data-act="listen" aria-label="${esc(label)}" title="${esc(label)}"` +
    `${mine && p.status === 'loading' ? ' aria-busy="true"' : ''}>${playing ? ICON.pause : ICON.play}</button>`;
}

function playerHtml() {
  const p = recite.current();
  if (!p.surah) return '';
  const s = surah(p.surah);
  const playing = p.status === 'playing';
  const { at, length } = recite.times();
  const label = t(playing ? 'quran.pause' : 'quran.listen');
  const step = p.surah < 114
    ? `<button type="button" class="icon-btn sm" data-act="next-audio" aria-label="${esc(t('quran.next_audio'))}" title="${esc(t('quran.next_audio'))}">${ICON.next}</button>`
    : '';
  return `<button type="button" class="icon-btn sm" data-act="toggle-audio" aria-label="${esc(label)}" title="${esc(label)}"` +
    `${p.status === 'loading' ? ' aria-busy="true"' : ''}>${playing ? ICON.pause : ICON.play}</button>` +
    `<span class="q-pname"><span${isAr() ? ' class="qr"' : ''}>${esc(dispName(s))}</span></span>` +
    `<span class="q-ptime" id="quranAt">${fmtClock(at)}</span>` +
    `<input type="range" class="q-seek" id="quranSeek" min="0" max="1000" step="1" value="${length ? Math.round((at / length) * 1000) : 0}" ` +
    `aria-label="${esc(t('quran.seek'))}"${length ? '' : ' disabled'}>` +
    `<span class="q-ptime" id="quranLen">${length ? fmtClock(length) : '-:--'}</span>${step}`;
}

let drawnPlayer = '';   // the player state of the last full drawing of the bar

// Redraws the bar and the header's control when what plays changed; while
// it plays on, only the position moves (the slider stays under the finger).
function drawPlayer(root, p) {
  const bar = $('#quranPlayer', root);
  if (mode !== 'read' || !bar?.isConnected) return;
  const sig = `${p.surah}/${p.status}/${cur}`;
  if (sig !== drawnPlayer) {
    drawnPlayer = sig;
    bar.innerHTML = playerHtml();
    $('.q-play', root)?.replaceWith(document.createRange().createContextualFragment(listenBtn()));
    bar.classList.toggle('on', !!p.surah);
    if (p.status === 'failed') toast(t('quran.play_error'));
    return;
  }
  const { at, length } = recite.times();
  const seek = $('#quranSeek', root);
  $('#quranAt', root).textContent = fmtClock(at);
  $('#quranLen', root).textContent = length ? fmtClock(length) : '-:--';
  if (seek && length) {
    seek.disabled = false;
    if (document.activeElement !== seek || !seek.matches(':active')) seek.value = String(Math.round((at / length) * 1000));
  }
}

// The automatic reload waits while a surah loads or plays.
export const busy = () => recite.busy();

// Every surah beside the text, for a wide window; the stylesheet hides it on
// a phone, where the index is one tap back.
function sideHtml() {
  const name = isAr() ? ' class="qr"' : '';
  return `<nav class="q-side" aria-label="${esc(t('quran.surahs'))}">` + SURAHS.map((s) =>
    `<button type="button" class="q-srow" data-surah="${s[0]}"${s[0] === cur ? ' aria-current="true"' : ''}>` +
    `<span class="q-snum">${esc(fmtNum(s[0]))}</span><span${name}>${esc(dispName(s))}</span></button>`).join('') +
    '</nav>';
}

// Brings the open surah into the side list's view, when the list shows.
function showSideRow(root) {
  if (!globalThis.matchMedia?.('(min-width: 1024px)').matches) return;
  const side = $('.q-side', root);
  const row = side && $('[aria-current]', side);
  if (row) side.scrollTop = row.offsetTop - side.clientHeight / 3;
}

function readerHtml() {
  const s = surah(cur);
  const side = (n, icon, cls) => {
    if (n < 1 || n > 114) return '<span></span>';
    const o = surah(n);
    const label = `<span${isAr() ? ' class="qr q-name"' : ''}>${esc(dispName(o))}</span>`;
    return `<button type="button" class="btn q-step ${cls}" data-surah="${n}">` +
      (cls === 'prev' ? icon + label : label + icon) + '</button>';
  };
  return `<div class="q-split">${sideHtml()}<section class="q-read">` +
    '<header class="q-hd">' +
    `<button type="button" class="icon-btn" data-act="back" aria-label="${esc(t('common.back'))}">${ICON.back}</button>` +
    `<div class="q-title"><h1 class="qr" lang="ar" dir="rtl">${esc(s[1])}</h1>` +
    // The Latin name says nothing more to an Arabic reader than the heading above it.
    `<p>${isAr() ? '' : `<bdi>${esc(s[2])}</bdi> · `}${esc(t('quran.verses', { n: fmtNum(s[3]) }))}</p></div>` +
    '<div class="q-fs">' +
    listenBtn() +
    `<button type="button" class="icon-btn sm" data-act="settings" aria-label="${esc(t('quran.settings'))}" title="${esc(t('quran.settings'))}">${ICON.sliders}</button>` +
    `<button type="button" class="icon-btn sm" data-font="-1" aria-label="${esc(t('common.smaller'))}" title="${esc(t('common.smaller'))}">${ICON.minus}</button>` +
    `<button type="button" class="icon-btn sm" data-font="1" aria-label="${esc(t('common.larger'))}" title="${esc(t('common.larger'))}">${ICON.plus}</button>` +
    `</div><div class="q-player${recite.current().surah ? ' on' : ''}" id="quranPlayer">${playerHtml()}</div></header>` +
    `<article class="qr q-text wait" id="quranText" lang="ar" dir="rtl" style="--qs:${textScale(state.fontQuran)}">` +
    `<p class="q-wait" lang="${esc(lang())}" dir="auto">${esc(t('common.loading'))}</p></article>` +
    `<nav class="q-nav">${side(cur - 1, ICON.back, 'prev')}${side(cur + 1, ICON.next, 'next')}</nav>` +
    `<p class="hint center">${esc(t('quran.tap_hint'))}</p>` +
    `<p class="hint center q-src">${esc(t('quran.source'))} ` +
    '<a href="quran-source.txt" target="_blank" rel="noopener" dir="ltr">quran-json 3.1.2</a> · ' +
    '<a href="quran-data-license.txt" target="_blank" rel="noopener" dir="ltr">CC BY-SA 4.0</a></p>' +
    '</section></div>';
}

function ayah(v, marked) {
  const on = v.id === marked;
  // The no-break space keeps the ornament on the line of the verse's last word.
  return `<span class="ayah${on ? ' on' : ''}" data-a="${v.id}" tabindex="0" role="button"` +
    `${on ? ' aria-current="true"' : ''}>${esc(v.text)}\u00A0<span class="ae">\uFD3F${arNum(v.id)}\uFD3E</span></span>`;
}

const hasExtras = (ex) => !!(ex && (ex.meaning || ex.translit));

// Markup of verses from..to-1. The Arabic alone: focusable verses joined by
// spaces, each ending in its ornament with the number in Arabic-Indic
// digits. With a meaning or transliteration (`ex`): one block per verse, the
// Arabic over the transliteration over the meaning.
function ayahs(verses, from, to, marked, ex) {
  let h = '';
  for (let i = from; i < to; i++) {
    const v = verses[i];
    if (!hasExtras(ex)) {
      h += `${i ? ' ' : ''}${ayah(v, marked)}`;
      continue;
    }
    h += `<div class="q-v"><p class="q-va">${ayah(v, marked)}</p>` +
      (ex.translit ? `<p class="q-tl" lang="en-Latn" dir="ltr">${esc(ex.translit[i] ?? '')}</p>` : '') +
      (ex.meaning ? `<p class="q-mn" lang="${esc(ex.code)}" dir="auto">${esc(ex.meaning[i] ?? '')}</p>` : '') +
      '</div>';
  }
  return h;
}

// The line above a surah's meanings: its language when it is not the
// interface's own, and the translator, named once per surah.
export function meaningCredit(ui, code) {
  const m = MEANINGS[code];
  const parts = [];
  if (code !== ui) parts.push(t('quran.meaning_en'));
  // Isolated, so a right-to-left line cannot pull the closing parenthesis of
  // "Umm Muhammad (Saheeh International)" to its far end.
  parts.push(t('quran.meaning_by', { name: `\u2068${m.translator}\u2069` }));
  return `<p class="q-credit" lang="${esc(ui)}" dir="auto">${esc(parts.join(' · '))}</p>`;
}

// A surah's text: the basmala where it belongs, the meaning's credit when
// one is shown, then the verses in one paragraph (or one block each).
export function versesHtml(n, verses, marked = 0, to = verses.length, ex = null) {
  const basmala = n === 1 || n === 9 ? '' : `<p class="basmala">${BASMALA}</p>`;
  const credit = ex?.meaning ? meaningCredit(lang(), ex.code) : '';
  const note = ex?.failed ? `<p class="q-credit" lang="${esc(lang())}" dir="auto">${esc(t('quran.meaning_error'))}</p>` : '';
  const cls = hasExtras(ex) ? 'q-p q-blocks' : 'q-p';
  return `${basmala}${credit}${note}<div class="${cls}">${ayahs(verses, 0, to, marked, ex)}</div>`;
}

// How many verses the first drawing holds: enough text to fill the first
// screens, and past the verse to bring into view.
export function firstPart(verses, target, ex = null) {
  const t = target > 1 ? Math.min(target, verses.length) - 1 : 0;
  let end = 0;
  let sum = 0;
  let after = 0;
  while (end < verses.length && (sum < FIRST_CHARS || end <= t || after < FIRST_CHARS / 2)) {
    const len = verses[end].text.length + (ex?.meaning?.[end]?.length || 0) + (ex?.translit?.[end]?.length || 0);
    sum += len;
    if (end >= t) after += len;
    end++;
  }
  return end;
}

const afterPaint = (fn) => {
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => setTimeout(fn, 0));
  else setTimeout(fn, 0);
};

// Laying out a long surah in one paragraph takes a while (about 100 ms for
// Al-Baqarah), so the first screens are drawn at once and the remaining
// verses are appended after that paint. Lines are filled from the start,
// so appending at the end leaves every drawn line where it was.
function drawText(root, seq, ex) {
  const art = $('#quranText', root);
  if (mode !== 'read' || seq !== drawSeq || !art || !art.isConnected) return;
  const pos = position();
  const marked = pos.surah === cur ? pos.ayah : 0;
  const verses = quran[cur - 1].verses;
  const j = jump;
  jump = 0;
  const first = firstPart(verses, j, ex);
  art.innerHTML = versesHtml(cur, verses, marked, first, ex);
  art.classList.remove('wait');
  const el = j > 1 && $(`.ayah[data-a="${j}"]`, art);
  if (el) el.scrollIntoView({ block: 'center' });
  else window.scrollTo(0, 0);
  if (first === verses.length) return;
  const n = cur;
  afterPaint(() => {
    const p = $('.q-p', art);
    if (mode !== 'read' || seq !== drawSeq || cur !== n || !p || !p.isConnected) return;
    // The position may have been saved on the first part meanwhile.
    const now = position();
    p.insertAdjacentHTML('beforeend', ayahs(verses, first, verses.length, now.surah === n ? now.ayah : 0, ex));
  });
}

function drawError(root, seq) {
  const art = $('#quranText', root);
  if (mode !== 'read' || seq !== drawSeq || !art || !art.isConnected) return;
  art.classList.remove('wait');
  art.innerHTML = `<div class="q-err" lang="${esc(lang())}" dir="auto"><p>${esc(t('quran.load_error'))}</p>` +
    `<button type="button" class="btn primary" data-act="retry">${ICON.refresh}<span>${esc(t('common.retry'))}</span></button></div>`;
}

// The meanings or transliteration of the open surah for the display choice;
// when they cannot be loaded the Arabic is drawn alone with a note.
function loadExtras(n) {
  const m = showMode(lang());
  if (m === 'ar') return Promise.resolve(null);
  return extrasFor(m, lang(), n).catch(() => ({ failed: true }));
}

function renderReader(root) {
  root.innerHTML = readerHtml();
  const p = recite.current();
  drawnPlayer = `${p.surah}/${p.status}/${cur}`;
  recite.subscribe((now) => drawPlayer(root, now));
  root.oninput = (e) => {
    if (e.target.id === 'quranSeek') recite.seek(Number(e.target.value) / 1000);
  };
  showSideRow(root);
  const seq = ++drawSeq;
  const m = showMode(lang());
  const ready = m === 'ar' ? null : extrasLoaded(m, lang(), cur);
  if (quran && ready !== undefined) {
    drawText(root, seq, ready);
    return;
  }
  window.scrollTo(0, 0);
  Promise.all([loadQuran(), loadExtras(cur)])
    .then(([, ex]) => drawText(root, seq, ex), () => drawError(root, seq));
}

// The first verse whose top is on screen, to keep the place across a redraw.
function verseInView(root) {
  for (const el of root.querySelectorAll('.ayah')) {
    if (el.getBoundingClientRect().bottom > 60) return Number(el.dataset.a);
  }
  return 0;
}

// The recording's name in the reader's settings: the reciter, and for a
// reciter with several recordings the narration and style, in Arabic for
// the languages written in Arabic script and in their Latin names otherwise.
const RW = { 'حفص عن عاصم': 'Hafs', 'ورش عن نافع': 'Warsh', 'قالون عن نافع': 'Qalun', 'الدوري عن أبي عمرو': 'Al-Duri', 'شعبة عن عاصم': 'Shubah' };
const TY = { 'مرتل': 'Murattal', 'مجود': 'Mujawwad', 'معلّم': 'Muallim', 'تلاوة مميزة': 'Special' };
export function recordingName(r, ui) {
  const arabic = ['ar', 'fa', 'ur'].includes(ui);
  if (!r.many) return arabic ? r.ar : r.en;
  const kind = arabic ? [r.rw, r.ty] : [RW[r.rw] ?? r.rw, TY[r.ty] ?? r.ty];
  return `${arabic ? r.ar : r.en} · ${kind.filter(Boolean).join(' · ')}`;
}

function fillReciters(body) {
  recite.loadCatalogue().then((cat) => {
    const sel = $('#quranReciter', body);
    if (!sel?.isConnected) return;
    const key = recite.chosen(cat);
    sel.innerHTML = cat.list.map((r) => `<option value="${esc(r.key)}"${r.key === key ? ' selected' : ''}>${esc(recordingName(r, lang()))}</option>`).join('');
    sel.disabled = false;
  }, () => $('.q-reciter', body)?.remove());
}

function openSettings(root) {
  const m = showMode(lang());
  const opt = (v) => `<label><input type="radio" name="qshow" value="${v}"${v === m ? ' checked' : ''}>` +
    `<span>${esc(t('quran.show_' + v))}</span></label>`;
  const code = meaningLang(lang());
  const which = code === lang() ? '' : `<p class="hint">${esc(t('quran.meaning_en'))}</p>`;
  const reciter = `<label class="field q-reciter"><span class="lbl">${esc(t('quran.reciter'))}</span>` +
    `<select id="quranReciter" disabled><option>${esc(t('common.loading'))}</option></select></label>`;
  sheet(t('quran.settings'), `<fieldset class="field q-show"><legend>${esc(t('quran.show'))}</legend>${SHOW.map(opt).join('')}</fieldset>${which}${reciter}`,
    (body) => {
      fillReciters(body);
      body.onchange = (e) => {
        if (e.target.id === 'quranReciter') {
          setQuranReciter(e.target.value);
          return;
        }
        const v = e.target.closest('input[name="qshow"]')?.value;
        if (!SHOW.includes(v)) return;
        setQuranShow(v);
        if (mode !== 'read') return;
        jump = verseInView(root);
        renderReader(root);
      };
    });
}

function openSurah(root, n, ayah) {
  if (!Number.isInteger(n) || n < 1 || n > 114) return;
  cur = n;
  jump = Number.isInteger(ayah) && ayah > 0 ? ayah : 0;
  mode = 'read';
  render(root);
}

function markVerse(el) {
  const n = Number(el.dataset.a);
  setMushaf(cur, n);
  const art = el.closest('.q-text');
  for (const old of art.querySelectorAll('.ayah.on')) {
    old.classList.remove('on');
    old.removeAttribute('aria-current');
  }
  el.classList.add('on');
  el.setAttribute('aria-current', 'true');
  haptic();
  toast(t('quran.saved', { n: fmtNum(n) }));
}

function setFont(root, step) {
  const f = stepScale(state.fontQuran, step);
  setFontQuran(f);
  $('#quranText', root)?.style.setProperty('--qs', String(f));
}

function toggleJuz(root, n) {
  const marking = !khatmah().done.includes(n);
  const completed = markJuz(n, todayKey());
  if (marking) haptic(20);
  if (completed) toast(t('quran.khatmah_done'));
  render(root);
  // The row was rebuilt; keep the keyboard where it was.
  $(`[data-juz="${n}"]`, root)?.focus({ preventScroll: true });
}

function onClick(e) {
  const root = e.currentTarget;
  const verse = mode === 'read' && e.target.closest('.ayah');
  if (verse) {
    markVerse(verse);
    return;
  }
  const b = e.target.closest('button');
  if (!b || !root.contains(b)) return;
  const d = b.dataset;
  if (d.listen !== undefined) {
    openListen();
  } else if (d.mode) {
    mode = d.mode === 'juz' ? 'juz' : 'surahs';
    render(root);
  } else if (d.font) {
    setFont(root, Number(d.font) < 0 ? -1 : 1);
  } else if (d.act === 'back') {
    mode = 'surahs';
    render(root);
    window.scrollTo(0, 0);
  } else if (d.act === 'settings') {
    openSettings(root);
  } else if (d.act === 'listen') {
    recite.toggle(cur);
  } else if (d.act === 'toggle-audio') {
    recite.toggle(recite.current().surah);
  } else if (d.act === 'next-audio') {
    const n = recite.current().surah + 1;
    if (n > 114) return;
    recite.play(n);
    if (cur === n - 1) openSurah(root, n, 0);
  } else if (d.act === 'retry') {
    render(root);
  } else if (d.act === 'reset') {
    if (!confirm(t('quran.reset_q'))) return;
    clearJuz();
    render(root);
  } else if (d.juz) {
    toggleJuz(root, Number(d.juz));
  } else if (d.surah) {
    openSurah(root, Number(d.surah), Number(d.ayah || 0));
  }
}

function onKey(e) {
  if (mode !== 'read' || (e.key !== 'Enter' && e.key !== ' ')) return;
  const verse = e.target.closest?.('.ayah');
  if (!verse) return;
  e.preventDefault();
  markVerse(verse);
}

export function render(root) {
  root.onclick = onClick;
  root.onkeydown = onKey;
  if (mode === 'read') {
    renderReader(root);
    return;
  }
  root.innerHTML = mode === 'juz' ? boardHtml() : indexHtml();
  const input = $('#quranQ', root);
  if (input) {
    input.oninput = () => {
      query = input.value;
      $('#quranList', root).innerHTML = listHtml();
    };
  }
}
