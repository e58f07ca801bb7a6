// The audio page: reciter list, recording panel with its surah grid, the
// whole-recording download and the page language. The build puts the
// catalogue and the dictionaries (data.js) before this file.
import { AUDIO_BASE, RECITERS, LATIN, SURAH_TABLE, SURAH_LATIN, DICT } from './data.js';
import { STORE_KEY, LANGS, norm, digits, translate, ayatText, mushafsText, chooseLang, recordingLabel, kindOf, guessOs, fileNamesHtml, surahFile, esc, folderName, archiveName, openedRecord } from './text.js';
import { buildZip } from './zip.js';
import { archiveEntries } from './archive.js';

const RTL = new Set(['ar', 'fa', 'ur']);
const SURAHS = SURAH_TABLE.split('|').map(pair => {
  const [name, verses] = pair.split(',');
  return { ar: name, verses: Number(verses) };
});
const ALL = Array.from({ length: 114 }, (_, i) => i + 1);
const ICON_DL = '<svg viewBox="0 0 24 24" aria-hidden="true"><path d="M12 3v12m0 0l-5-5m5 5l5-5M5 20h14" fill="none" stroke="currentColor" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/></svg>';
const ICON_OK = '<svg viewBox="0 0 24 24" aria-hidden="true"><path d="M5 12.5l4.5 4.5L19 7.5" fill="none" stroke="currentColor" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"/></svg>';
const STAR = '<svg viewBox="0 0 46 46" aria-hidden="true"><path d="M23 2l6.2 6.8 9.2-.4-.4 9.2L45 23l-6.8 6.2.4 9.2-9.2-.4L23 44l-6.2-6.8-9.2.4.4-9.2L1 23l6.8-6.2-.4-9.2 9.2.4z"/></svg>';

let lang = 'en';
let saved = { r: '', m: '', done: {}, lang: '', os: '' };
let kind = 'all';
let reciterQuery = '';
let toastTimer = 0;

const $ = sel => document.querySelector(sel);
const tr = (key, vars) => translate(DICT, lang, key, vars);
// Inside the app the page writes numbers as the app does: Latin digits.
let latinDigits = false;
const num = n => digits(n, lang, latinDigits);
const arabicScript = () => RTL.has(lang);
const reciterName = r => (arabicScript() ? r.ar : LATIN[r.f] || r.f);
const surahName = n => (arabicScript() ? SURAHS[n - 1].ar : SURAH_LATIN[n - 1]);
const surahsOf = m => m.s || ALL;
const recKey = (r, m) => `${r.f}/${m.id}`;
const fileUrl = (r, m, n) => `${AUDIO_BASE}${r.f}/${m.id}/${surahFile(n)}`;

function load() {
  try {
    const v = JSON.parse(localStorage.getItem(STORE_KEY) || '{}');
    if (v && typeof v === 'object') {
      saved.r = typeof v.r === 'string' ? v.r : '';
      saved.m = typeof v.m === 'string' ? v.m : '';
      saved.done = openedRecord(v.done);
      saved.lang = typeof v.lang === 'string' ? v.lang : '';
      saved.os = ['win', 'mac', 'phone'].includes(v.os) ? v.os : '';
    }
  } catch { /* unreadable: defaults */ }
}

function save() {
  try {
    localStorage.setItem(STORE_KEY, JSON.stringify(saved));
  } catch { /* storage full or blocked */ }
}

function current() {
  const r = RECITERS.find(x => x.f === saved.r) || RECITERS[0];
  const m = r.m.find(x => x.id === saved.m) || r.m[0];
  return { r, m };
}

// Counts usage on the publisher's site; never from a local file.
function stat(event) {
  if (!/^https?:$/.test(location.protocol)) return;
  const url = `stat.php?e=${encodeURIComponent(event)}`;
  try {
    if (navigator.sendBeacon && navigator.sendBeacon(url)) return;
  } catch { /* fall through to fetch */ }
  try {
    fetch(url, { method: 'POST', keepalive: true }).catch(() => {});
  } catch { /* ignored */ }
}

function toast(msg) {
  const el = $('#toast');
  el.innerHTML = fileNamesHtml(msg);
  el.classList.add('show');
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => el.classList.remove('show'), msg.length > 60 ? 5000 : 2600);
}

