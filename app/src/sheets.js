// The sheets several views open: location (GPS, search, presets), language
// and calculation settings, plus the GPS flow itself.
import {
  state, PRAYERS, defaults, setLocation, setCalc, stepOffset, offsetOf,
} from './store.js';
import { t, lang, LANGS, countryName } from './i18n.js';
import { locateMe, searchCity, searchOffline, warmIndex, samePlace, presetCities } from './geo.js';
import { METHOD_IDS, methodFor, activeMadhab } from './prayer.js';
import { HIJRI_ADJUST_MAX, IMSAK_MAX } from './timetable.js';
import { esc, $, ICON, haptic, toast, sheet } from './ui.js';

const SEARCH_DELAY = 350;
// How long the online search has before the offline index answers alone.
const SEARCH_SLOW = 1500;
const MAX_RESULTS = 10;

const GPS_ERRORS = { denied: 'loc.denied', unsupported: 'loc.unsupported' };

// Resolves to whether a position was found and stored.
export async function useGps(api, close) {
  toast(t('loc.finding'));
  let loc;
  try {
    loc = await locateMe(lang());
  } catch (e) {
    toast(t(GPS_ERRORS[e?.message] || 'loc.failed'));
    return false;
  }
  setLocation(loc);
  if (typeof close === 'function') close();
  api.refresh();
  toast(loc.name ? t('loc.found', { city: loc.name }) : t('loc.found_plain'));
  return true;
}

const sep = () => (['ar', 'fa', 'ur'].includes(lang()) ? '، ' : ', ');

const near = (a, b, d) => !!a && !!b && Math.abs(a.lat - b.lat) < d && Math.abs(a.lon - b.lon) < d;

function cityRow(c, i, kind) {
  const sub = [c.region, countryName(c.cc)].filter(Boolean).join(sep());
  const here = near(state.location, c, 0.01);
  return `<button type="button" class="row city${here ? ' is-here' : ''}" data-${kind}="${i}"${here ? ' aria-current="true"' : ''}>` +
    `<span class="row-main"><b>${esc(c.name)}</b>${sub ? `<small>${esc(sub)}</small>` : ''}</span>` +
    `${here ? ICON.check : ''}</button>`;
}

const note = (key) => `<div class="row muted" role="status">${esc(t(key))}</div>`;

