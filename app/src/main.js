// Entry module: boots the shell (theme, language, location repair, tab bar
// and hash routing), runs the timers, registers the service worker, and shows
// the recovery page when the start fails.
//
// Every other module is imported inside boot(), not at the top: a module
// that fails to load (a stale or missing file) then rejects the boot and
// reaches the repair path below instead of leaving the splash forever.
// Only what the first drawing needs loads before it; every request before
// then costs a round through the service worker, so the other views and
// the background modules follow once the view is on screen.

const MIN = 60 * 1000;
const SW_EVERY = 30 * MIN;

let M = null;            // the loaded modules, by short name
let cur = 'home';        // the current tab id
let heldPrompt = null;   // the browser's install prompt, held for later
let view = null;         // the "#view" element once the shell is drawn
let tabsHtml = '';

// Loaded view modules by id; LOAD names every view and how to load it.
// A view offers render(root, api) and may offer open(sub), which preselects
// a sub-page for the next render; leave(), called when the user goes to
// another view; tick(root, api), called every second while it shows, which
// also marks a view that follows the clock; busy(), true while it plays
// something an automatic reload must not cut.
const VIEWS = {};
const LOAD = {
  home: () => import('./views/home.js'),
  qibla: () => import('./views/qibla.js'),
  quran: () => import('./views/quran.js'),
  radio: () => import('./views/radio.js'),
  adhkar: () => import('./views/adhkar.js'),
  more: () => import('./views/more.js'),
  currency: () => import('./views/currency.js'),
  month: () => import('./views/month.js'),
};
let rest = null;         // the promise of every module not needed for the first drawing
const TABS = [
  ['home', 'home', 'nav.home'],
  ['qibla', 'qibla', 'nav.qibla'],
  ['quran', 'quran', 'nav.quran'],
  ['radio', 'radio', 'nav.radio'],
  ['adhkar', 'dhikr', 'nav.adhkar'],
  ['more', 'more', 'nav.more'],
];

// Runs a side task whose failure must not stop the shell, sync or async.
function safe(fn) {
  try {
    const r = fn();
    if (r && typeof r.catch === 'function') r.catch(() => {});
  } catch { /* swallowed on purpose */ }
}

// The view on screen follows the clock (it has a tick): its timers slept
// while the page was hidden.
const followsClock = () => typeof VIEWS[cur]?.tick === 'function';

const viewId = (id) => (Object.hasOwn(LOAD, id) ? id : 'home');

async function loadView(id) {
  VIEWS[id] = await LOAD[id]();
}

// The shared modules and the alerts (due ones fire right after the drawing),
// by short name: what the first drawing needs besides its view. The build
// writes the page's preload links from this table, the home view and what
// they import.
const FIRST = {
  store: './store.js', i18n: './i18n.js', ui: './ui.js', geo: './geo.js', cities: './data/cities.js',
  alerts: './alerts.js', native: './native.js', desktop: './desktop-host.js', sound: './sound.js',
  title: './title.js',
};

// The FIRST modules and the view the address asks for.
async function loadFirst(id) {
  const names = Object.keys(FIRST);
  const [mods] = await Promise.all([Promise.all(names.map((k) => import(FIRST[k]))), loadView(id)]);
  M = Object.fromEntries(names.map((k, i) => [k, mods[i]]));
}

function loadRest() {
  rest ||= Promise.all([
    import('./sheets.js'), import('./spoken.js'), import('./update.js'), import('./fx.js'),
    ...Object.keys(LOAD).filter((id) => !VIEWS[id]).map(loadView),
    import('./stats.js'),
  ]).then(([sheets, spoken, update, fx, stats]) => Object.assign(M, { sheets, spoken, update, fx, stats }));
  return rest;
}

// The window's title follows the next prayer: drawn anew when the minute
// turns (the countdown counts whole minutes), and at once after a drawing or
// a saved change (`force`).
let titleMinute = -1;
function drawTitle(force = false) {
  const now = Date.now();
  const minute = Math.floor(now / MIN);
  if (!force && minute === titleMinute) return;
  titleMinute = minute;
  const text = M.title.windowTitle(M.store.state, new Date(now));
  if (document.title !== text) document.title = text;
}

