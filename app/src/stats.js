// The usage-statistics client: counts an opening once per page load and
// reads the totals the More view shows.
import { onDesktopHost } from './host-kind.js';

let stats = null;        // the last answer, or null
let tried = false;       // an attempt has completed on this page

export const lastStats = () => stats;
export const statsTried = () => tried;

// Counts an opening (countView) or reads the totals; never throws. The
// desktop host has no such service, so nothing is asked there.
export async function loadStats(countView) {
  let got = null;
  if (onDesktopHost()) {
    stats = null;
    tried = true;
    return stats;
  }
  try {
    const init = countView
      ? { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ event: 'view' }), cache: 'no-store' }
      : { cache: 'no-store' };
    const res = await fetch('stats.php', init);
    if (res.ok) {
      const body = await res.json();
      if (body && Number.isSafeInteger(body.views) && Number.isSafeInteger(body.downloads)) {
        got = { views: body.views, downloads: body.downloads };
      }
    }
  } catch { /* offline, refused or not JSON: no figures */ }
  stats = got;
  tried = true;
  return stats;
}