export function openLocation(api) {
  const presets = presetCities(lang());
  let results = [];
  let timer = null;
  let seq = 0;

  const html =
    `<button type="button" class="btn primary block" data-act="gps">${ICON.gps}<span>${esc(t('loc.use_gps'))}</span></button>` +
    `<p class="hint">${esc(t('loc.gps_note'))}</p>` +
    `<label class="search">${ICON.search}<input type="search" id="locQ" placeholder="${esc(t('loc.search'))}" ` +
    `aria-label="${esc(t('loc.search'))}" autocomplete="off" autocorrect="off" spellcheck="false" enterkeyhint="search"></label>` +
    `<div class="list results" id="locResults" aria-live="polite"></div>` +
    `<h3 class="sub">${esc(t('loc.presets'))}</h3>` +
    `<div class="list">${presets.map((c, i) => cityRow(c, i, 'preset')).join('')}</div>`;

  sheet(t('loc.title'), html, (body, close) => {
    // A search may come: have the offline index ready for it.
    warmIndex();
    const box = $('#locResults', body);
    const input = $('#locQ', body);

    const pick = (c) => {
      setLocation({ name: c.name, cc: c.cc, lat: c.lat, lon: c.lon, tz: c.tz || '', source: 'city' });
      haptic();
      close();
      api.refresh();
    };

    // Asks the online search and the offline index at once. The online
    // answer comes first; the index's places join it, without the ones it
    // already holds, once it has answered, failed or taken too long. Rows
    // are only ever added below those shown.
    const run = (q) => {
      const mine = ++seq;
      let online = null;   // the answer, or 'failed'
      let offline = null;  // the index's places (none when it cannot be read)
      let waited = false;  // the online search has had its time
      results = [];
      box.innerHTML = note('common.loading');
      const add = (list) => {
        for (const c of list) {
          const twin = results.find((r) => samePlace(r, c));
          if (twin) {
            if (!twin.tz && c.tz) twin.tz = c.tz;
          } else if (results.length < MAX_RESULTS) {
            results.push(c);
          }
        }
      };
      const show = () => {
        if (mine !== seq) return;
        if (Array.isArray(online)) add(online);
        if (offline && (online !== null || waited)) add(offline);
        if (results.length) box.innerHTML = results.map((c, i) => cityRow(c, i, 'result')).join('');
        else if (online !== null && offline !== null) box.innerHTML = note(online === 'failed' ? 'loc.search_offline' : 'loc.no_results');
      };
      searchCity(q, lang()).then((found) => { online = found; }, () => { online = 'failed'; }).then(show);
      searchOffline(q, lang()).then((found) => { offline = found; }, () => { offline = []; }).then(show);
      setTimeout(() => { waited = true; show(); }, SEARCH_SLOW);
    };

    input.addEventListener('input', () => {
      clearTimeout(timer);
      const q = input.value.trim();
      if (q.length < 2) {
        seq++; // an answer still on its way belongs to a query that is gone
        results = [];
        box.innerHTML = '';
        return;
      }
      timer = setTimeout(() => run(q), SEARCH_DELAY);
    });

    body.addEventListener('click', (e) => {
      const el = e.target.closest('button');
      if (!el) return;
      if (el.dataset.act === 'gps') useGps(api, close);
      else if (el.dataset.preset !== undefined) pick(presets[+el.dataset.preset]);
      else if (el.dataset.result !== undefined && results[+el.dataset.result]) pick(results[+el.dataset.result]);
    });
  });
}

export function openLanguage(api) {
  const cur = lang();
  const html = `<div class="lang-grid" role="radiogroup" aria-label="${esc(t('set.language'))}">` +
    LANGS.map((l) =>
      `<label class="opt" lang="${l.code}" dir="${l.dir}"><input type="radio" name="lang" value="${l.code}"` +
      `${l.code === cur ? ' checked' : ''}><span>${esc(l.name)}</span></label>`).join('') +
    '</div>';
  sheet(t('set.language'), html, (body, close) => {
    body.addEventListener('change', (e) => {
      const code = e.target.value;
      if (!code) return;
      close();
      api.changeLang(code);
    });
  });
}

const signed = (n) => (n > 0 ? `+${n}` : String(n));

// The other whole-number settings of this sheet and their ranges.
const STEPPED = { hijriAdjust: [-HIJRI_ADJUST_MAX, HIJRI_ADJUST_MAX], imsak: [0, IMSAK_MAX] };
const steppedOf = (k) => (Number.isInteger(state[k]) ? state[k] : defaults()[k]);

function stepper(attr, label, value) {
  return `<div class="row" role="group" aria-label="${esc(label)}"><span class="row-main">${esc(label)}</span>` +
    `<span class="stepper"><button type="button" class="icon-btn sm" ${attr} data-step="-1" aria-label="-1">${ICON.minus}</button>` +
    `<b dir="ltr">${esc(value)}</b>` +
    `<button type="button" class="icon-btn sm" ${attr} data-step="1" aria-label="+1">${ICON.plus}</button></span></div>`;
}

function seg(name, label, opts, chosen) {
  return `<fieldset class="field"><legend>${esc(label)}</legend><div class="seg">` +
    opts.map(([v, text]) =>
      `<label><input type="radio" name="${name}" value="${esc(v)}"${v === chosen ? ' checked' : ''}><span>${esc(text)}</span></label>`).join('') +
    '</div></fieldset>';
}