// The periodic timers, stopped if the start fails after all.
const timers = [];
const every = (ms, fn) => timers.push(setInterval(fn, ms));

const darkQuery = () => window.matchMedia?.('(prefers-color-scheme: dark)');

function applyTheme() {
  const theme = M.store.state.theme;
  const dark = theme === 'dark' || (theme === 'system' && !!darkQuery()?.matches);
  document.documentElement.setAttribute('data-theme', dark ? 'dark' : 'light');
  document.querySelector('meta[name="theme-color"]')?.setAttribute('content', dark ? '#0B1512' : '#0B5D4B');
}

// The interface is sized in rem: a share of the root's size scales all of
// it, on top of the browser's own text size.
function applyTextSize() {
  const f = M.store.state.textSize;
  document.documentElement.style.fontSize = f === 1 ? '' : `${Math.round(f * 100)}%`;
}

function isInstalled() {
  try {
    return !!window.matchMedia?.('(display-mode: standalone)').matches || navigator.standalone === true;
  } catch {
    return false;
  }
}

const usable = (loc) => !!loc && typeof loc === 'object' && Number.isFinite(loc.lat) && Number.isFinite(loc.lon);

// Fills in what older or first-run records lack: a location at all, and the
// country (and zone) of a record carried over without one.
function fixOldLocation() {
  const { state, setLocation, completeLocation } = M.store;
  const { guessLocation, presetNear, deviceTz, ccFromTz } = M.geo;
  const loc = state.location;
  if (!usable(loc)) {
    setLocation(guessLocation(M.i18n.lang()));
    return;
  }
  if (loc.cc) return;
  const city = presetNear(loc.lat, loc.lon, 0.06);
  if (city) {
    completeLocation(city.cc, city.tz);
  } else {
    const tz = loc.tz || deviceTz();
    completeLocation(ccFromTz(tz), tz);
  }
}

let langSeq = 0;   // the newest language change; an older one reports nothing

async function changeLang(code) {
  const mine = ++langSeq;
  let active = code;
  try { active = await M.i18n.setLang(code); } catch { /* stays as it was */ }
  // A language whose dictionary was never fetched cannot be had offline:
  // say so (in the language still in force) rather than seem to ignore the tap.
  if (mine === langSeq && active !== code && M.i18n.LANGS.some((l) => l.code === code)) {
    M.ui.toast(M.i18n.t('set.lang_offline'));
  }
  const { state, save, renameLocation } = M.store;
  const loc = state.location;
  if (usable(loc) && (loc.source === 'guess' || loc.source === 'city')) {
    const city = M.geo.presetNear(loc.lat, loc.lon, 0.01);
    // Named in the language actually in force, so a failed switch (offline)
    // does not leave an Arabic city name in an English interface.
    if (city) renameLocation(M.cities.cityName(city, active === 'ar' ? 'ar' : 'en'));
  }
  save();
  render();
}

async function install() {
  const { t } = M.i18n;
  const { esc, sheet } = M.ui;
  if (heldPrompt) {
    const ev = heldPrompt;
    try {
      ev.prompt();
      await ev.userChoice;
    } catch { /* dismissed or refused */ }
    heldPrompt = null;
    return;
  }
  const ios = /iphone|ipad|ipod/i.test(navigator.userAgent || '');
  const keys = ios ? ['app.install_ios1', 'app.install_ios2'] : ['app.install_other1', 'app.install_other2'];
  sheet(t('app.install'), `<ol class="steps">${keys.map((k) => `<li>${esc(t(k))}</li>`).join('')}</ol>`);
}

// The sheets arrive just after the first drawing; a tap that beats them waits.
const withSheets = (fn) => (M.sheets ? fn(M.sheets) : loadRest().then(() => fn(M.sheets)));

