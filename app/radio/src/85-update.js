// Updates of the radio's shell, its service worker and the install cards.

var UPD = { stale: false, shell: '', standalone: false };

function nothingPlays() {
  var la = $('localAudio');
  return !L.want && la.paused && !TVS.want && !broadcasterOpen();
}

function reloadIfIdle() {
  if (UPD.stale && nothingPlays()) location.reload();
}

function checkShell() {
  if (!UPD.shell) return Promise.resolve();
  if (!navigator.onLine && location.hostname !== '127.0.0.1') return Promise.resolve();
  return fetch('app-manifest.json?_=' + Date.now(), { cache: 'no-store' })
    .then(function (r) { return r.ok ? r.json() : null; })
    .then(function (m) {
      if (m && typeof m.shell === 'string' && m.shell && m.shell !== UPD.shell) UPD.stale = true;
      reloadIfIdle();
    })
    .catch(function () { /* try again later */ });
}

function startUpdates() {
  UPD.shell = document.documentElement.getAttribute('data-shell') || '';
  if (!/^[0-9a-f]{10}$/.test(UPD.shell)) UPD.shell = '';
  setTimeout(checkShell, 3000);
  setInterval(checkShell, 5 * 60000);
  setInterval(reloadIfIdle, 30000);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'visible') checkShell();
  });
}

function startWorker(embed) {
  if (!('serviceWorker' in navigator)) return;
  var sw = navigator.serviceWorker;
  if (embed) {
    // Embedded in the main app: no worker of our own, and none left over.
    sw.getRegistrations().then(function (regs) {
      regs.forEach(function (r) { if (/\/radio\/$/.test(r.scope)) r.unregister(); });
    }).catch(function () {});
    return;
  }
  var hadController = !!sw.controller;
  var reloaded = false;
  sw.addEventListener('controllerchange', function () {
    if (!hadController || reloaded) { hadController = true; return; }
    if (nothingPlays()) { reloaded = true; location.reload(); }
  });
  sw.register('sw.js', { updateViaCache: 'none' }).then(function (reg) {
    if (!reg) return;
    setInterval(function () { reg.update().catch(function () {}); }, 10 * 60000);
  }).catch(function () { /* served without a worker */ });
}

function setupInstall() {
  var prompt = null;
  window.addEventListener('beforeinstallprompt', function (e) {
    e.preventDefault();
    prompt = e;
    show($('instCard'), true);
  });
  window.addEventListener('appinstalled', function () {
    show($('instCard'), false);
    toast(T('installed'));
  });
  $('instBtn').addEventListener('click', function () {
    if (!prompt) return;
    prompt.prompt();
    prompt = null;
    show($('instCard'), false);
  });
  var ua = navigator.userAgent || '';
  var standalone = (window.matchMedia && matchMedia('(display-mode: standalone)').matches) || navigator.standalone;
  // An iPad asks for the desktop site: it says Macintosh, but has a touch screen.
  var ios = /iPhone|iPad|iPod/.test(ua) || (/Macintosh/.test(ua) && navigator.maxTouchPoints > 1);
  show($('iosCard'), ios && !standalone);
  show($('apkCard'), /Android/i.test(ua));
  $('apkBtn').href = CFG.apkLink;
}
