// Saved recitations: their order, the player of saved audio and the offline
// radio that plays them nonstop.

// `gen` tells a pick still reading the cache that live or a stop came after it.
var OFF = { mode: false, cur: -1, key: '', title: '', sub: '', recent: [], url: '', gen: 0 };

// Library recitations first (by reciter slug, surah, time saved), then the
// added files by the time they were added.
function savedOrder(list) {
  var lib = [], local = [];
  for (var i = 0; i < list.length; i++) (list[i].local != null ? local : lib).push(list[i]);
  lib.sort(function (a, b) {
    return String(a.f).localeCompare(String(b.f)) || a.i - b.i || a.t - b.t;
  });
  local.sort(function (a, b) { return a.t - b.t; });
  return lib.concat(local);
}

// The offline radio's next pick: never the current one nor one of the
// recently played while there is a choice.
function nextPick(count, cur, recent, rnd) {
  if (count <= 1) return 0;
  var n = 0;
  for (var tries = 0; tries < 50; tries++) {
    n = Math.floor(rnd() * count);
    if (n !== cur && recent.indexOf(n) < 0) break;
  }
  return n;
}

function remember(recent, n, count) {
  recent.push(n);
  var keep = Math.min(10, Math.floor(count / 2));
  while (recent.length > keep) recent.shift();
  return recent;
}

function surahName(i) {
  var s = LIB.surahs[i - 1];
  if (!s) return String(i);
  return I18N.lang === 'ar' ? s[0] : s[1];
}

function recTitle(r) {
  if (r.local != null) return r.local;
  return T('surah') + ' ' + surahName(r.i);
}

function recSub(r) {
  if (r.local != null) return T('local_file');
  var who = I18N.lang === 'ar' ? r.ar : r.en;
  return who + (r.ml ? ' · ' + r.ml : '');
}

function needPack() {
  setStatus('st_need_pack', 'warn');
  toast(T('st_need_pack'));
}

// `auto`: the switch made for the listener, announced once a pick plays.
function offStart(auto) {
  if (!S.saved.length) {
    needPack();
    return;
  }
  if (L.want) liveStop(true);
  OFF.mode = true;
  showTab('live');
  OFF.recent = [];
  offNext(-1, auto);
}

// The offline radio's next recitation after the one at `cur` (-1: none).
function offNext(cur, announce) {
  var count = S.saved.length;
  var n = nextPick(count, cur, OFF.recent, Math.random);
  remember(OFF.recent, n, count);
  playRow(n, true, announce);
}

// Leaves the offline radio; `quiet` keeps the status line.
function offStop(quiet) {
  if (!OFF.mode) return;
  OFF.mode = false;
  OFF.gen++;
  var la = $('localAudio');
  if (la && !la.paused) la.pause();
  if (!quiet) setStatus('st_paused');
  drawPlaying();
}

// Automatic switch, when live is wanted and the network is gone.
function autoSwitch() {
  if (S.autoOff && S.saved.length) offStart(true);
}

function cacheOpen() {
  if (!window.caches) return Promise.reject(new Error('unavailable'));
  return caches.open(SAVED_CACHE);
}

function playRow(n, radio, announce) {
  var list = savedOrder(S.saved);
  if (!list.length) return Promise.resolve();
  n = ((n % list.length) + list.length) % list.length;
  var rec = list[n];
  var gen = ++OFF.gen;
  return cacheOpen().then(function (c) { return c.match(rec.key); }).catch(function () { return null; })
    .then(function (res) {
      if (!res) {
        // Its audio is gone (the browser cleared it, say): forget it, and the
        // offline radio tries another, or says that nothing is left to play.
        dropSaved(rec.key);
        if (!radio || gen !== OFF.gen || !OFF.mode) return;
        OFF.recent = [];
        if (S.saved.length) { offNext(-1, announce); return; }
        OFF.mode = false;
        needPack();
        drawPlaying();
        return;
      }
      return res.blob().then(function (blob) {
        if (gen !== OFF.gen) return;
        if (L.want) liveStop(true);
        OFF.mode = !!radio;
        var la = $('localAudio');
        if (OFF.url) URL.revokeObjectURL(OFF.url);
        OFF.url = URL.createObjectURL(blob);
        OFF.cur = n;
        OFF.key = rec.key;
        OFF.title = recTitle(rec);
        OFF.sub = recSub(rec);
        la.src = OFF.url;
        la.volume = S.vol;
        var p = la.play();
        var playing = function () { if (announce && gen === OFF.gen) toast(T('auto_switched')); };
        if (p && p.then) p.then(playing, function () { /* a gesture will start it */ });
        else playing();
        if (radio) setStatus('st_station', 'ok', { t: OFF.title + ' · ' + OFF.sub });
        drawNow();
        drawSaved();
        savedSession();
        drawPlaying();
      });
    });
}