const api = {
  refresh: () => render(),
  applyTheme: () => applyTheme(),
  applyTextSize: () => applyTextSize(),
  isInstalled,
  go,
  openLocation: () => withSheets((s) => s.openLocation(api)),
  openLanguage: () => withSheets((s) => s.openLanguage(api)),
  openCalc: () => withSheets((s) => s.openCalc(api)),
  useGps: () => withSheets((s) => s.useGps(api)),
  changeLang,
  install,
};

function go(target) {
  const [id, sub] = String(target).split(':');
  if (Object.hasOwn(LOAD, id) && !VIEWS[id]) {
    safe(() => loadRest().then(() => go(target)));
    return;
  }
  if (Object.hasOwn(LOAD, id)) safe(() => VIEWS[id].open?.(sub));
  if (location.hash === '#' + id) show(id);
  else location.hash = id;
}

const routeId = () => location.hash.replace(/^#/, '');

function show(id) {
  id = viewId(id);
  if (cur !== id) safe(() => VIEWS[cur]?.leave?.());
  cur = id;
  if (!VIEWS[id]) {
    // Asked for in the moment between the first drawing and the rest
    // loading; a failed load rejects the start itself.
    safe(() => loadRest().then(() => { if (cur === id) show(id); }));
    return;
  }
  render();
  window.scrollTo(0, 0);
}

function render() {
  if (!view) return;
  const v = VIEWS[cur];
  if (!v) return;
  // A redraw replaces every control: keep keyboard users where they were.
  const focused = view.contains(document.activeElement) ? document.activeElement : null;
  // The stylesheet gives each view the width it reads best at.
  if (view.dataset.view !== cur) view.dataset.view = cur;
  v.render(view, api);
  if (focused && !focused.isConnected) M.ui.sameControl(focused)?.focus({ preventScroll: true });
  drawTabs();
  safe(() => drawTitle(true));
}

function drawTabs() {
  const { t } = M.i18n;
  const { esc, ICON } = M.ui;
  // A view without a tab of its own (the converter) counts as home's.
  const on = TABS.some(([id]) => id === cur) ? cur : 'home';
  const html = `<div class="brand" aria-hidden="true"><img src="icon.svg" alt="" width="32" height="32"><span>${esc(t('app.name'))}</span></div>` +
    TABS.map(([id, icon, key]) =>
      `<a href="#${id}" data-tab="${id}"${id === on ? ' aria-current="page"' : ''}>${ICON[icon]}<span>${esc(t(key))}</span></a>`).join('');
  if (html === tabsHtml) return;
  const tabs = document.getElementById('tabs');
  const focused = tabs.contains(document.activeElement) ? document.activeElement.dataset.tab : null;
  tabs.setAttribute('aria-label', t('nav.label'));
  tabs.innerHTML = html;
  tabsHtml = html;
  // Keep keyboard users on the tab they just chose.
  if (focused) tabs.querySelector(`[data-tab="${focused}"]`)?.focus({ preventScroll: true });
}

function drawShell() {
  document.body.innerHTML =
    '<div id="app"><main id="view" tabindex="-1"></main><nav id="tabs" class="tabs"></nav></div>';
  view = document.getElementById('view');
}

function welcome() {
  const { t, lang, LANGS } = M.i18n;
  const { esc, $, ICON, sheet } = M.ui;
  const { state } = M.store;
  M.store.setOnboarded();
  const cur = lang();
  const loc = state.location;
  const guessed = usable(loc) && (loc.source === 'guess' || loc.source === 'old');
  const html =
    `<p class="lead">${esc(t('welcome.p'))}</p>` +
    `<label class="field"><span class="lbl">${esc(t('set.language'))}</span><select id="welcomeLang">` +
    LANGS.map((l) => `<option value="${l.code}" lang="${l.code}"${l.code === cur ? ' selected' : ''}>${esc(l.name)}</option>`).join('') +
    '</select></label>' +
    (guessed
      ? `<section class="guess" aria-labelledby="welcomeQ"><h3 class="sub" id="welcomeQ">${esc(t('loc.is_this'))}</h3>` +
        `<p class="guess-place">${ICON.pin}<b>${esc(M.i18n.placeText(loc))}</b></p>` +
        `<div class="guess-act"><button type="button" class="btn primary" data-act="yes">${ICON.check}<span>${esc(t('loc.confirm'))}</span></button>` +
        `<button type="button" class="btn" data-act="city">${ICON.search}<span>${esc(t('loc.choose'))}</span></button></div></section>` +
        `<button type="button" class="btn block" data-act="gps">${ICON.gps}<span>${esc(t('loc.use_gps'))}</span></button>`
      : `<button type="button" class="btn primary block" data-act="gps">${ICON.gps}<span>${esc(t('loc.use_gps'))}</span></button>` +
        `<button type="button" class="btn block" data-act="city">${ICON.pin}<span>${esc(t('loc.choose'))}</span></button>`) +
    `<p class="hint center">${esc(t('welcome.note'))}</p>`;
  sheet(t('welcome.title'), html, (body, close) => {
    $('#welcomeLang', body).addEventListener('change', async (e) => {
      await changeLang(e.target.value);
      welcome();
      $('#welcomeLang')?.focus({ preventScroll: true });
    });
    body.addEventListener('click', async (e) => {
      const act = e.target.closest('[data-act]')?.dataset.act;
      if (act === 'yes') {
        // The guess is now the user's own choice: the home banner goes.
        M.store.setLocation({ ...state.location, source: 'city' });
        close();
        render();
      } else if (act === 'gps') {
        close();
        // Without a position the user still needs a place: the city list.
        if (!(await M.sheets.useGps(api))) M.sheets.openLocation(api);
      } else if (act === 'city') {
        close();
        M.sheets.openLocation(api);
      }
    });
  });
}

// Lets the service worker keep what is needed offline: the Quran text, the
// two dictionaries in use and the chosen adhan recordings.
function warmUp() {
  const get = (url) => safe(() => fetch(url));
  get('quran.json');
  for (const code of new Set([M.i18n.lang(), 'en'])) get(new URL(`../i18n/${code}.json`, import.meta.url).href);
  for (const id of new Set(Object.values(M.store.state.sounds || {}))) {
    let file = '';
    try { file = M.sound.soundFile(id); } catch { /* none */ }
    if (file) get(file);
  }
}

// Audio that an automatic reload must not cut: the radio, the alerts' shared
// player (an adhan; it is never part of the page) and any media element.
function busy() {
  try { if (Object.values(VIEWS).some((v) => v.busy?.())) return true; } catch { /* treat as idle */ }
  try { if (M.sound.isPlaying()) return true; } catch { /* treat as idle */ }
  return Array.from(document.querySelectorAll('audio, video')).some((m) => !m.paused);
}

function startWorker() {
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  const sw = navigator.serviceWorker;
  const hadController = !!sw.controller;
  let reloading = false;
  sw.addEventListener('controllerchange', () => {
    // The first worker taking over a fresh page changes nothing it shows.
    if (!hadController || reloading) return;
    reloading = true;
    location.reload();
  });
  const update = () => safe(() => sw.getRegistration().then((r) => r && r.update()));
  setInterval(update, SW_EVERY);
  document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'visible') update(); });
  const register = () => safe(() => sw.register('sw.js'));
  window.addEventListener('load', register);
  if (document.readyState === 'complete') register();
}

