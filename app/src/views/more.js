// More: the settings and information page. Spoken dhikr, reminders, the
// general settings, device permissions, the app's own rows (install, audio,
// radio, update, downloads) and the about section with the data reset.
import {
  state, resetAll, adoptReminders, addReminder, deleteReminder, enableReminder, setHaptics, setTheme, setSpoken,
  setBackground, setStartAtSignIn,
  setTextSize, TEXT_SIZES,
} from '../store.js';
import { t, fmtNum, fmtTime, countryName, lang, LANGS } from '../i18n.js';
import { esc, $, ICON, haptic, toast, sheet, ask } from '../ui.js';
import { notifyState, askNotify, notify } from '../notify.js';
import {
  defaultReminders, remTitle, isBuiltIn, newReminder, scheduleText, KINDS, AFTER_PRAYERS,
} from '../reminders.js';
import { loadStats, lastStats, statsTried } from '../stats.js';
import { activeMethod } from '../prayer.js';
import { check, BUILD, RELEASE, SITE } from '../update.js';
import { onDesktopHost, inAndroidWrapper } from '../host-kind.js';
import * as spoken from '../spoken.js';
import { openSpoken } from '../spoken-sheet.js';
import { pickSound, soundLabel } from '../sound-sheet.js';
import { enableCompass, hasOrientation } from '../compass.js';
import { open as openListen } from '../listen.js';
import { MEANINGS, TRANSLIT, PACKAGE } from '../data/meanings.js';

// The release as people quote it: major and minor ("2.6").
export const VERSION = RELEASE.split('.').slice(0, 2).join('.');

// Settings of this page: the dedication's name, the addresses on the
// publisher's site and the prayer-time library's project page.
const DEDICATION = 'صدقة جارية';
const SUPPLICATION = 'اللَّهُمَّ ارْحَمْ أَبِي وَأُمِّي، وَاغْفِرْ لَهُمَا، وَأَكْرِمْ نُزُلَهُمَا، وَوَسِّعْ مُدْخَلَهُمَا.';
export const ONLINE = SITE + '/quran/';
const DOWNLOAD = SITE + '/quran/download.php?f=';
const ADHAN_JS = 'https://github.com/batoulapps/adhan-js';

// The download icon redrawn as a currency sign.
const CURRENCY_ICON = ICON.download
  .replace(/<path[^>]*\/><path[^>]*\/><path[^>]*\/>/,
    '<path d="M12 3v18"/><path d="M16.5 7.5c-.8-1.3-2.5-2-4.5-2-2.5 0-4.5 1.3-4.5 3.2 0 4.3 9 2.4 9 6.6 0 2-2 3.3-4.5 3.3-2.1 0-3.9-.8-4.6-2.2"/>');

let checking = false;    // an update check started here is running

// ---- reminders -------------------------------------------------------------------

const reminders = () => state.reminders || [];

// ---- drawing ------------------------------------------------------------------------

const SW = (attrs, on, label) =>
  `<input type="checkbox" role="switch" class="switch" ${attrs}${on ? ' checked' : ''} aria-label="${esc(label)}">`;

function row(act, icon, label, value, { id = '', attrs = '' } = {}) {
  return `<button type="button" class="row m-row" data-act="${act}"${attrs}>${icon}` +
    `<span class="row-main"><b>${esc(label)}</b><small${id ? ` id="${id}"` : ''}>${esc(value)}</small></span>${ICON.next}</button>`;
}

// `ltr` isolates a value that is always left to right (an address), which a
// right-to-left line would otherwise turn into "/farsel.example/quran".
function linkRow(href, icon, label, value, { ltr = false } = {}) {
  const shown = ltr ? `<bdi dir="ltr">${esc(value)}</bdi>` : esc(value);
  return `<a class="row m-row" href="${esc(href)}" target="_blank" rel="noopener noreferrer">${icon}` +
    `<span class="row-main"><b>${esc(label)}</b><small>${shown}</small></span>${ICON.next}</a>`;
}

