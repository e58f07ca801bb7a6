// The Android wrapper's own schedule: the place for its radio frequency and
// the next week's adhan times, which it then plays even with the app closed.
import { state, PRAYERS, bridge, hasBridge } from './store.js';
import { t } from './i18n.js';
import { localYMD, shiftDay, timesOn } from './prayer.js';
import { soundFile } from './sound.js';
import { prayerTexts, soundOf, beforeTitle } from './alerts.js';

const MAX_NATIVE = 40;
const MIN = 60 * 1000;

let lastNative = null;      // schedule text last handed to the wrapper

function soundPath(id) {
  if (id === 'silent') return '';
  if (id === 'chime') return 'chime';
  return soundFile(id);
}

// The next seven days at the place itself, counted in the place's zone as
// compute() counts them: counting device days instead loses the rest of
// today when the device's date differs from the place's.
export function syncNative(force = false, now = new Date()) {
  const loc = state.location;
  if (loc && typeof loc === 'object' && hasBridge('setLoc')) {
    bridge('setLoc', JSON.stringify({
      lat: loc.lat, lon: loc.lon, cc: loc.cc || '', name: loc.name || '',
    }));
  }
  if (!hasBridge('scheduleAdhan')) return;

  const ms = (now instanceof Date ? now : new Date(now)).getTime();
  const stop = t('adhan.stop');
  const list = [];
  if (loc && typeof loc === 'object') {
    const today = localYMD(new Date(ms), typeof loc.tz === 'string' ? loc.tz : '');
    for (let d = 0; d < 7; d++) {
      const times = timesOn(state, shiftDay(today, d));
      if (!times) continue;
      for (const key of PRAYERS) {
        const at = times[key].getTime();
        if (at <= ms) continue;
        const sound = soundOf(state, key);
        if (key === 'sunrise' && sound === 'silent') continue;
        const { title, body } = prayerTexts(state, key);
        list.push({ at, id: key, title, body, sound: soundPath(sound), stop });
        // "Remind me N minutes before": an entry of its own, with the chime.
        const before = key === 'sunrise' ? 0 : state.remindBefore?.[key] || 0;
        if (before && at - before * MIN > ms) {
          list.push({ at: at - before * MIN, id: `before:${key}`, title: beforeTitle(key, before), body, sound: 'chime', stop });
        }
      }
    }
  }
  list.sort((a, b) => a.at - b.at);
  const text = JSON.stringify(list.slice(0, MAX_NATIVE));
  if (!force && text === lastNative) return;
  // Counts as sent even when the wrapper throws: sent again on change only.
  lastNative = text;
  bridge('scheduleAdhan', text);
}