function label(m, language = lang) {
  return recordingLabel(m, key => translate(DICT, language, key));
}

// ---- language -------------------------------------------------------------

function applyLang(code) {
  lang = code;
  const root = document.documentElement;
  root.lang = code;
  root.dir = RTL.has(code) ? 'rtl' : 'ltr';
  document.title = tr('title');
  document.querySelector('meta[name=description]').content = tr('desc');
  for (const el of document.querySelectorAll('[data-t]')) el.innerHTML = fileNamesHtml(tr(el.dataset.t));
  for (const el of document.querySelectorAll('[data-h]')) el.innerHTML = tr(el.dataset.h);
  for (const el of document.querySelectorAll('[data-ph]')) el.placeholder = tr(el.dataset.ph);
  for (const el of document.querySelectorAll('[data-aria]')) el.setAttribute('aria-label', tr(el.dataset.aria));
  document.querySelectorAll('.step-n').forEach((el, i) => { el.textContent = num(i + 1); });
  $('#fig-reciters').textContent = num(RECITERS.length);
  $('#fig-mushafs').textContent = num(RECITERS.reduce((s, r) => s + r.m.length, 0));
  $('#fig-surahs').textContent = num(114);
  const home = code === 'ar' || code === 'fr' ? code : code === 'fa' || code === 'ur' ? 'ar' : 'en';
  $('#back').href = `./?lang=${home}`;
  fillLangs(langsFilled);
  renderReciters();
  renderRecording();
}

// The selector names every language in its own script, and measuring those
// names takes fonts of a dozen scripts from the system; so at start it holds
// the page language only, and the others once the page has been drawn (or
// as soon as it gets the focus).
let langsFilled = false;

function fillLangs(all) {
  langsFilled = all;
  const shown = LANGS.filter(([code]) => (all ? code in DICT : code === lang));
  $('#lang').innerHTML = shown.map(([code, name, dir]) => `<option value="${code}" lang="${code}" dir="${dir}">${esc(name)}</option>`).join('');
  $('#lang').value = lang;
}

// ---- reciter list ---------------------------------------------------------

function renderReciters() {
  const q = norm(reciterQuery);
  const { r: sel } = current();
  const shown = RECITERS.filter(r =>
    (kind === 'all' || r.m.some(m => kindOf(m) === kind)) &&
    (!q || norm(r.ar).includes(q) || norm(LATIN[r.f] || r.f).includes(q)));
  $('#r-list').innerHTML = shown.length
    ? shown.map(r => {
      const sub = r.m.length === 1 ? label(r.m[0]) : mushafsText(DICT, lang, r.m.length, latinDigits);
      return `<button type="button" class="r-item" data-slug="${esc(r.f)}" aria-pressed="${r === sel}">` +
        `<span class="r-name">${esc(reciterName(r))}</span><span class="r-sub">${esc(sub)}</span></button>`;
    }).join('')
    : `<p class="r-empty">${esc(tr('r_empty'))}</p>`;
}

function chooseReciter(slug) {
  const r = RECITERS.find(x => x.f === slug);
  if (!r) return;
  const m = (kind !== 'all' && r.m.find(x => kindOf(x) === kind)) || r.m[0];
  saved.r = r.f;
  saved.m = m.id;
  save();
  renderReciters();
  renderRecording();
  if (matchMedia('(max-width: 900px)').matches) $('#rec').scrollIntoView({ behavior: 'smooth', block: 'start' });
}

// ---- recording panel ------------------------------------------------------

function os() {
  return saved.os || guessOs(navigator.userAgent, navigator.maxTouchPoints || 0);
}

function progressHtml(r, m) {
  const total = surahsOf(m).length;
  const n = (saved.done[recKey(r, m)] || []).length;
  const text = n ? tr('p_some', { n: num(n), total: num(total) }) : tr('p_none');
  return `<p>${esc(text)}</p>` +
    (n ? `<button type="button" data-act="reset">${esc(tr('p_reset'))}</button>` : '') +
    `<div class="bar" aria-hidden="true"><i style="width:${(n / total) * 100}%"></i></div>`;
}