const group = (id, title, body) =>
  `<section class="m-group" aria-labelledby="mg-${id}"><h2 class="m-hd" id="mg-${id}">${esc(t(title))}</h2>${body}</section>`;

function dedication() {
  return '<section class="dedic" lang="ar" dir="rtl">' +
    `<b class="qr">${esc(DEDICATION)}</b><p class="qr">${esc(SUPPLICATION)}</p></section>`;
}

function spokenGroup() {
  const on = !!spoken.cfg().on;
  return group('sp', 'sp.title',
    `<div class="card m-sp">${ICON.sound}<span class="row-main"><b>${esc(t('sp.sub'))}</b>` +
    `<small>${esc(spoken.summary())}</small></span>` +
    `<button type="button" class="btn sm" data-act="spoken">${esc(t('sp.setup'))}</button>` +
    `${SW('data-set="spoken"', on, t('sp.on'))}</div>`);
}

function banner(perm) {
  if (perm === 'granted') return '';
  const head = perm === 'unsupported' ? 'rem.unsupported' : perm === 'denied' ? 'rem.blocked' : 'rem.enable';
  const line = perm === 'denied' ? 'rem.blocked_p' : 'rem.enable_p';
  return `<button type="button" class="banner" data-act="notify">${ICON.bell}<span class="row-main">` +
    `<b>${esc(t(head))}</b><small>${esc(t(line))}</small></span>${ICON.next}</button>`;
}

function remindersGroup(perm) {
  const del = esc(t('common.delete'));
  const lines = reminders().map((r) => {
    if (!r || typeof r !== 'object') return '';
    const title = remTitle(r);
    return `<div class="row m-rem"><span class="row-main"><b>${esc(title)}</b><small>${esc(scheduleText(r))}</small></span>` +
      (isBuiltIn(r) ? '' : `<button type="button" class="icon-btn" data-del="${esc(r.id)}" aria-label="${del}" title="${del}">${ICON.trash}</button>`) +
      SW(`data-rem="${esc(r.id)}"`, r.isEnabled === true, title) + '</div>';
  }).join('');
  return group('rem', 'rem.title',
    banner(perm) +
    `<div class="list">${lines}</div>` +
    '<div class="m-acts">' +
    `<button type="button" class="btn" data-act="add">${ICON.plus}<span>${esc(t('rem.add'))}</span></button>` +
    (perm === 'granted' ? `<button type="button" class="btn" data-act="test">${ICON.bell}<span>${esc(t('rem.test'))}</span></button>` : '') +
    `</div><p class="hint">${esc(t('rem.note'))}</p>`);
}

const percent = (f) => `${Math.round(f * 100)}%`;

function placeLine() {
  const loc = state.location;
  if (!loc || typeof loc !== 'object') return t('loc.set');
  const text = [loc.name, countryName(loc.cc)].filter(Boolean).join(' · ');
  return text || t('loc.set');
}

// Under the desktop host only: the host keeps sounding the adhan with the
// window closed, and may start with the system (only with the first on).
function backgroundRows() {
  if (!onDesktopHost()) return '';
  const on = state.background === true;
  const line = (icon, label, value, sw) => `<div class="row m-row">${icon}<span class="row-main"><b>${esc(label)}</b>` +
    `<small>${esc(value)}</small></span>${sw}</div>`;
  return line(ICON.bell, t('bg.keep'), t('bg.keep_p'), SW('data-set="background"', on, t('bg.keep'))) +
    line(ICON.clock, t('bg.start'), t('bg.start_p'),
      SW(`data-set="startAtSignIn"${on ? '' : ' disabled'}`, on && state.startAtSignIn === true, t('bg.start')));
}