// Resolves once the drawn view has had a chance to reach the screen, so the
// timers, the welcome sheet and the rest of the start-up come after the
// first paint. The timeout covers hidden pages, which get no frames.
function painted() {
  return new Promise((resolve) => {
    requestAnimationFrame(() => setTimeout(resolve, 0));
    setTimeout(resolve, 50);
  });
}

async function boot() {
  const first = loadFirst(viewId(routeId()));
  // A page's first date formatter loads the locale and time-zone data, tens
  // of milliseconds of work: let it happen while the modules are arriving.
  setTimeout(() => safe(() => Intl.DateTimeFormat().resolvedOptions()), 0);
  await first;
  const { state, save, hasBridge, bridge } = M.store;
  const { setLang, detectLang, t } = M.i18n;

  applyTheme();
  applyTextSize();
  await setLang(state.lang || detectLang());
  fixOldLocation();
  save();

  drawShell();
  window.addEventListener('hashchange', () => show(routeId()));
  show(routeId());
  await painted();
  const more = loadRest();
  const { alerts, native } = M;

  every(1000, () => {
    // The title also counts while the window is minimised or the tab hidden.
    safe(() => drawTitle());
    if (document.visibilityState === 'visible') safe(() => VIEWS[cur]?.tick?.(view, api));
  });
  every(15 * 1000, () => safe(() => alerts.tick()));
  every(10 * 1000, () => safe(() => M.spoken.tick()));
  every(10 * MIN, () => safe(() => native.syncNative()));
  safe(() => alerts.tick());
  safe(() => native.syncNative(true));
  window.addEventListener('farsel-save', () => {
    safe(() => native.syncNative());
    safe(() => drawTitle(true));
  });
  safe(() => M.desktop.start(every));

  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState !== 'visible' || !view) return;
    safe(() => alerts.tick());
    safe(() => M.spoken.tick());
    if (followsClock()) safe(render);
  });
  safe(() => darkQuery()?.addEventListener('change', applyTheme));

  window.addEventListener('beforeinstallprompt', (e) => {
    e.preventDefault();
    heldPrompt = e;
  });
  window.addEventListener('appinstalled', () => {
    heldPrompt = null;
    M.ui.toast(t('app.installed'));
  });

  // A start that fails to load the rest registers no worker and stops here.
  await more;
  startWorker();
  if (hasBridge('checkUpdate')) setTimeout(() => bridge('checkUpdate'), 5000);
  safe(() => M.update.auto(busy));

  try { sessionStorage.removeItem('farsel-fix'); } catch { /* storage blocked */ }

  if (!state.onboarded) welcome();
  safe(() => M.stats.loadStats(true));

  if (navigator.onLine !== false) {
    // The rates are shown by the view that follows the clock.
    setTimeout(() => safe(() => Promise.resolve(M.fx.load()).finally(() => { if (followsClock()) safe(render); })), 2500);
    setTimeout(warmUp, 6000);
  }
  // Start-up is over: timers run, the first alert step and schedule are done.
  document.getElementById('app')?.setAttribute('data-ready', '');
}

