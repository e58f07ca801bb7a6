// The settings sheet of spoken remembrance: the switch, the interval, the
// active hours, the phrases, the voice, the speed and the chime.
import { setSpoken } from './store.js';
import { t, fmtNum, lang } from './i18n.js';
import { esc, $, $$, ICON, sheet, toast, haptic } from './ui.js';
import { notifyState, askNotify } from './notify.js';
import { LIST, cfg, setOn, speak, nextItem, voicesReady, isEgyptian } from './spoken.js';
import { SPOKEN } from './data/dhikr-meanings.js';
import { dhikrExtras, meaningsShown, extrasHtml } from './meanings.js';

const CHIPS = [5, 10, 15, 20, 30, 60];
const RATES = [[0.8, 'sp.rate_slow'], [0.9, 'sp.rate_normal'], [1.05, 'sp.rate_fast']];

// "Microsoft Shakir Online (Natural) - Arabic (Egypt)" reads "Shakir Online (Natural)".
export function voiceName(v) {
  return String(v.name || '').replace(/^Microsoft /, '').replace(/\s*-\s*Arabic\b.*$/, '');
}

function bodyHtml() {
  const s = cfg();
  const custom = CHIPS.includes(s.every) ? '' : String(s.every);
  const picked = new Set(s.ids);
  return `<label class="sp-on"><span>${esc(t('sp.on'))}</span>` +
    `<input type="checkbox" role="switch" class="switch" id="spOn"${s.on ? ' checked' : ''}></label>` +

    `<fieldset class="field"><legend>${esc(t('sp.every'))}</legend><div class="sp-chips">` +
    CHIPS.map((n) => `<button type="button" class="sp-chip" data-every="${n}" aria-pressed="${s.every === n}">` +
      `${esc(t('sp.min_short', { n: fmtNum(n) }))}</button>`).join('') +
    `<input type="number" id="spEvery" class="sp-custom" min="1" max="720" step="1" inputmode="numeric" ` +
    `value="${esc(custom)}" placeholder="${esc(t('sp.custom'))}" aria-label="${esc(t('sp.custom'))}"></div></fieldset>` +

    `<fieldset class="field"><legend>${esc(t('sp.hours'))}</legend><div class="sp-hours">` +
    `<label><span class="lbl">${esc(t('sp.from'))}</span><input type="time" id="spFrom" value="${esc(s.from)}"></label>` +
    `<label><span class="lbl">${esc(t('sp.to'))}</span><input type="time" id="spTo" value="${esc(s.to)}"></label>` +
    '</div></fieldset>' +

    `<fieldset class="field"><legend>${esc(t('sp.list'))}</legend><p class="hint">${esc(t('sp.list_p'))}</p>` +
    '<div class="sp-list">' + LIST.map((p) =>
      `<div class="sp-item"><label class="sp-pick"><input type="checkbox" data-id="${esc(p.id)}"${picked.has(p.id) ? ' checked' : ''}>` +
      `<span class="sp-txt"><span class="qr sp-ar" lang="ar" dir="rtl">${esc(p.ar)}</span>` +
      `<span class="sp-x" data-x="${esc(p.id)}"></span></span></label>` +
      `<button type="button" class="icon-btn sm" data-play="${esc(p.id)}" aria-label="${esc(t('sp.play'))}" title="${esc(t('sp.play'))}">${ICON.play}</button></div>`).join('') +
    '</div><div class="seg sp-order">' +
    [['seq', 'sp.order_seq'], ['rand', 'sp.order_rand']].map(([v, key]) =>
      `<label><input type="radio" name="spOrder" value="${v}"${s.order === v ? ' checked' : ''}><span>${esc(t(key))}</span></label>`).join('') +
    '</div></fieldset>' +

    `<fieldset class="field"><legend>${esc(t('sp.voice'))}</legend><div id="spVoices" aria-live="polite"></div>` +
    `<label class="field"><span class="lbl">${esc(t('sp.rate'))}</span><select id="spRate">` +
    RATES.map(([v, key]) => `<option value="${v}"${s.rate === v ? ' selected' : ''}>${esc(t(key))}</option>`).join('') +
    '</select></label>' +
    `<label class="opt sp-chime"><input type="checkbox" id="spChime"${s.chime ? ' checked' : ''}><span>${esc(t('sp.chime'))}</span></label>` +
    '</fieldset>' +

    `<button type="button" class="btn primary block" data-act="test">${ICON.sound}<span>${esc(t('sp.test'))}</span></button>` +
    `<p class="hint">${esc(t('sp.note'))}</p>`;
}