function settingsGroup() {
  const own = LANGS.find((l) => l.code === lang());
  const theme = ['system', 'light', 'dark'].includes(state.theme) ? state.theme : 'system';
  return group('set', 'set.title', '<div class="list">' +
    row('lang', ICON.globe, t('set.language'), own ? own.name : lang()) +
    row('fx', CURRENCY_ICON, t('fx.title'), t('fx.sub_short')) +
    row('loc', ICON.pin, t('loc.title'), placeLine()) +
    row('calc', ICON.sliders, t('calc.title'), t(`method.${activeMethod(state)}`)) +
    row('sound', ICON.sound, t('sound.all'), soundLabel(state.sounds?.dhuhr || 'silent')) +
    backgroundRows() +
    row('theme', ICON.sun, t('set.theme'), t(`set.theme_${theme}`)) +
    row('text', ICON.search, t('set.text_size'), percent(state.textSize)) +
    // A computer does not vibrate.
    (onDesktopHost() ? '' : `<div class="row m-row">${ICON.phone}<span class="row-main"><b>${esc(t('set.haptics'))}</b></span>` +
    `${SW('data-set="haptics"', state.haptics !== false, t('set.haptics'))}</div>`) +
    '</div>');
}

function permLine(id, icon, label, value) {
  return `<div class="row m-row">${icon}<span class="row-main"><b id="pl-${id}">${esc(t(label))}</b>` +
    `<small id="perm-${id}">${esc(value)}</small></span>` +
    `<button type="button" class="btn sm" data-perm="${id}" aria-describedby="pl-${id}">${esc(t('perm.ask'))}</button></div>`;
}

function permGroup(perm) {
  return group('perm', 'perm.title', '<div class="list">' +
    permLine('loc', ICON.pin, 'perm.location', '…') +
    permLine('notify', ICON.bell, 'perm.notifications', t(`perm.${perm}`)) +
    (onDesktopHost() ? '' : permLine('compass', ICON.qibla, 'perm.compass', t(hasOrientation() ? 'perm.unknown' : 'perm.unsupported'))) +
    '</div>');
}

export function versionLine() {
  return t('upd.check_p', { v: VERSION }) + (BUILD ? ` · ${BUILD.slice(0, 6)}` : '');
}

