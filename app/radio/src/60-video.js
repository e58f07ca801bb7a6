// The broadcaster's video player for the Maspero stations, and the live
// video of the Two Holy Mosques.

var DM = { st: null };  // the broadcaster station whose card is open

function openBroadcaster(st) {
  liveStop(true);
  offStop(true);
  S.st = st.id;  // shown, but never stored: the next start is on Cairo
  DM.st = st;
  drawStation(st);
  var frame = $('dmFrame');
  if (!frame) {
    // Made on first use: a frame in the page's markup costs every start a
    // document of its own before the picker can be drawn.
    frame = document.createElement('iframe');
    frame.id = 'dmFrame';
    frame.allow = 'autoplay; fullscreen';
    $('dmWrap').appendChild(frame);
  }
  frame.title = stationName(st);
  $('dmLink').href = CFG.broadcasterHost + '/stream/' + st.page;
  show($('dmBox'), true);
  show($('stPanel'), false);
  setStatus('');
  drawBroadcaster();
}

// Offline the player would show the browser's own error page inside the
// card: the card says that the internet is needed instead, and the player
// loads when the network returns (the network events call this again).
function drawBroadcaster() {
  var frame = $('dmFrame');
  if (!DM.st || !frame) return;
  var on = navigator.onLine !== false;
  var want = on ? CFG.videoHost + '/embed/video/' + encodeURIComponent(DM.st.vid) + '?' + CFG.videoQuery : 'about:blank';
  if (frame.getAttribute('src') !== want) frame.src = want;
  show($('dmWrap'), on);
  var note = $('dmOff');
  setText(note, on ? '' : T('st_offline'));
  show(note, !on);
}

// Its sound is out of our reach: while it is open it counts as playing, and
// nothing of ours starts underneath it.
function broadcasterOpen() {
  return !$('dmBox').hidden;
}

function closeBroadcaster() {
  if (!broadcasterOpen()) return;
  DM.st = null;
  var frame = $('dmFrame');
  if (frame) frame.src = 'about:blank';
  show($('dmBox'), false);
  show($('stPanel'), true);
}

function backToRadio() {
  closeBroadcaster();
  pickStation('cairo');
}

var TVS = { ch: 'makkah', want: false, src: 0, tries: 0, timer: 0, hls: null, gen: 0 };

function tvEl() { return $('tvVideo'); }

// The poster is set once the page has been drawn (or when the tab opens
// first), so it does not compete with the start for the network.
function tvPoster() {
  var v = tvEl();
  if (!v.getAttribute('poster')) v.setAttribute('poster', 'tv-poster.png');
}
function tvChannel() { return TV[0].id === TVS.ch ? TV[0] : TV[1]; }

function tvStatus(key, vars) {
  var el = $('tvStatus');
  TVS.statusKey = key;
  TVS.statusVars = vars;
  setText(el, key ? T(key, vars) : '');
}

function tvDropHls() {
  if (TVS.hls) { try { TVS.hls.destroy(); } catch (e) { /* gone */ } TVS.hls = null; }
}

function tvWatch() {
  if (!navigator.onLine) { tvStatus('st_offline'); return; }
  if (L.want) liveStop(true);
  offStop(true);
  $('localAudio').pause();
  clearTimeout(TVS.timer);
  TVS.want = true;
  var gen = ++TVS.gen;
  var v = tvEl();
  show($('tvWatch'), false);
  v.controls = true;
  tvStatus('st_conn');
  tvDropHls();
  var ch = tvChannel();
  var url = ch.u[TVS.src % ch.u.length];
  if (nativeHls(v)) {
    v.src = url;
    tvPlay(v);
    return;
  }
  loadHls().then(function (Hls) {
    if (gen !== TVS.gen || !TVS.want) return;
    if (!Hls.isSupported()) { tvStatus('tv_unsupported'); return; }
    var h = new Hls(hlsConfig());
    TVS.hls = h;
    h.on(Hls.Events.ERROR, function (ev, data) {
      if (gen !== TVS.gen || !data || !data.fatal) return;
      if (data.type === Hls.ErrorTypes.MEDIA_ERROR) h.recoverMediaError();
      else tvRetry();
    });
    h.on(Hls.Events.MANIFEST_PARSED, function () { if (gen === TVS.gen) tvPlay(v); });
    h.loadSource(url);
    h.attachMedia(v);
  }, function () {
    if (gen === TVS.gen && TVS.want) tvStatus('tv_lib_fail');
  });
}

function tvPlay(v) {
  var p = v.play();
  if (p && p.catch) p.catch(function () { /* the controls stay for a manual start */ });
}

function tvRetry() {
  if (!TVS.want) return;
  TVS.tries++;
  TVS.src++;
  var n = Math.min(20, 2 * TVS.tries);
  tvStatus('st_retry', { n: n });
  clearTimeout(TVS.timer);
  TVS.timer = setTimeout(function () { if (TVS.want) tvWatch(); }, n * 1000);
}

function tvStop() {
  TVS.want = false;
  TVS.gen++;
  clearTimeout(TVS.timer);
  tvDropHls();
  var v = tvEl();
  v.pause();
  v.removeAttribute('src');
  v.load();
  show($('tvWatch'), true);
  v.controls = false;
  tvStatus('');
}

function tvPick(id) {
  TVS.ch = id;
  TVS.src = 0;
  TVS.tries = 0;
  drawTv();
  if (TVS.want) tvWatch();
}

function drawTv() {
  var btns = document.querySelectorAll('[data-ch]');
  for (var i = 0; i < btns.length; i++)
    btns[i].setAttribute('aria-pressed', btns[i].getAttribute('data-ch') === TVS.ch ? 'true' : 'false');
  tvEl().setAttribute('aria-label', T(tvChannel().key));
  if (TVS.statusKey) tvStatus(TVS.statusKey, TVS.statusVars);
}

function bindTv() {
  var v = tvEl();
  v.addEventListener('playing', function () { if (TVS.want) { TVS.tries = 0; tvStatus('st_live'); } });
  v.addEventListener('waiting', function () { if (TVS.want) tvStatus('st_conn'); });
  v.addEventListener('error', function () { if (TVS.want && !TVS.hls && v.getAttribute('src')) tvRetry(); });
}