function tileHtml(r, m, n, done) {
  const s = SURAHS[n - 1];
  const name = surahName(n);
  // Said after the visible text, not instead of it: a link's name must hold
  // what it shows, for those who speak or read it aloud.
  const said = tr('dl_aria', { surah: name, reciter: reciterName(r) });
  return `<a class="tile${done ? ' done' : ''}" href="${esc(fileUrl(r, m, n))}" target="_blank" rel="noopener" data-n="${n}">` +
    `<span class="medal">${STAR}<b>${esc(num(n))}</b></span>` +
    `<span class="t-text"><span class="t-name">${esc(name)}</span>` +
    `<span class="t-meta">${esc(ayatText(DICT, lang, s.verses, latinDigits))} · <bdi class="ltr">${surahFile(n)}</bdi></span></span>` +
    `<span class="t-ic">${done ? ICON_OK : ICON_DL}</span><span class="sr-only">${esc(said)}</span></a>`;
}

function renderRecording() {
  const { r, m } = current();
  const done = new Set(saved.done[recKey(r, m)] || []);
  const list = surahsOf(m);
  const system = os();
  const osButtons = ['win', 'mac', 'phone'].map(k =>
    `<button type="button" class="chip" data-os="${k}" aria-pressed="${k === system}">${esc(tr(`os_${k}`))}</button>`).join('');
  $('#rec').innerHTML =
    `<h2 class="rec-name">${esc(reciterName(r))}</h2>` +
    `<div class="tabs" role="group" aria-label="${esc(tr('tabs'))}">` +
    r.m.map(x => `<button type="button" class="tab" data-rec="${esc(x.id)}" aria-pressed="${x === m}">${esc(label(x))}</button>`).join('') +
    '</div>' +
    '<div class="full">' +
    `<h3>${esc(tr('full_h'))}</h3><p>${esc(tr('full_p'))}</p>` +
    `<div class="os" role="group" aria-labelledby="os-l"><span id="os-l">${esc(tr('os_label'))}</span>${osButtons}</div>` +
    `<button type="button" class="btn" data-act="zip">${esc(tr('full_btn'))}</button>` +
    `<p class="note">${fileNamesHtml(tr(`full_note_${system}`))}</p>` +
    '</div>' +
    '<div class="tools">' +
    `<input type="search" id="s-search" class="search" placeholder="${esc(tr('s_search'))}" aria-label="${esc(tr('s_search'))}" autocomplete="off">` +
    `<button type="button" data-act="copy">${esc(tr('copy_all', { n: num(list.length) }))}</button>` +
    '</div>' +
    '<div class="links-box" hidden>' +
    `<p>${esc(tr('links_note'))}</p>` +
    `<textarea readonly aria-label="${esc(tr('links_label'))}"></textarea>` +
    `<button type="button" data-act="hide-links">${esc(tr('links_close'))}</button>` +
    '</div>' +
    `<div class="progress">${progressHtml(r, m)}</div>` +
    `<p class="hint">${esc(tr('note'))}</p>` +
    `<div class="grid">${list.map(n => tileHtml(r, m, n, done.has(n))).join('')}</div>` +
    `<p class="s-empty" hidden>${esc(tr('s_empty'))}</p>`;
}

// The folded Arabic and Latin names of each surah, made on the first search
// rather than for every tile drawn.
let surahKeys = null;

function filterSurahs(query) {
  const q = norm(query);
  surahKeys ||= SURAHS.map((s, i) => `${norm(s.ar)}|${norm(SURAH_LATIN[i])}`);
  let shown = 0;
  for (const tile of document.querySelectorAll('#rec .tile')) {
    const ok = !q || (/^\d+$/.test(q) ? tile.dataset.n === String(Number(q)) : surahKeys[tile.dataset.n - 1].includes(q));
    tile.hidden = !ok;
    if (ok) shown++;
  }
  $('#rec .s-empty').hidden = shown > 0;
}

function markOpened(tile) {
  const { r, m } = current();
  const key = recKey(r, m);
  const n = Number(tile.dataset.n);
  const list = saved.done[key] || (saved.done[key] = []);
  if (!list.includes(n)) {
    list.push(n);
    save();
  }
  tile.classList.add('done');
  tile.querySelector('.t-ic').innerHTML = ICON_OK;
  $('#rec .progress').innerHTML = progressHtml(r, m);
  stat('quran_surah');
}