function appGroup(api) {
  // The desktop host is the installed app already, and no phone.
  const desktop = onDesktopHost();
  const installed = desktop || (() => { try { return !!api?.isInstalled?.(); } catch { return false; } })();
  const busy = checking ? ' disabled aria-busy="true"' : '';
  return group('app', 'app.section', '<div class="list">' +
    (installed ? '' : row('install', ICON.download, t('app.install'), t('app.install_p'))) +
    row('listen', ICON.sound, t('listen.title'), t('listen.sub')) +
    row('radio', ICON.radio, t('radio.title'), t('radio.quick')) +
    row('update', ICON.refresh, t('upd.check'), checking ? t('upd.checking') : versionLine(), { id: 'updLine', attrs: busy }) +
    (desktop || inAndroidWrapper() ? '' : linkRow(DOWNLOAD + 'apk', ICON.phone, t('app.get_android'), t('app.get_android_p'))) +
    (desktop ? '' : linkRow(DOWNLOAD + 'exe', ICON.download, t('app.get_windows'), t('app.get_windows_p'))) +
    linkRow(ONLINE, ICON.globe, t('app.open_online'), ONLINE.replace(/^https?:\/\//, ''), { ltr: true }) +
    '</div>' +
    `<p class="m-stats" id="moreStats">${statsLine()}</p>`);
}

function statsLine() {
  const s = lastStats();
  return s ? esc(t('app.stats', { views: fmtNum(s.views), downloads: fmtNum(s.downloads) })) : '';
}

const ext = (href, text) => `<a href="${esc(href)}" target="_blank" rel="noopener noreferrer">${esc(text)}</a>`;

// Every translation of the Quran's meanings the reader offers, with its
// translator and its source linked, as the sources ask.
function meaningCredits() {
  const name = (code) => LANGS.find((l) => l.code === code)?.name || code;
  const items = Object.entries(MEANINGS).map(([code, m]) =>
    `<li><span lang="${esc(code)}">${esc(name(code))}</span>: ${esc(m.translator)}, ${ext(m.url, m.source)}</li>`).join('');
  return `<li><span>${esc(t('about.meanings'))}</span> <span dir="ltr">${esc(PACKAGE)} (${ext('quran-data-license.txt', 'CC BY-SA 4.0')})</span>` +
    `<ul class="m-meanings" dir="ltr">${items}</ul></li>` +
    `<li><span>${esc(t('about.translit'))}</span> <span dir="ltr">${ext(TRANSLIT.url, TRANSLIT.source)}</span></li>`;
}

function aboutGroup() {
  const credit = (key, rest) => `<li><span>${esc(t(key))}</span> <span dir="ltr">${rest}</span></li>`;
  return group('about', 'about.title',
    `<div class="card m-about"><p>${esc(t('about.p'))}</p><ul class="credits">` +
    credit('about.quran', `${ext('quran-source.txt', 'quran-json 3.1.2')} (${ext('quran-data-license.txt', 'CC BY-SA 4.0')})`) +
    credit('about.calc', `${ext(ADHAN_JS, 'adhan-js')} (MIT)`) +
    credit('about.audio', ext('audio/sources.json', 'sources.json')) +
    credit('about.font', `${ext('fonts/amiri-license.txt', 'Amiri')} (OFL)`) +
    credit('about.cities', `${ext('cities-source.txt', 'GeoNames')} (CC BY)`) +
    credit('about.map', `${ext('vendor/world-atlas-license.txt', 'world-atlas')} (Natural Earth, ISC), ` +
      `${ext('vendor/d3-geo-license.txt', 'd3-geo')}, ${ext('vendor/d3-array-license.txt', 'd3-array')}, ` +
      `${ext('vendor/topojson-client-license.txt', 'topojson-client')} (ISC)`) +
    meaningCredits() +
    `</ul><p class="muted m-ver">${esc(t('about.version', { v: VERSION }))}</p></div>` +
    `<button type="button" class="btn-text danger" data-act="reset">${ICON.trash}<span>${esc(t('about.reset'))}</span></button>`);
}

export function html(api) {
  const perm = notifyState();
  return `<header class="page-hd"><h1>${esc(t('more.title'))}</h1></header>` +
    dedication() +
    `<div class="m-cols">${spokenGroup() + remindersGroup(perm) + settingsGroup() + permGroup(perm) + appGroup(api) + aboutGroup()}</div>`;
}

// ---- permissions --------------------------------------------------------------------

export async function locationPerm() {
  const nav = globalThis.navigator;
  if (!nav?.geolocation) return 'unsupported';
  try {
    if (!nav.permissions?.query) return 'unknown';
    const { state: s } = await nav.permissions.query({ name: 'geolocation' });
    return s === 'granted' || s === 'denied' ? s : 'default';
  } catch {
    return 'unknown';
  }
}

function setText(root, sel, text) {
  const el = $(sel, root);
  if (el && el.isConnected) el.textContent = text;
}

// ---- controls -----------------------------------------------------------------------

async function runCheck(root) {
  if (checking) return;
  checking = true;
  const btn = () => $('[data-act="update"]', root);
  btn()?.setAttribute('disabled', '');
  setText(root, '#updLine', t('upd.checking'));
  try {
    const res = await check(true);
    if (res === 'latest') toast(t('upd.latest'));
    else toast(t('upd.applying'));
  } catch {
    toast(t('upd.fail'));
  } finally {
    checking = false;
    btn()?.removeAttribute('disabled');
    btn()?.removeAttribute('aria-busy');
    setText(root, '#updLine', versionLine());
  }
}

// True while the root still shows this page: a late answer must not draw
// over the tab the user went to meanwhile.
const showing = (root) => !!$('#moreStats', root)?.isConnected;

async function askNotifications(root, api) {
  const res = await askNotify();
  toast(t(res === 'granted' ? 'rem.enabled' : res === 'unsupported' ? 'rem.unsupported' : 'rem.blocked'));
  if (showing(root)) render(root, api);
}

function openSpokenSheet(root, api) {
  openSpoken(() => { if (showing(root)) render(root, api); });
}

function onClick(e, root, api) {
  const el = e.target.closest('[data-act],[data-del],[data-perm]');
  if (!el || !root.contains(el)) return;
  if (el.dataset.del !== undefined) {
    deleteReminder(el.dataset.del);
    haptic();
    render(root, api);
    return;
  }
  const perm = el.dataset.perm;
  if (perm === 'loc') api.useGps();
  else if (perm === 'notify') askNotifications(root, api);
  else if (perm === 'compass') {
    enableCompass().then((res) => setText(root, '#perm-compass', t(`perm.${res}`)));
  }
  if (perm) return;
  switch (el.dataset.act) {
    case 'spoken': openSpokenSheet(root, api); break;
    case 'notify': askNotifications(root, api); break;
    case 'add': openNewReminder(root, api); break;
    case 'test':
      notify(t('app.name'), t('rem.test_body')).then((ok) => toast(t(ok ? 'rem.test_sent' : 'rem.blocked')));
      break;
    case 'lang': api.openLanguage(); break;
    case 'fx': api.go('currency'); break;
    case 'loc': api.openLocation(); break;
    case 'calc': api.openCalc(); break;
    case 'sound': pickSound('dhuhr', api, true); break;
    case 'theme': openTheme(api); break;
    case 'text': openTextSize(api); break;
    case 'install': api.install(); break;
    case 'listen': openListen(); break;
    case 'radio': api.go('radio'); break;
    case 'update': runCheck(root); break;
    case 'reset': confirmReset(); break;
    default: break;
  }
}

async function confirmReset() {
  const yes = await ask(t('about.reset'), t('about.reset_q'), { yes: t('common.delete'), no: t('common.cancel'), danger: true });
  if (!yes) return;
  resetAll();
  globalThis.location.reload();
}

function onChange(e, root, api) {
  const el = e.target;
  if (el.dataset.rem !== undefined) {
    if (!reminders().some((x) => x?.id === el.dataset.rem)) return;
    enableReminder(el.dataset.rem, el.checked);
    haptic();
  } else if (el.dataset.set === 'haptics') {
    setHaptics(el.checked);
    haptic();
  } else if (el.dataset.set === 'background') {
    setBackground(el.checked);
    haptic();
    render(root, api);
  } else if (el.dataset.set === 'startAtSignIn') {
    setStartAtSignIn(el.checked);
    haptic();
  } else if (el.dataset.set === 'spoken') {
    const cfg = spoken.setOn(el.checked);
    haptic();
    if (el.checked) toast(t('sp.started', { n: fmtNum(spoken.cfg().every) }));
    render(root, api);
  }
}

let shown = null;   // the root and shell object of the last drawing

// Installing the app drops the install row.
globalThis.addEventListener?.('appinstalled', () => {
  if (shown && showing(shown.root)) render(shown.root, shown.api);
});

export function render(root, api) {
  shown = { root, api };
  // Seeing the reminders is what turns the default ones on.
  adoptReminders(defaultReminders());
  root.innerHTML = html(api);
  root.onclick = (e) => onClick(e, root, api);
  root.onchange = (e) => onChange(e, root, api);
  locationPerm().then((s) => setText(root, '#perm-loc', t(`perm.${s}`)));
  if (!statsTried()) {
    loadStats(false).then((s) => {
      if (s && showing(root)) render(root, api);
    });
  }
}

// ---- sheets ---------------------------------------------------------------------------

function openTheme(api) {
  const cur = ['system', 'light', 'dark'].includes(state.theme) ? state.theme : 'system';
  const body = `<div class="m-opts" role="radiogroup" aria-label="${esc(t('set.theme'))}">` +
    ['system', 'light', 'dark'].map((v) =>
      `<label class="opt"><input type="radio" name="theme" value="${v}"${v === cur ? ' checked' : ''}>` +
      `<span>${esc(t(`set.theme_${v}`))}</span></label>`).join('') + '</div>';
  sheet(t('set.theme'), body, (el, close) => {
    el.addEventListener('change', (e) => {
      const v = e.target.value;
      if (e.target.name !== 'theme' || !['system', 'light', 'dark'].includes(v)) return;
      setTheme(v);
      api.applyTheme();
      close();
      api.refresh();
    });
  });
}

// Stays open while the user tries sizes: each choice applies at once.
function openTextSize(api) {
  const body = `<div class="m-opts" role="radiogroup" aria-label="${esc(t('set.text_size'))}">` +
    TEXT_SIZES.map((f) =>
      `<label class="opt"><input type="radio" name="textSize" value="${f}"${f === state.textSize ? ' checked' : ''}>` +
      `<span dir="ltr">${percent(f)}</span></label>`).join('') + '</div>';
  sheet(t('set.text_size'), body, (el) => {
    el.addEventListener('change', (e) => {
      if (e.target.name !== 'textSize') return;
      setTextSize(Number(e.target.value));
      api.applyTextSize();
      api.refresh();
    });
  });
}

function field(label, control, { group = '', hidden = false } = {}) {
  return `<label class="field"${group ? ` data-kind="${group}"` : ''}${hidden ? ' hidden' : ''}>` +
    `<span class="lbl">${esc(t(label))}</span>${control}</label>`;
}

// The times a reminder can take, every 5 minutes, written as the rest of the
// app writes times (the interface's language, Latin digits, its 12- or
// 24-hour habit); the browser's own time field would follow the system's
// locale instead ("08:00 AM" inside an Arabic page).
export function timeOptions(chosen = '08:00') {
  let html = '';
  for (let m = 0; m < 24 * 60; m += 5) {
    const value = `${String(Math.floor(m / 60)).padStart(2, '0')}:${String(m % 60).padStart(2, '0')}`;
    html += `<option value="${value}"${value === chosen ? ' selected' : ''}>${esc(fmtTime(Date.UTC(2000, 0, 1, 0, m), 'UTC'))}</option>`;
  }
  return html;
}

function openNewReminder(root, api) {
  const body = '<form class="m-form" novalidate>' +
    field('rem.f_title', `<input type="text" name="title" maxlength="60" required placeholder="${esc(t('rem.f_title_ph'))}" autocomplete="off">`) +
    field('rem.f_text', '<textarea name="text" rows="2" maxlength="240"></textarea>') +
    field('rem.f_when', '<select name="kind">' +
      KINDS.map(([k, key]) => `<option value="${k}">${esc(t(key))}</option>`).join('') + '</select>') +
    field('rem.f_time', `<select name="time">${timeOptions()}</select>`, { group: 'fixed' }) +
    field('rem.f_every', '<input type="number" name="every" min="15" max="720" step="5" value="120" inputmode="numeric">', { group: 'interval', hidden: true }) +
    field('rem.f_prayer', '<select name="prayer">' +
      AFTER_PRAYERS.map((p) => `<option value="${p}">${esc(t(`prayer.${p}`))}</option>`).join('') + '</select>', { group: 'after_prayer', hidden: true }) +
    field('rem.f_minutes', '<input type="number" name="minutes" min="0" max="180" step="5" value="10" inputmode="numeric">', { group: 'after_prayer', hidden: true }) +
    `<button type="submit" class="btn primary block">${esc(t('common.save'))}</button></form>`;
  sheet(t('rem.add'), body, (el, close) => {
    const form = $('form', el);
    const f = (name) => form.elements.namedItem(name);
    f('kind').addEventListener('change', () => {
      for (const box of el.querySelectorAll('[data-kind]')) box.hidden = box.dataset.kind !== f('kind').value;
    });
    form.addEventListener('submit', (e) => {
      e.preventDefault();
      if (!f('title').value.trim()) {
        f('title').focus();
        return;
      }
      const values = Object.fromEntries(['title', 'text', 'kind', 'time', 'every', 'prayer', 'minutes']
        .map((n) => [n, f(n).value]));
      // Ids must stay unique: delete and the switches find a reminder by it.
      let stamp = Date.now();
      while (reminders().some((r) => r?.id === `rem_${stamp}`)) stamp += 1;
      addReminder(newReminder(values, stamp));
      close();
      if (showing(root)) render(root, api);
      toast(t('rem.saved'));
    });
  });
}