function voicesHtml(voices) {
  if (!voices.length) {
    return `<div class="warn" role="note"><b>${esc(t('sp.no_voice'))}</b><p>${esc(t('sp.no_voice_p'))}</p></div>`;
  }
  const want = cfg().voice;
  const chosen = voices.some((v) => v.voiceURI === want) ? want : voices[0].voiceURI;
  return `<select id="spVoice" aria-label="${esc(t('sp.voice'))}">` + voices.map((v) =>
    `<option value="${esc(v.voiceURI)}"${v.voiceURI === chosen ? ' selected' : ''}>` +
    `${esc(voiceName(v))} · ${esc(isEgyptian(v) ? t('sp.voice_eg') : v.lang)}</option>`).join('') + '</select>' +
    (voices.some(isEgyptian) ? '' : `<p class="hint">${esc(t('sp.no_eg'))}</p>`);
}

export function openSpoken(onChange) {
  sheet(t('sp.title'), bodyHtml(), (body) => {
    // Stores what changed and lets the page beneath redraw.
    const changed = (patch) => {
      if (patch) setSpoken(patch);
      try { onChange?.(); } catch { /* the caller's redraw is not ours */ }
    };
    const sample = () => speak(LIST[0], { chime: false });

    // The transliteration and meaning under each phrase, as in the adhkar.
    if (meaningsShown()) {
      for (const p of LIST) {
        dhikrExtras(SPOKEN[p.id], lang()).then((x) => {
          const place = body.querySelector(`.sp-x[data-x="${p.id}"]`);
          if (x && place) place.innerHTML = extrasHtml(x);
        }, () => { /* not kept for offline use: the Arabic alone */ });
      }
    }

    voicesReady().then((voices) => {
      const box = $('#spVoices', body);
      if (box && box.isConnected) box.innerHTML = voicesHtml(voices);
    });

    const setEvery = (n) => {
      for (const b of $$('[data-every]', body)) b.setAttribute('aria-pressed', String(Number(b.dataset.every) === n));
      changed({ every: n, last: 0 });
    };

    body.addEventListener('change', (e) => {
      const el = e.target;
      const s = cfg();
      if (el.id === 'spOn') {
        const on = setOn(el.checked).on;
        for (const id of cfg().ids) {
          const box = $(`[data-id="${id}"]`, body);
          if (box) box.checked = true;
        }
        changed();
        haptic();
        if (on) {
          toast(t('sp.started', { n: fmtNum(s.every) }));
          if (notifyState() === 'default') askNotify().catch(() => {});
        }
      } else if (el.id === 'spEvery') {
        const n = el.value.trim() === '' ? NaN : Math.round(Number(el.value));
        if (!Number.isFinite(n) || n < 1 || n > 720) {
          el.value = '';
          return;
        }
        el.value = String(n);
        setEvery(n);
      } else if (el.id === 'spFrom' || el.id === 'spTo') {
        if (!el.value) return;
        changed({ [el.id === 'spFrom' ? 'from' : 'to']: el.value });
      } else if (el.dataset.id) {
        const on = new Set($$('[data-id]', body).filter((b) => b.checked).map((b) => b.dataset.id));
        const ids = LIST.filter((p) => on.has(p.id)).map((p) => p.id);
        changed({ ids, i: 0 });
        if (!ids.length) toast(t('sp.need_one'));
      } else if (el.name === 'spOrder') {
        changed({ order: el.value === 'rand' ? 'rand' : 'seq' });
      } else if (el.id === 'spVoice') {
        changed({ voice: el.value });
        sample();
      } else if (el.id === 'spRate') {
        const r = Number(el.value);
        if (!RATES.some(([v]) => v === r)) return;
        changed({ rate: r });
        sample();
      } else if (el.id === 'spChime') {
        changed({ chime: el.checked });
      }
    });

    body.addEventListener('click', (e) => {
      const b = e.target.closest('button');
      if (!b || !body.contains(b)) return;
      if (b.dataset.every) {
        const field = $('#spEvery', body);
        if (field) field.value = '';
        setEvery(Number(b.dataset.every));
      } else if (b.dataset.play) {
        const item = LIST.find((p) => p.id === b.dataset.play);
        if (item) speak(item, { chime: false });
      } else if (b.dataset.act === 'test') {
        const item = nextItem() || LIST[0];
        changed();
        speak(item);
      }
    });
  });
}