// Every cache and every worker goes, then the page reloads: the page's one
// repair flow (index.html), which needs no module.
function purgeAndReload() {
  if (typeof window.farselRepair === 'function') window.farselRepair(() => true, true);
  else location.reload();
}

function failed(err) {
  console.error(err);
  timers.forEach(clearInterval);
  // A page that failed sounds nothing: the desktop host must not count on it.
  safe(() => M?.desktop?.beat(false));
  view = null;
  let tried;
  try { tried = sessionStorage.getItem('farsel-fix') === '1'; } catch { tried = true; }
  if (!tried) {
    try { sessionStorage.setItem('farsel-fix', '1'); } catch { /* still try once */ }
    purgeAndReload();
    return;
  }
  const detail = String((err && (err.stack || err.message)) || err).slice(0, 400);
  const box = document.createElement('pre');
  box.dir = 'ltr';
  box.style.cssText = 'white-space:pre-wrap;font-size:12px;color:#777;margin-top:18px;text-align:left';
  box.textContent = detail;
  document.documentElement.setAttribute('data-theme', 'light');
  document.body.innerHTML =
    '<div style="font-family:sans-serif;padding:24px;line-height:1.8">' +
    '<p dir="rtl">تعذّر تشغيل التطبيق.</p><p dir="ltr">The app could not start.</p>' +
    '<button id="fixBtn" type="button" style="background:#0B5D4B;color:#fff;border:0;border-radius:12px;' +
    'padding:10px 20px;font:inherit;cursor:pointer">إعادة المحاولة · Try again</button></div>';
  document.body.firstChild.appendChild(box);
  document.getElementById('fixBtn').addEventListener('click', () => {
    try { sessionStorage.removeItem('farsel-fix'); } catch { /* blocked */ }
    purgeAndReload();
  });
}

boot().catch(failed);
