// The next week's adhan times, for a host that sounds them while the page
// is closed: the Android wrapper here (with the place, for its radio
// frequency), the desktop host through its own module.
import { state, PRAYERS, bridge, hasBridge } from './store.js';
import { t } from './i18n.js';
import { localYMD, shiftDay, timesOn } from './prayer.js';
import { soundFile } from './sound.js';
import { prayerTexts, soundOf, beforeTitle } from './alerts.js';

const MAX_ENTRIES = 40;
const MIN = 60 * 1000;

let lastNative = null;      // schedule text last handed to the wrapper

function soundPath(id) {
  if (id === 'silent') return '';
  if (id === 'chime') return 'chime';
  return soundFile(id);
}

// The entries still ahead of `now` under `settings`, texts through `tr`:
// sorted by time, at most 40. The seven days are the place's own, counted
// in its zone as compute() counts them: counting device days instead loses
// the rest of today when the device's date differs from the place's.
export function adhanSchedule(settings, now, tr) {
  const loc = settings.location;
  const ms = (now instanceof Date ? now : new Date(now)).getTime();
  if (!loc || typeof loc !== 'object') return [];
  const stop = tr('adhan.stop');
  const list = [];
  const today = localYMD(new Date(ms), typeof loc.tz === 'string' ? loc.tz : '');
  for (let d = 0; d < 7; d++) {
    const times = timesOn(settings, shiftDay(today, d));
    if (!times) continue;
    for (const key of PRAYERS) {
      const at = times[key].getTime();
      if (at <= ms) continue;
      const sound = soundOf(settings, key);
      if (key === 'sunrise' && sound === 'silent') continue;
      const { title, body } = prayerTexts(settings, key, tr);
      list.push({ at, id: key, title, body, sound: soundPath(sound), stop });
      // "Remind me N minutes before": an entry of its own, with the chime.
      const before = key === 'sunrise' ? 0 : settings.remindBefore?.[key] || 0;
      if (before && at - before * MIN > ms) {
        list.push({ at: at - before * MIN, id: `before:${key}`, title: beforeTitle(key, before, tr), body, sound: 'chime', stop });
      }
    }
  }
  list.sort((a, b) => a.at - b.at);
  return list.slice(0, MAX_ENTRIES);
}

export function syncNative(force = false, now = new Date()) {
  const loc = state.location;
  if (loc && typeof loc === 'object' && hasBridge('setLoc')) {
    bridge('setLoc', JSON.stringify({
      lat: loc.lat, lon: loc.lon, cc: loc.cc || '', name: loc.name || '',
    }));
  }
  if (!hasBridge('scheduleAdhan')) return;
  const text = JSON.stringify(adhanSchedule(state, now, t));
  if (!force && text === lastNative) return;
  // Counts as sent even when the wrapper throws: sent again on change only.
  lastNative = text;
  bridge('scheduleAdhan', text);
}
