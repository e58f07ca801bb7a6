// Home (first version): the place, today's dates, the next prayer with its
// countdown and the table of the six times. The sky arc, the sound picker
// and the shortcut cards come with the full home view.
import { state, PRAYERS } from '../store.js';
import { t, fmtTime, fmtDate, fmtHijri, fmtCountdown, countryName, lang, LANGS } from '../i18n.js';
import { compute, activeMethod } from '../prayer.js';
import { esc, $, ICON } from '../ui.js';

const PHASE = { fajr: 'dawn', sunrise: 'morning', dhuhr: 'noon', asr: 'afternoon', maghrib: 'dusk', isha: 'night' };

let last = null;   // last compute() result drawn
let phaseKey = '';

const sep = () => (['ar', 'fa', 'ur'].includes(lang()) ? '، ' : ', ');

function place(loc) {
  const name = loc.name || t('loc.current');
  const country = countryName(loc.cc);
  return country && country !== name ? name + sep() + country : name;
}

function chips(locText) {
  const own = LANGS.find((l) => l.code === lang());
  return `<header class="top">` +
    `<button type="button" class="chip" data-act="loc">${ICON.pin}<span>${esc(locText)}</span></button>` +
    `<button type="button" class="chip" data-act="lang">${ICON.globe}<span>${esc(own ? own.name : lang())}</span></button>` +
    `</header>`;
}

export function render(root, api) {
  const now = new Date();
  last = compute(now);
  if (!last) {
    phaseKey = '';
    root.innerHTML = chips(t('loc.set')) +
      `<section class="card empty"><span class="empty-ic">${ICON.pin}</span><h1>${esc(t('home.no_times'))}</h1>` +
      `<p>${esc(t('home.no_times_p'))}</p>` +
      `<button type="button" class="btn primary" data-act="loc">${esc(t('loc.choose'))}</button></section>`;
  } else {
    const { times, next, current, tz } = last;
    phaseKey = next.key + current.key;
    const loc = state.location;
    const approx = loc.source === 'guess' || loc.source === 'old';
    const tomorrow = next.time.getTime() !== times[next.key].getTime();
    root.innerHTML = chips(place(loc)) +
      (approx
        ? `<button type="button" class="banner" data-act="gps">${ICON.gps}<span class="row-main"><b>${esc(t('home.locate_h'))}</b>` +
          `<small>${esc(t('home.locate_p'))}</small></span>${ICON.next}</button>`
        : '') +
      `<section class="sky sky-${PHASE[current.key]}">` +
      `<p class="sky-date"><span>${esc(fmtDate(now, tz))}</span><span>${esc(fmtHijri(now, tz))}</span></p>` +
      `<h1 class="sky-next"><small>${esc(t('home.next'))}</small><span>${esc(t('prayer.' + next.key))}</span></h1>` +
      `<div class="countdown" role="timer" dir="ltr">${esc(fmtCountdown(next.time - now))}</div>` +
      `<p class="sky-at">${esc(t('home.at', { time: fmtTime(next.time, tz) }))}</p>` +
      `</section>` +
      `<section class="card times">` +
      PRAYERS.map((k) => {
        const isCur = k === current.key && current.time <= now;
        const isNext = k === next.key && !tomorrow;
        return `<div class="trow${isCur ? ' is-cur' : ''}${isNext ? ' is-next' : ''}">` +
          `<span class="tname">${esc(t('prayer.' + k))}${isNext ? ` <em class="tag">${esc(t('home.next_tag'))}</em>` : ''}</span>` +
          `<span class="ttime">${esc(fmtTime(times[k], tz))}</span></div>`;
      }).join('') +
      `</section>` +
      `<button type="button" class="card method" data-act="calc">${ICON.sliders}<span class="row-main">` +
      `<small>${esc(t('calc.method'))}${state.method === 'auto' ? ` (${esc(t('calc.auto_tag'))})` : ''}</small>` +
      `<b>${esc(t('method.' + activeMethod()))}</b></span>${ICON.next}</button>`;
  }
  root.onclick = (e) => {
    const act = e.target.closest('[data-act]')?.dataset.act;
    if (act === 'loc') api.openLocation();
    else if (act === 'lang') api.openLanguage();
    else if (act === 'gps') api.useGps();
    else if (act === 'calc') api.openCalc();
  };
}

export function tick(root, api) {
  if (!last) return;
  const now = new Date();
  const fresh = compute(now);
  if (!fresh) return;
  if (fresh.next.key + fresh.current.key !== phaseKey) {
    render(root, api);
    return;
  }
  last = fresh;
  const cd = $('.countdown', root);
  if (cd) cd.textContent = fmtCountdown(fresh.next.time - now);
}
