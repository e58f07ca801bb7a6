// The live player: one generation-guarded connection at a time, address
// rotation, back-off with a countdown, stall detection.

var L = { want: false, tries: 0, si: 0, gen: 0, startedAt: 0, retryTimer: 0, retryLeft: 0,
  stallTimer: 0, hls: null };
var hlsLoading = null;

function liveEl() { return $('liveAudio'); }
function curStation() { return stationById(S.st) || STATIONS[0]; }

// hls.js from the payload, loaded once on first need.
function loadHls() {
  if (window.Hls) return Promise.resolve(window.Hls);
  if (!hlsLoading) {
    hlsLoading = new Promise(function (resolve, reject) {
      var s = document.createElement('script');
      s.src = CFG.hlsSrc;
      s.async = true;
      s.onload = function () { window.Hls ? resolve(window.Hls) : reject(new Error('unavailable')); };
      s.onerror = function () { hlsLoading = null; s.remove(); reject(new Error('unavailable')); };
      document.head.appendChild(s);
    });
  }
  return hlsLoading;
}

function nativeHls(el) {
  return !!el.canPlayType && el.canPlayType('application/vnd.apple.mpegurl') !== '';
}

function hlsConfig() {
  return { liveSyncDurationCount: 3, manifestLoadingMaxRetry: 4, levelLoadingMaxRetry: 4,
    fragLoadingMaxRetry: 6 };
}

function dropHls() {
  if (L.hls) { try { L.hls.destroy(); } catch (e) { /* already gone */ } L.hls = null; }
}

function clearRetry() {
  clearInterval(L.retryTimer);
  L.retryTimer = 0;
}

function clearStall() {
  clearTimeout(L.stallTimer);
  L.stallTimer = 0;
}

function liveStart() {
  OFF.mode = false;
  OFF.gen++;
  var la = $('localAudio');
  if (la && !la.paused) la.pause();
  L.want = true;
  L.tries = 0;
  L.startedAt = 0;
  connect();
  drawPlaying();
}

function connect() {
  clearRetry();
  if (!L.want) return;
  if (!navigator.onLine) {
    setStatus('st_offline', 'warn');
    autoSwitch();
    return;
  }
  setStatus('st_conn');
  var gen = ++L.gen;
  liveEl().volume = S.vol;
  var st = curStation();
  if (st.dm) {
    var url = serviceBase(location) + 'live.php?s=' + encodeURIComponent(st.dm) + '&_=' + Date.now();
    fetch(url, { cache: 'no-store' })
      .then(function (r) { if (!r.ok) throw new Error('status'); return r.json(); })
      .then(function (j) {
        if (gen !== L.gen) return;
        if (!j || typeof j.url !== 'string' || !j.url) throw new Error('no url');
        playAddress(j.url, gen);
      })
      .catch(function () { if (gen === L.gen) liveFailed(); });
    return;
  }
  playAddress(st.u[L.si % st.u.length], gen);
}

function playAddress(url, gen) {
  var el = liveEl();
  dropHls();
  if (isPlaylist(url) && !nativeHls(el)) {
    loadHls().then(function (Hls) {
      if (gen !== L.gen || !L.want) return;
      if (!Hls.isSupported()) { liveFailed(); return; }
      var h = new Hls(hlsConfig());
      L.hls = h;
      h.on(Hls.Events.ERROR, function (ev, data) {
        if (gen !== L.gen || !data || !data.fatal) return;
        if (data.type === Hls.ErrorTypes.MEDIA_ERROR) h.recoverMediaError();
        else liveFailed();
      });
      h.on(Hls.Events.MANIFEST_PARSED, function () {
        if (gen !== L.gen) return;
        // Only the sound is used: the smallest rendition is enough.
        h.autoLevelCapping = 0;
        h.currentLevel = 0;
        startPlayback(el, gen);
      });
      h.loadSource(url);
      h.attachMedia(el);
    }, function () { if (gen === L.gen && L.want) liveFailed(); });
    return;
  }
  el.src = isPlaylist(url) ? url : withBust(url, Date.now());
  startPlayback(el, gen);
}

