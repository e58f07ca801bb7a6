// The alert-sound picker, for one prayer (home) or all five at once (More),
// with a preview of each sound, and the sounds' display names.
import { state, PRAYERS, SOUND_IDS, REMIND_STEPS, setSound, setRemindBefore } from './store.js';
import { t } from './i18n.js';
import { esc, $, ICON, sheet, toast, haptic } from './ui.js';
import { playSound, stopSound } from './sound.js';
import { onDesktopHost } from './host-kind.js';

export function soundLabel(id) {
  return t(`sound.${String(id).replace(/^adhan-/, '')}`);
}

// "Remind me N minutes before" the prayer: a notification and the chime.
function remindField(prayer) {
  const chosen = state.remindBefore?.[prayer] || 0;
  return `<label class="field"><span class="lbl">${esc(t('remind.before'))}</span><select id="remindBefore">` +
    REMIND_STEPS.map((n) => `<option value="${n}"${n === chosen ? ' selected' : ''}>` +
      `${esc(n ? t('remind.n', { n }) : t('remind.off'))}</option>`).join('') +
    '</select></label>';
}

// When the sound plays. Under the desktop host it also plays with the window
// closed once background mode is on; until then the note names the switch.
function soundNote() {
  if (!onDesktopHost()) return t('sound.note');
  if (state.background === true) return t('sound.note_host_on');
  return t('sound.note_host_off', { keep: t('bg.keep'), more: t('nav.more') });
}

export function pickSound(prayer, api, all = false) {
  const chosen = state.sounds?.[all ? 'dhuhr' : prayer] || 'silent';
  const title = all ? t('sound.all') : t('sound.choose_for', { prayer: t(`prayer.${prayer}`) });
  const listen = t('sound.preview');
  const html = '<div class="snd-list" role="radiogroup">' + SOUND_IDS.map((id) =>
    '<div class="snd-opt">' +
    `<label class="opt"><input type="radio" name="snd" value="${id}"${id === chosen ? ' checked' : ''}>` +
    `<span>${esc(soundLabel(id))}</span></label>` +
    (id === 'silent' ? '' : `<button type="button" class="icon-btn sm play" data-play="${id}" aria-label="${esc(listen)}" aria-pressed="false">${ICON.play}</button>`) +
    '</div>').join('') + '</div>' +
    (all || prayer === 'sunrise' ? '' : remindField(prayer)) +
    `<p class="hint">${esc(soundNote())}</p>`;

  let playing = null;   // id of the preview now playing
  let seq = 0;          // so a late end or failure of an older preview changes nothing

  // Closing the sheet by any means stops the preview.
  const closed = () => {
    if (playing) stopSound();
    playing = null;
    seq++;
  };

  sheet(title, html, (body) => {
    const setBtn = (id, on) => {
      const b = $(`[data-play="${id}"]`, body);
      if (!b) return;
      b.innerHTML = on ? ICON.stop : ICON.play;
      b.setAttribute('aria-pressed', on ? 'true' : 'false');
      b.classList.toggle('on', on);
    };
    const ended = (mine) => {
      if (mine !== seq || !playing) return;
      setBtn(playing, false);
      playing = null;
    };

    body.addEventListener('change', (e) => {
      if (e.target.id === 'remindBefore') {
        setRemindBefore(prayer, Number(e.target.value));
        haptic();
        return;
      }
      const id = e.target.value;
      if (e.target.name !== 'snd' || !SOUND_IDS.includes(id)) return;
      setSound(all ? PRAYERS.filter((k) => k !== 'sunrise') : [prayer], id);
      haptic();
      api.refresh();
    });

    body.addEventListener('click', (e) => {
      const b = e.target.closest('[data-play]');
      if (!b) return;
      const id = b.dataset.play;
      const mine = ++seq;
      if (playing === id) {
        stopSound();
        setBtn(id, false);
        playing = null;
        return;
      }
      if (playing) setBtn(playing, false);
      playing = id;
      setBtn(id, true);
      playSound(id, () => ended(mine)).catch((err) => {
        // A preview stopped or replaced meanwhile has nothing to report.
        if (mine !== seq) return;
        ended(mine);
        if (err.message === 'denied') toast(t('sound.blocked'));
        else if (err.message === 'unavailable') toast(t('sound.offline'));
      });
    });
  }, closed);
}
