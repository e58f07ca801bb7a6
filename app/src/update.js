// Update client: notices a newer front end and reloads into it. In the
// desktop app window it follows the version the host reports; on the website
// and in the Android wrapper it compares the published manifest's shell id
// with this page's, and asks the wrapper to update itself when a newer APK
// is out.
import { bridge, hasBridge } from './store.js';

// What the build wrote into the page, read once from the parsed document
// (empty when missing): its build id, the release number and the
// publisher's site (the desktop host's too; the Android wrapper's version
// file lies in its payload folder).
function pageMeta(name) {
  try {
    const meta = globalThis.document?.querySelector?.(`meta[name="${name}"]`);
    return (meta?.getAttribute('content') || '').trim();
  } catch {
    return '';
  }
}

export const BUILD = pageMeta('app-version');
export const RELEASE = pageMeta('app-release');
export const SITE = pageMeta('app-site');
const REMOTE_BASE = SITE + '/quran/';

const AUTO_FIRST = 15 * 1000;
const AUTO_EVERY = 30 * 60 * 1000;
const AUTO_GAP = 10 * 60 * 1000;

let exeVer = '';
let lastRun = 0;
let started = false;

// Served by the desktop host rather than a website.
function isExe() {
  const h = globalThis.location?.hostname;
  return (h === '127.0.0.1' || h === 'localhost') && BUILD !== '';
}

function reload() {
  try { globalThis.location.reload(); } catch { /* nothing to reload */ }
}

const noStore = { cache: 'no-store' };

// Resolves to "updated", "apk" or "latest"; rejects with "exe <status>",
// "manifest <status>" or the network error.
export async function check(apply = true) {
  if (isExe()) {
    let res = await fetch('/__farsel/update?t=' + Date.now(), noStore);
    // A host without the update endpoint updates on its own schedule.
    if (res.status === 404) res = await fetch('/__farsel/version', noStore);
    if (res.ok) {
      const v = (await res.text()).trim();
      if (v && exeVer && v !== exeVer) {
        if (apply) reload();
        return 'updated';
      }
      if (v) exeVer = v;
      return 'latest';
    }
    if (res.status !== 404) throw new Error('exe ' + res.status);
    // 404 from both: a plain local web server, so compare manifests.
  }
  const apk = await checkApk().catch(() => false);
  const res = await fetch('app-manifest.json?t=' + Date.now(), noStore);
  if (!res.ok) throw new Error('manifest ' + res.status);
  const man = await res.json();
  const shell = man && typeof man.shell === 'string' ? man.shell : '';
  if (BUILD && shell && shell !== BUILD) {
    if (apply) await reloadFresh();
    return 'updated';
  }
  return apk ? 'apk' : 'latest';
}

// The wrapper's version code: the number after the first "|" of version().
function nativeCode() {
  const text = bridge('version');
  if (typeof text !== 'string') return 0;
  const i = text.indexOf('|');
  if (i < 0) return 0;
  const part = text.slice(i + 1).trim();
  const n = part === '' ? NaN : Number(part);
  return Number.isFinite(n) ? n : 0;
}

// True when a newer Android wrapper is published; the wrapper then shows
// its own download dialog.
export async function checkApk() {
  if (!hasBridge('version')) return false;
  const res = await fetch(REMOTE_BASE + 'android.json?t=' + Date.now(), noStore);
  if (!res.ok) return false;
  const info = await res.json();
  const code = Number(info?.code);
  if (!(code > nativeCode())) return false;
  bridge('checkUpdate');
  return true;
}

// Drops the shell caches so the next load takes the new build from the
// network, lets the browser fetch the new worker, and reloads: the page's
// one repair flow (index.html).
async function reloadFresh() {
  const repair = globalThis.window?.farselRepair;
  if (typeof repair === 'function') await repair((name) => name.startsWith('farsel-shell-'), false);
  else reload();
}

async function autoRun(busy) {
  try {
    if (globalThis.navigator?.onLine === false) return;
    const now = Date.now();
    if (lastRun && now - lastRun < AUTO_GAP) return;
    lastRun = now;
    if (isExe()) {
      // The host downloads on its own; the page only follows its version.
      // exeVer stays, so a run held back by busy() reloads at a later one.
      const res = await fetch('/__farsel/version', noStore);
      if (!res.ok) return;
      const v = (await res.text()).trim();
      if (v && exeVer && v !== exeVer && !busy()) reload();
      return;
    }
    if (await check(false) === 'updated' && !busy()) await reloadFresh();
  } catch { /* quiet: the next run tries again */ }
}

// Starts the automatic checks; busy() is true while audio must not be cut.
export function auto(busy = () => false) {
  if (started) return;
  started = true;
  const isBusy = () => { try { return !!busy(); } catch { return false; } };
  if (isExe()) {
    fetch('/__farsel/version', noStore)
      .then((r) => (r.ok ? r.text() : ''))
      .then((t) => { const v = t.trim(); if (v && !exeVer) exeVer = v; })
      .catch(() => {});
  }
  const run = () => autoRun(isBusy);
  setTimeout(run, AUTO_FIRST);
  setInterval(run, AUTO_EVERY);
  globalThis.document?.addEventListener?.('visibilitychange', () => {
    if (globalThis.document.visibilityState === 'visible') run();
  });
}
