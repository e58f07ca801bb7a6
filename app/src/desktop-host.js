// What the desktop host needs to sound the adhan with the window closed:
// the next week's schedule with the user's two choices, and a heartbeat
// that says this window is open (while one is, the page sounds its own
// alerts and the host only keeps the schedule). Nothing here runs on the
// website or in the Android wrapper.
import { state } from './store.js';
import { t } from './i18n.js';
import { adhanSchedule } from './native.js';
import { onDesktopHost } from './host-kind.js';

export const ALIVE_EVERY = 20 * 1000;
export const SYNC_EVERY = 10 * 60 * 1000;

let lastPosted = null;   // schedule text the host last took (or is taking)
const pageId = newPageId();

function newPageId() {
  try {
    if (globalThis.crypto?.randomUUID) return globalThis.crypto.randomUUID();
  } catch { /* fall through */ }
  return Math.random().toString(16).slice(2) + Date.now().toString(16);
}

// The body the host keeps: start at sign-in only counts with the first choice on.
export function scheduleBody(settings, now, tr) {
  const background = settings.background === true;
  return JSON.stringify({
    background,
    startAtSignIn: background && settings.startAtSignIn === true,
    entries: adhanSchedule(settings, now, tr),
  });
}

function post(path, body, extra = {}) {
  return fetch(path, {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body, cache: 'no-store', ...extra,
  });
}

// Posts the schedule when it differs from the last one posted, or always
// when forced. Only an unreachable or failing host (no answer, a 5xx) gets
// the same text again at the next call; a refusal would only repeat itself.
export async function syncHost(force = false, now = new Date()) {
  if (!onDesktopHost()) return;
  const text = scheduleBody(state, now, t);
  if (!force && text === lastPosted) return;
  lastPosted = text;
  let ok = false;
  try {
    ok = (await post('/__farsel/schedule', text)).status < 500;
  } catch { /* host gone or restarting */ }
  if (!ok && lastPosted === text) lastPosted = null;
}

// One beat; the last one (open false) must outlive the page, hence keepalive.
export function beat(open = true) {
  if (!onDesktopHost()) return;
  const body = JSON.stringify({ page: pageId, open });
  try {
    post('/__farsel/alive', body, open ? {} : { keepalive: true }).catch(() => {});
  } catch { /* no fetch: nothing to tell */ }
}

// Starts both at once, on the shell's timers (`every(ms, fn)`): the beat every
// 20 s while the page is loaded, the schedule every 10 minutes and after each
// settings save. A page restored from the back-forward cache beats at once,
// since it said goodbye when it was put there.
export function start(every, win = globalThis) {
  if (!onDesktopHost()) return;
  beat(true);
  syncHost(true);
  every(ALIVE_EVERY, () => beat(true));
  every(SYNC_EVERY, () => syncHost());
  win.addEventListener('farsel-save', () => syncHost());
  win.addEventListener('pagehide', () => beat(false));
  win.addEventListener('pageshow', (e) => { if (e.persisted) beat(true); });
}