async function copyAll() {
  const { r, m } = current();
  const list = surahsOf(m);
  const text = list.map(n => fileUrl(r, m, n)).join('\n');
  try {
    await navigator.clipboard.writeText(text);
    toast(tr('t_copied', { n: num(list.length) }));
  } catch {
    const box = $('#rec .links-box');
    const area = box.querySelector('textarea');
    area.value = text;
    box.hidden = false;
    area.focus();
    area.select();
  }
}

function downloadZip() {
  const { r, m } = current();
  const system = os();
  stat(`quran_full_${system}`);
  const latin = LATIN[r.f] || r.f;
  const folder = folderName(latin, label(m, 'en'));
  const entries = archiveEntries({
    os: system, lang, dir: RTL.has(lang) ? 'rtl' : 'ltr', tr, num,
    reciter: reciterName(r), label: label(m), folder, list: surahsOf(m),
    base: `${AUDIO_BASE}${r.f}/${m.id}/`, surahName, page: location.href.split('#')[0],
  });
  const blob = new Blob([buildZip(entries, new Date())], { type: 'application/zip' });
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = archiveName(folder, system);
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 4000);
  toast(tr('t_zip'));
}

// ---- events ---------------------------------------------------------------

function onClick(e) {
  const t = e.target.closest('button, a');
  if (!t) return;
  if (t.dataset.go) {
    document.getElementById(t.dataset.go).scrollIntoView({ behavior: 'smooth', block: 'start' });
  } else if (t.dataset.kind) {
    kind = t.dataset.kind;
    document.querySelectorAll('#chips .chip').forEach(c => c.setAttribute('aria-pressed', String(c === t)));
    renderReciters();
  } else if (t.dataset.slug) {
    chooseReciter(t.dataset.slug);
  } else if (t.dataset.rec) {
    saved.m = t.dataset.rec;
    saved.r = current().r.f;
    save();
    renderRecording();
  } else if (t.dataset.os) {
    saved.os = t.dataset.os;
    save();
    renderRecording();
  } else if (t.classList.contains('tile')) {
    markOpened(t);
  } else if (t.dataset.act === 'reset') {
    const { r, m } = current();
    delete saved.done[recKey(r, m)];
    save();
    renderRecording();
    toast(tr('t_reset'));
  } else if (t.dataset.act === 'copy') {
    copyAll();
  } else if (t.dataset.act === 'hide-links') {
    $('#rec .links-box').hidden = true;
  } else if (t.dataset.act === 'zip') {
    downloadZip();
  }
}

function start() {
  const params = new URLSearchParams(location.search);
  if (params.get('embed') === '1') {
    document.documentElement.classList.add('embed');
    latinDigits = true;
  }
  load();
  document.body.addEventListener('click', onClick);
  // A middle click opens the surah in a background tab: it counts as opened.
  document.body.addEventListener('auxclick', e => {
    const tile = e.button === 1 && e.target.closest('#rec .tile');
    if (tile) markOpened(tile);
  });
  $('#lang').addEventListener('focus', () => { if (!langsFilled) fillLangs(true); });
  requestAnimationFrame(() => setTimeout(() => { if (!langsFilled) fillLangs(true); }));
  $('#lang').addEventListener('change', e => {
    saved.lang = e.target.value;
    save();
    applyLang(saved.lang);
  });
  $('#r-search').addEventListener('input', e => {
    reciterQuery = e.target.value;
    renderReciters();
  });
  $('#rec').addEventListener('input', e => {
    if (e.target.id === 's-search') filterSurahs(e.target.value);
  });
  applyLang(chooseLang(DICT, params.get('lang'), saved.lang, navigator.languages || [navigator.language]));
  let viewed = false;
  try {
    viewed = sessionStorage.getItem('qv') === '1';
    sessionStorage.setItem('qv', '1');
  } catch { /* count every load */ }
  if (!viewed) stat('quran_view');
  if (location.hash === '#guide') setTimeout(() => $('#guide').scrollIntoView({ behavior: 'smooth' }), 60);
}

start();
