// The Radio tab: the radio application in one frame laid over the tab's
// placeholder. The frame hangs from the body, not from the view, so moving
// to another tab only hides it and the stream plays on. Inside the Android
// wrapper the wrapper's own player (background play, car screens) takes over.
import { bridge, hasBridge } from '../store.js';
import { t, lang } from '../i18n.js';
import { esc } from '../ui.js';

const FIRST_CHECK_MS = 9000;   // after setting the source
const LOADED_CHECK_MS = 1200;  // after the frame reports loaded
const RECHECK_MS = 4000;       // a later visit while not yet confirmed
const WORKER_WAIT_MS = 1500;   // cap on removing an old radio worker
const MAX_TRIES = 2;
const ICON_SRC = 'radio/icon-192.png';

let frame = null;     // the one radio frame, never destroyed
let host = null;      // the placeholder of the current rendering
let opened = false;   // the Android player was opened once automatically
let ok = false;       // the radio's interface was seen in the frame
let tries = 0;        // loads since the last manual retry
let timer = 0;        // the pending check of the current load
let frameLang = '';   // the language the frame was loaded with
let msgKey = 'radio.loading';

const hasSource = () => /[?&]v=/.test(frame?.getAttribute('src') || '');

function frameDoc() {
  // Throws for a document of another origin.
  return frame.contentWindow.document;
}

function setMsg(key) {
  msgKey = key;
  const el = host?.querySelector('.rh-msg');
  if (el) el.textContent = t(key);
}

// The placeholder grows to the radio's full height, so the page scrolls and
// the frame never does: a scroll inside it would leave its last controls
// under the tab bar. Until the radio shows, the stylesheet's height holds.
function fit() {
  if (!frame || frame.hidden || !host?.isConnected) return;
  let h = 0;
  try {
    const app = frameDoc().getElementById('app');
    if (app && app.offsetHeight > 50) h = Math.ceil(app.offsetTop + app.offsetHeight);
  } catch { /* another page: the stylesheet's height */ }
  host.style.height = h ? `${h}px` : '';
}

// Lays the frame exactly over the placeholder, in the page's coordinates,
// so it scrolls with the page.
function place() {
  if (!frame || frame.hidden || !host?.isConnected) return;
  fit();
  const r = host.getBoundingClientRect();
  const s = frame.style;
  s.top = `${r.top + window.scrollY}px`;
  s.left = `${r.left + window.scrollX}px`;
  s.width = `${r.width}px`;
  s.height = `${r.height}px`;
}

// Each radio page: its height changes with its tabs and lists.
function watchSize() {
  try {
    const app = frameDoc().getElementById('app');
    if (app) new frame.contentWindow.ResizeObserver(() => place()).observe(app);
  } catch { /* not the radio */ }
}

function placeSoon() {
  requestAnimationFrame(place);
  setTimeout(place, 300);
  setTimeout(place, 1000);
}

function schedule(ms) {
  clearTimeout(timer);
  timer = setTimeout(check, ms);
}

// An old radio worker could show a blank frame on some browsers.
function dropOldWorkers() {
  const sw = navigator.serviceWorker;
  if (!sw?.getRegistrations) return Promise.resolve();
  const removal = sw.getRegistrations()
    .then((regs) => Promise.all(regs.filter((r) => r.scope.endsWith('/radio/')).map((r) => r.unregister())))
    .catch(() => {});
  return Promise.race([removal, new Promise((done) => setTimeout(done, WORKER_WAIT_MS))]);
}

async function load() {
  ok = false;
  tries++;
  frame.hidden = false;
  frame.style.visibility = '';
  setMsg('radio.loading');
  frameLang = lang();
  clearTimeout(timer);
  await dropOldWorkers();
  frame.src = `radio/?embed=1&lang=${encodeURIComponent(frameLang)}&theme=${theme()}&v=${Date.now().toString(36)}`;
  schedule(FIRST_CHECK_MS);
  placeSoon();
}

function shown() {
  try {
    const doc = frameDoc();
    return !!doc.getElementById('stPick') && (doc.body?.offsetHeight || 0) > 50;
  } catch {
    return true;
  }
}