function startPlayback(el, gen) {
  el.volume = S.vol;
  var p = el.play();
  if (p && p.catch) p.catch(function (err) {
    if (gen !== L.gen) return;
    if (err && err.name === 'NotAllowedError') {
      // The browser wants a gesture first: back to idle.
      L.want = false;
      clearStall();
      setStatus('st_idle');
      drawPlaying();
    }
  });
}

// One failed attempt: next address, back-off, or the offline radio.
function liveFailed() {
  if (!L.want) return;
  clearStall();
  L.tries++;
  L.si++;
  if (L.tries >= 3 && S.autoOff && S.saved.length) {
    offStart(true);
    return;
  }
  clearRetry();
  L.retryLeft = backoff(L.tries);
  setStatus('st_retry', 'warn', { n: L.retryLeft });
  drawPlaying();
  L.retryTimer = setInterval(function () {
    L.retryLeft--;
    if (L.retryLeft <= 0) { clearRetry(); connect(); return; }
    setStatus('st_retry', 'warn', { n: L.retryLeft });
  }, 1000);
}

function armStall() {
  clearStall();
  var gen = L.gen;
  L.stallTimer = setTimeout(function () {
    L.stallTimer = 0;
    if (gen === L.gen && L.want && liveEl().readyState < 3) liveFailed();
  }, STALL_MS);
}

// Stops the stream; `quiet` leaves the status line as it is.
function liveStop(quiet) {
  L.want = false;
  clearRetry();
  clearStall();
  L.gen++;
  dropHls();
  var el = liveEl();
  el.pause();
  el.removeAttribute('src');
  el.load();
  L.startedAt = 0;
  if (!quiet) setStatus('st_paused');
  setText($('elapsed'), '');
  drawPlaying();
}

function bindLive() {
  var el = liveEl();
  el.addEventListener('playing', function () {
    if (!L.want) return;
    L.tries = 0;
    if (!L.startedAt) L.startedAt = Date.now();
    clearStall();
    setStatus('st_live', 'ok');
    liveSession();
    drawPlaying();
  });
  el.addEventListener('waiting', function () { if (L.want) { armStall(); drawPlaying(); } });
  el.addEventListener('stalled', function () { if (L.want) armStall(); });
  el.addEventListener('error', function () { if (L.want && el.getAttribute('src') !== null) liveFailed(); });
  el.addEventListener('ended', function () { if (L.want) liveFailed(); });
  el.addEventListener('pause', drawPlaying);
}

function playPressed() {
  var la = $('localAudio');
  if (broadcasterOpen()) return;
  if (L.want) liveStop();
  else if (OFF.mode && !la.paused) offStop();
  else if (!navigator.onLine) offStart(false);
  else liveStart();
}

function pickStation(id) {
  var st = stationById(id);
  if (!st) return;
  if (st.dm) { openBroadcaster(st); return; }
  closeBroadcaster();
  S.st = id;
  saveSettings();
  L.si = 0;
  drawStation();
  offStop(true);
  if (L.want) { L.tries = 0; L.startedAt = 0; connect(); } else liveStart();
}

// The picker's pressed button, the header and the window title follow the
// station shown (the current one unless given).
function drawStation(st) {
  st = st || curStation();
  var btns = document.querySelectorAll('[data-st]');
  for (var i = 0; i < btns.length; i++)
    btns[i].setAttribute('aria-pressed', btns[i].getAttribute('data-st') === st.id ? 'true' : 'false');
  setText($('stName'), stationName(st));
  setText($('stSub'), stationSub(st));
  document.title = stationName(st);
}

// The disc, the equaliser and the play button follow what is heard.
function drawPlaying() {
  var el = liveEl(), la = $('localAudio');
  var liveOn = L.want && !el.paused && el.readyState >= 2;
  var offOn = OFF.mode && la && !la.paused;
  $('app').classList.toggle('playing', liveOn || offOn);
  var btn = $('playBtn');
  var active = L.want || offOn;
  btn.classList.toggle('on', active);
  btn.classList.toggle('busy', L.want && (el.paused || el.readyState < 3) && !L.retryTimer);
  btn.setAttribute('aria-label', T(active ? 'pause' : 'play'));
}

function tickLive(now) {
  var el = $('elapsed');
  if (L.want && L.startedAt) setText(el, T('live_for', { t: clock((now - L.startedAt) / 1000) }));
  else if (!OFF.mode) setText(el, '');
}
