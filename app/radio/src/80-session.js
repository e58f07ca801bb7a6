// Lock-screen controls and the sleep timer.

var SLEEP = { until: 0 };

function mediaSession() { return 'mediaSession' in navigator ? navigator.mediaSession : null; }

function setActions(map) {
  var ms = mediaSession();
  if (!ms) return;
  ['play', 'pause', 'previoustrack', 'nexttrack'].forEach(function (a) {
    try { ms.setActionHandler(a, map[a] || null); } catch (e) { /* action not offered */ }
  });
}

function setMeta(title, artist) {
  var ms = mediaSession();
  if (!ms || !window.MediaMetadata) return;
  var icon = new URL('icon-512.png', location.href).href;
  ms.metadata = new MediaMetadata({ title: title, artist: artist,
    artwork: [{ src: icon, sizes: '512x512', type: 'image/png' }] });
}

function liveSession() {
  var st = curStation();
  setMeta(stationName(st), stationSub(st));
  setActions({
    play: function () { if (!L.want && !broadcasterOpen()) liveStart(); },
    pause: function () { if (L.want) liveStop(); },
  });
}

function savedSession() {
  var la = $('localAudio');
  setMeta(OFF.title, OFF.sub);
  setActions({
    play: function () { la.play().catch(function () {}); },
    pause: function () { la.pause(); },
    previoustrack: function () { stepRow(-1); },
    nexttrack: function () { stepRow(1); },
  });
}

function setSleep(min, now) {
  SLEEP.until = min ? now + min * 60000 : 0;
  tickSleep(now);
}

function tickSleep(now) {
  var line = $('sleepLeft');
  if (!SLEEP.until) { setText(line, ''); return; }
  var left = SLEEP.until - now;
  if (left <= 0) {
    SLEEP.until = 0;
    $('sleep').value = '0';
    setText(line, '');
    if (L.want) liveStop();
    OFF.mode = false;
    $('localAudio').pause();
    drawPlaying();
    return;
  }
  setText(line, T('sleep_left', { t: clock(Math.ceil(left / 1000)) }));
}