function check() {
  if (!hasSource()) return;
  // A frame hidden behind another tab lays nothing out and would look blank;
  // reloading it would cut its sound and lay it over that tab. The next
  // visit checks again.
  if (frame.hidden) return;
  if (shown()) {
    ok = true;
    frame.style.visibility = '';
    return;
  }
  if (tries < MAX_TRIES) {
    load();
    return;
  }
  // Hidden, not removed: the fallback beneath offers a retry and the page.
  frame.style.visibility = 'hidden';
  setMsg('radio.fail');
}

// The radio wears the app's theme: named in its address at each load, and
// written on its root whenever the app's changes.
const theme = () => (document.documentElement.getAttribute('data-theme') === 'dark' ? 'dark' : 'light');

function syncTheme() {
  try {
    frameDoc().documentElement?.setAttribute('data-theme', theme());
  } catch { /* not the radio's page: its own look */ }
}

function makeFrame() {
  frame = document.createElement('iframe');
  frame.className = 'radio-frame';
  frame.title = t('radio.title');
  frame.allow = 'autoplay; fullscreen; picture-in-picture';
  frame.allowFullscreen = true;
  frame.addEventListener('load', () => {
    if (!hasSource()) return;
    schedule(LOADED_CHECK_MS);
    watchSize();
    place();
  });
  document.body.append(frame);
  new MutationObserver(syncTheme).observe(document.documentElement, { attributes: true, attributeFilter: ['data-theme'] });
  window.addEventListener('resize', place);
  window.addEventListener('orientationchange', () => setTimeout(place, 300));
  window.addEventListener('scroll', place, { passive: true });
  window.visualViewport?.addEventListener('resize', place);
}

function drawAndroid(root) {
  root.innerHTML = `<header class="page-hd"><h1>${esc(t('radio.title'))}</h1></header>` +
    '<section class="card radio-card">' +
    `<img src="${ICON_SRC}" width="96" height="96" alt="">` +
    `<p>${esc(t('radio.sub'))}</p>` +
    `<button type="button" class="btn primary" data-act="open">${esc(t('radio.open'))}</button></section>`;
  root.onclick = (e) => { if (e.target.closest('[data-act="open"]')) bridge('openRadio'); };
  if (!opened) {
    opened = true;
    bridge('openRadio');
  }
}

export function render(root) {
  if (hasBridge('openRadio')) {
    drawAndroid(root);
    return;
  }
  const code = lang();
  root.innerHTML = `<h1 class="sr-only">${esc(t('radio.title'))}</h1>` +
    '<div class="radio-host" id="radioHost">' +
    `<img src="${ICON_SRC}" width="84" height="84" alt="">` +
    `<p class="rh-msg" role="status">${esc(t(msgKey))}</p>` +
    `<button type="button" class="btn" data-act="retry">${esc(t('common.retry'))}</button>` +
    `<a class="rh-link" href="radio/?lang=${esc(encodeURIComponent(code))}&amp;theme=${theme()}" target="_blank" rel="noopener">${esc(t('radio.direct'))}</a>` +
    '</div>';
  host = root.querySelector('#radioHost');
  root.onclick = (e) => {
    if (!e.target.closest('[data-act="retry"]')) return;
    tries = 0;
    load();
  };
  if (!frame) {
    makeFrame();
    load();
  } else if (code !== frameLang) {
    frame.title = t('radio.title');
    tries = 0;
    load();
  } else if (!ok) {
    setTimeout(() => { if (!ok) check(); }, RECHECK_MS);
  }
  frame.hidden = false;
  placeSoon();
}

// Another tab: out of sight, still playing.
export function leave() {
  if (frame) frame.hidden = true;
}

// True while audio must not be cut: a stream or recitation playing in the
// frame, the broadcaster's video box open, or a frame whose content cannot
// be seen (still blank, another page, another origin).
export function busy() {
  if (!frame) return false;
  try {
    const doc = frameDoc();
    const box = doc.getElementById('dmBox');
    if (!box) return true;
    if (!box.hidden) return true;
    return Array.from(doc.querySelectorAll('audio, video')).some((m) => !m.paused);
  } catch {
    return true;
  }
}
