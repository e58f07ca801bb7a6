// The month's timetable at the chosen place: one row per day with both
// dates and the six times (imsak too in Ramadan), today and Fridays marked,
// earlier and later months, printing and the calendar export.
import { state, PRAYERS } from '../store.js';
import { t, fmtTime, fmtHijri, locale, placeText } from '../i18n.js';
import { activeMethod, activeMadhab, localYMD } from '../prayer.js';
import { monthRows, icsText, icsName, hijriDay, noonUTC, dayKey } from '../timetable.js';
import { esc, ICON } from '../ui.js';

let shown = null;   // { year, month } on screen; null: the place's current month
const formatters = new Map();

// Opened from elsewhere: start at the place's current month.
export function open() {
  shown = null;
}

function fmt(date, opts) {
  const key = locale() + JSON.stringify(opts);
  let f = formatters.get(key);
  if (!f) {
    f = new Intl.DateTimeFormat(locale(), opts);
    formatters.set(key, f);
  }
  return f.format(date);
}

const hijriText = (day, opts) => fmtHijri(noonUTC(hijriDay(state, day)), 'UTC', opts);

function heading(rows) {
  const first = rows[0].date;
  const from = hijriText(first, { month: 'long', year: 'numeric' });
  const to = hijriText(rows.at(-1).date, { month: 'long', year: 'numeric' });
  const school = `${t('calc.madhab')}: ${t(`calc.${activeMadhab(state)}`)}`;
  return '<section class="month-head">' +
    `<h2>${esc(fmt(first, { month: 'long', year: 'numeric' }))}</h2>` +
    (from ? `<p class="month-hijri">${esc(from === to ? from : `${from} – ${to}`)}</p>` : '') +
    `<p>${esc(placeText(state.location))}</p><p>${esc(t(`method.${activeMethod(state)}`))} · ${esc(school)}</p></section>`;
}

function controls() {
  const btn = (act, icon, key) =>
    `<button type="button" class="icon-btn" data-act="${act}" aria-label="${esc(t(key))}" title="${esc(t(key))}">${icon}</button>`;
  return '<div class="month-ctl">' +
    btn('prev', ICON.back, 'month.prev') + btn('next', ICON.next, 'month.next') +
    `<button type="button" class="btn" data-act="print">${ICON.print}<span>${esc(t('month.print'))}</span></button>` +
    `<button type="button" class="btn" data-act="ics">${ICON.calendar}<span>${esc(t('month.ics'))}</span></button></div>`;
}

function table(rows, today, tz) {
  const ramadan = rows.some((r) => r.imsak);
  const cols = [...(ramadan ? ['imsak'] : []), ...PRAYERS];
  const head = `<th scope="col">${esc(t('month.date'))}</th><th scope="col">${esc(t('month.hijri'))}</th>` +
    cols.map((k) => `<th scope="col">${esc(t(k === 'imsak' ? 'ramadan.imsak' : `prayer.${k}`))}</th>`).join('');
  const body = rows.map((r, i) => {
    const isToday = dayKey(r.date) === today;
    const friday = r.date.getDay() === 5;
    const h = r.hijri;
    // The Hijri month's name where it starts, and on the first row.
    const hijri = !h ? '' : i === 0 || h.day === 1 ? hijriText(r.date, { day: 'numeric', month: 'short' }) : String(h.day);
    const cells = cols.map((k) => {
      const time = k === 'imsak' ? r.imsak : r.times?.[k];
      return `<td>${time ? esc(fmtTime(time, tz)) : ''}</td>`;
    }).join('');
    return `<tr class="${isToday ? 'is-today' : ''}${friday ? ' is-fri' : ''}"${isToday ? ' aria-current="date"' : ''}>` +
      `<th scope="row">${esc(fmt(r.date, { weekday: 'short', day: 'numeric' }))}</th><td>${esc(hijri)}</td>${cells}</tr>`;
  }).join('');
  // A region of its own that scrolls sideways on narrow screens, so it takes the keyboard focus.
  return `<div class="month-wrap" tabindex="0" role="region" aria-label="${esc(t('month.title'))}"><table class="month-table"><thead><tr>${head}</tr></thead><tbody>${body}</tbody></table></div>`;
}

function download(now) {
  const text = icsText(state, now, 30, t);
  const url = URL.createObjectURL(new Blob([text], { type: 'text/calendar;charset=utf-8' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = icsName(state, now);
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

function onClick(e, root, api) {
  const el = e.target.closest('[data-act]');
  if (!el || !root.contains(el)) return;
  const act = el.dataset.act;
  if (act === 'back') api.go('home');
  else if (act === 'loc') api.openLocation();
  else if (act === 'print') window.print();
  else if (act === 'ics') download(new Date());
  else if (act === 'prev' || act === 'next') {
    const d = new Date(shown.year, shown.month - 1 + (act === 'next' ? 1 : -1), 1);
    shown = { year: d.getFullYear(), month: d.getMonth() + 1 };
    render(root, api);
    root.querySelector(`[data-act="${act}"]`)?.focus({ preventScroll: true });
  }
}

export function render(root, api) {
  root.onclick = (e) => onClick(e, root, api);
  const top = '<header class="fx-hd">' +
    `<button type="button" class="icon-btn" data-act="back" aria-label="${esc(t('common.back'))}">${ICON.back}</button>` +
    `<div class="fx-title"><h1>${esc(t('month.title'))}</h1></div></header>`;
  const loc = state.location;
  if (!loc || typeof loc !== 'object') {
    root.innerHTML = top + `<section class="card empty"><h1>${esc(t('home.no_times'))}</h1>` +
      `<button type="button" class="btn primary" data-act="loc">${ICON.pin}<span>${esc(t('loc.choose'))}</span></button></section>`;
    return;
  }
  const tz = typeof loc.tz === 'string' ? loc.tz : '';
  const today = localYMD(new Date(), tz);
  shown ||= { year: today.getFullYear(), month: today.getMonth() + 1 };
  const rows = monthRows(state, shown.year, shown.month);
  root.innerHTML = `<div class="month">${top}${heading(rows)}${controls()}${table(rows, dayKey(today), tz)}</div>`;
}