function calcBody() {
  const cc = state.location?.cc || '';
  const auto = methodFor(cc);
  const autoName = t('method.' + auto);
  const country = countryName(cc);
  const methods = [['auto', t('calc.auto', { method: autoName })], ...METHOD_IDS.map((id) => [id, t('method.' + id)])];
  return (
    `<label class="field"><span class="lbl">${esc(t('calc.method'))}</span><select id="calcMethod" data-k="method">` +
    methods.map(([v, text]) => `<option value="${esc(v)}"${v === state.method ? ' selected' : ''}>${esc(text)}</option>`).join('') +
    '</select></label>' +
    `<p class="hint">${esc(country ? t('calc.auto_note', { country, method: autoName }) : t('calc.auto_note_plain'))}</p>` +
    seg('madhab', t('calc.madhab'), [
      ['auto', t('calc.madhab_auto', { name: t('calc.' + activeMadhab(state)) })],
      ['shafi', t('calc.shafi')],
      ['hanafi', t('calc.hanafi')],
    ], state.madhab) +
    `<p class="hint">${esc(t('calc.madhab_note'))}</p>` +
    seg('hour12', t('set.time_format'), [['auto', t('set.auto')], ['12', '12'], ['24', '24']], state.hour12) +
    `<fieldset class="field"><legend>${esc(t('calc.offsets'))}</legend>` +
    `<p class="hint">${esc(t('calc.offsets_note'))}</p><div class="list offsets">` +
    PRAYERS.map((p) => stepper(`data-p="${p}"`, t('prayer.' + p), signed(offsetOf(p)))).join('') +
    '</div></fieldset>' +
    `<fieldset class="field"><legend>${esc(t('calc.hijri'))}</legend>` +
    `<p class="hint">${esc(t('calc.hijri_note'))}</p><div class="list hijri-set">` +
    stepper('data-k="hijriAdjust"', t('calc.hijri_adjust'), signed(steppedOf('hijriAdjust'))) +
    `<label class="row"><span class="row-main">${esc(t('calc.hijri_maghrib'))}</span>` +
    `<input type="checkbox" role="switch" class="switch" id="calcMaghrib"${state.hijriMaghrib === true ? ' checked' : ''}></label>` +
    stepper('data-k="imsak"', t('calc.imsak'), String(steppedOf('imsak'))) +
    '</div></fieldset>' +
    `<button type="button" class="btn block" data-act="month">${ICON.calendar}<span>${esc(t('month.title'))}</span></button>`
  );
}

export function openCalc(api) {
  sheet(t('calc.title'), calcBody(), (body, close) => {
    // Redraw from the settings, keep the keyboard where it was, and let the
    // view beneath show the new times at once.
    const redraw = (focusSel) => {
      body.innerHTML = calcBody();
      if (focusSel) $(focusSel, body)?.focus({ preventScroll: true });
      api.refresh();
    };
    body.addEventListener('change', (e) => {
      const el = e.target;
      if (el.id === 'calcMethod') {
        setCalc('method', el.value);
        redraw('#calcMethod');
      } else if (el.id === 'calcMaghrib') {
        setCalc('hijriMaghrib', el.checked);
        redraw('#calcMaghrib');
      } else if (el.name === 'madhab' || el.name === 'hour12') {
        setCalc(el.name, el.value);
        redraw(`input[name="${el.name}"]:checked`);
      }
    });
    body.addEventListener('click', (e) => {
      if (e.target.closest('[data-act="month"]')) {
        close();
        api.go('month');
        return;
      }
      const b = e.target.closest('button[data-step]');
      if (!b) return;
      const k = b.dataset.k;
      if (k) {
        const [lo, hi] = STEPPED[k];
        setCalc(k, Math.max(lo, Math.min(hi, steppedOf(k) + Number(b.dataset.step))));
        haptic();
        redraw(`button[data-k="${k}"][data-step="${b.dataset.step}"]`);
        return;
      }
      const p = b.dataset.p;
      stepOffset(p, Number(b.dataset.step));
      haptic();
      redraw(`button[data-p="${p}"][data-step="${b.dataset.step}"]`);
    });
  });
}