function dropSaved(key) {
  S.saved = S.saved.filter(function (r) { return r.key !== key; });
  saveSettings();
  drawSaved();
  drawPackCard();
}

function stepRow(d) {
  var count = S.saved.length;
  if (!count) return;
  playRow(OFF.cur < 0 ? 0 : OFF.cur + d, false);
}

function onLocalEnded() {
  var count = S.saved.length;
  if (!count) return;
  if (OFF.mode) {
    offNext(OFF.cur, false);
  } else {
    playRow(OFF.cur + 1, false);
  }
}

function nowToggle() {
  var la = $('localAudio');
  if (!OFF.key) { playRow(0, false); return; }
  if (la.paused) {
    if (L.want) liveStop(true);
    la.play().catch(function () {});
  } else la.pause();
}

function deleteSaved(key) {
  if (!window.confirm(T('del_q'))) return;
  var wasPlaying = OFF.key === key;
  cacheOpen().then(function (c) { return c.delete(key); }).catch(function () {}).then(function () {
    if (wasPlaying) {
      var la = $('localAudio');
      la.pause();
      la.removeAttribute('src');
      la.load();
      if (OFF.url) URL.revokeObjectURL(OFF.url);
      OFF.url = '';
      OFF.key = '';
      OFF.cur = -1;
      if (OFF.mode) { OFF.mode = false; setStatus('st_paused'); }
    }
    dropSaved(key);
    drawNow();
    drawPlaying();
  });
}

function drawNow() {
  var card = $('nowCard');
  show(card, !!OFF.key);
  if (!OFF.key) return;
  setText($('nowTitle'), OFF.title);
  setText($('nowSub'), OFF.sub);
  drawSeek();
}

function drawSeek() {
  var la = $('localAudio');
  if (!OFF.key) return;
  var d = la.duration, c = la.currentTime;
  setText($('tCur'), clock(c));
  setText($('tDur'), isFinite(d) ? clock(d) : '0:00');
  if (!UI.seeking) $('seek').value = isFinite(d) && d > 0 ? Math.round(c / d * 1000) : 0;
  var btn = $('nowPlay');
  btn.classList.toggle('on', !la.paused);
  btn.setAttribute('aria-label', T(la.paused ? 'play' : 'pause'));
}

function drawSaved() {
  var list = savedOrder(S.saved);
  var total = 0;
  var rows = list.map(function (r) {
    total += r.size || 0;
    var cur = r.key === OFF.key;
    return '<li class="row' + (cur ? ' cur' : '') + '">' +
      '<button type="button" class="rowMain" data-act="row" data-key="' + esc(r.key) + '"' +
      (cur ? ' aria-current="true"' : '') + '>' +
      '<span class="rowT" dir="auto">' + esc(recTitle(r)) + '</span>' +
      '<span class="rowS" dir="auto">' + esc(recSub(r)) + '</span></button>' +
      '<span class="rowMb" dir="ltr">' + esc(((r.size || 0) / 1048576).toFixed(1)) + ' MB</span>' +
      '<button type="button" class="del" data-act="del" data-key="' + esc(r.key) + '" aria-label="' +
      esc(ariaText('del') + ' ' + recTitle(r)) + '">×</button></li>';
  });
  $('savedList').innerHTML = rows.join('');
  show($('savedEmpty'), !list.length);
  setText($('used'), T('used', { mb: Math.round(total / 1048576) }));
}

function bindSaved() {
  var la = $('localAudio');
  la.addEventListener('ended', onLocalEnded);
  la.addEventListener('timeupdate', drawSeek);
  la.addEventListener('durationchange', drawSeek);
  la.addEventListener('play', function () { drawSeek(); drawPlaying(); });
  la.addEventListener('pause', function () { drawSeek(); drawPlaying(); });
  var seek = $('seek');
  seek.addEventListener('input', function () {
    UI.seeking = true;
    var d = la.duration;
    if (isFinite(d)) setText($('tCur'), clock(seek.value / 1000 * d));
  });
  seek.addEventListener('change', function () {
    UI.seeking = false;
    var d = la.duration;
    if (isFinite(d)) la.currentTime = seek.value / 1000 * d;
  });
}
