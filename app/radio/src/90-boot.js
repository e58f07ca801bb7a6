// Start-up: settings, language, texts, the one click handler, timers.

function readPageArabic() {
  var els = document.querySelectorAll('[data-t]');
  for (var i = 0; i < els.length; i++) I18N.pageAr[els[i].getAttribute('data-t')] = els[i].textContent.trim();
}

function applyTexts() {
  var lang = I18N.lang;
  var root = document.documentElement;
  var dir = isRtl(lang) ? 'rtl' : 'ltr';
  // A change of either restyles the whole page; the page starts in Arabic.
  if (root.lang !== lang) root.lang = lang;
  if (root.dir !== dir) root.dir = dir;
  var els = document.querySelectorAll('[data-t]');
  for (var i = 0; i < els.length; i++) setText(els[i], T(els[i].getAttribute('data-t')));
  setText($('embedName'), stationName(STATIONS[0]));
  var lb = $('langBtn');
  setText(lb, lang === 'ar' ? 'EN' : 'ع');
  lb.setAttribute('aria-label', lang === 'ar' ? ARIA.ar.lang : ARIA.en.lang);
  $('vol').setAttribute('aria-label', ariaText('vol'));
  $('nowPrev').setAttribute('aria-label', ariaText('prev'));
  $('nowNext').setAttribute('aria-label', ariaText('next'));
  $('seek').setAttribute('aria-label', ariaText('seek'));
  drawStation();
  drawLibrary();
  drawSaved();
  drawNow();
  drawNet();
  drawStatus();
  drawTv();
  drawBroadcaster();
  drawPlaying();
  drawSleepChoices();
}

function drawSleepChoices() {
  var sel = $('sleep');
  var v = sel.value || '0';
  sel.innerHTML = SLEEP_CHOICES.map(function (m) {
    return '<option value="' + m + '">' + esc(m ? clock(m * 60) : T('off')) + '</option>';
  }).join('');
  sel.value = v;
}

function setLang(code) {
  I18N.lang = code;
  I18N.dict = null;
  I18N.loading = '';
  S.lang = code;
  if (code !== 'ar' && code !== 'en') {
    I18N.loading = code;
    fetch('i18n/' + code + '.json').then(function (r) { return r.ok ? r.json() : null; }).then(function (d) {
      if (I18N.loading !== code || I18N.lang !== code || !d) return;
      I18N.dict = d;
      I18N.loading = '';
      applyTexts();
    }).catch(function () { /* English until it arrives */ });
  }
  applyTexts();
}

function onClick(e) {
  var t = e.target.closest('[data-act],[data-tab],[data-st],[data-ch],[data-q]');
  if (!t) return;
  if (t.hasAttribute('data-tab')) { showTab(t.getAttribute('data-tab')); return; }
  if (t.hasAttribute('data-st')) { pickStation(t.getAttribute('data-st')); return; }
  if (t.hasAttribute('data-ch')) { tvPick(t.getAttribute('data-ch')); return; }
  if (t.hasAttribute('data-q')) { quickPick(t.getAttribute('data-q')); return; }
  switch (t.getAttribute('data-act')) {
    case 'play': playPressed(); break;
    case 'lang': setLang(I18N.lang === 'ar' ? 'en' : 'ar'); saveSettings(); break;
    case 'dmclose': backToRadio(); break;
    case 'tvwatch': tvWatch(); break;
    case 'offradio': offStart(false); break;
    case 'packgo': showTab('lib'); savePack(); break;
    case 'pack': savePack(); break;
    case 'save': saveSelected(); break;
    case 'stop': LIB.stop = true; break;
    case 'import': $('fileIn').click(); break;
    case 'row': playRow(savedOrder(S.saved).findIndex(function (r) { return r.key === t.getAttribute('data-key'); }), false); break;
    case 'del': deleteSaved(t.getAttribute('data-key')); break;
    case 'prev': stepRow(-1); break;
    case 'next': stepRow(1); break;
    case 'nowplay': nowToggle(); break;
  }
}

function onKey(e) {
  if (e.code !== 'Space' && e.key !== ' ') return;
  if (UI.tab !== 'live') return;
  var a = document.activeElement;
  if (a && /^(INPUT|SELECT|TEXTAREA|BUTTON)$/.test(a.tagName)) return;
  e.preventDefault();
  playPressed();
}

function onOffline() {
  drawNet();
  drawBroadcaster();
  if (L.want) {
    setStatus('st_offline', 'warn');
    autoSwitch();
  }
}

function onOnline() {
  drawNet();
  drawBroadcaster();
  if (L.want) {
    L.tries = 0;
    $('localAudio').pause();
    connect();
  } else if (OFF.mode && S.autoOff) {
    liveStart();
  }
}

function boot() {
  S = loadSettings(localStorage);
  var params = new URLSearchParams(location.search);
  var embed = params.get('embed') === '1';
  var app = $('app');
  if (embed) document.documentElement.classList.add('embed');
  startTheme(params);
  var pl = params.get('lang');
  if (pl && /^[a-z]{2}$/.test(pl) && LANGS.indexOf(pl) >= 0) S.lang = pl;
  readPageArabic();
  app.addEventListener('click', onClick);
  document.addEventListener('keydown', onKey);
  $('recSel').addEventListener('change', function (e) { pickReciter(Number(e.target.value)); });
  $('recM').addEventListener('change', function (e) { pickRecording(Number(e.target.value)); });
  $('grid').addEventListener('change', function (e) {
    var i = Number(e.target.getAttribute('data-surah'));
    if (!i) return;
    if (e.target.checked) LIB.sel[i] = true; else delete LIB.sel[i];
    drawSel();
  });
  $('fileIn').addEventListener('change', function (e) { importFiles(e.target); });
  $('autoOff').checked = S.autoOff;
  $('autoOff').addEventListener('change', function (e) { S.autoOff = e.target.checked; saveSettings(); });
  var vol = $('vol');
  vol.value = S.vol;
  vol.addEventListener('input', function () {
    S.vol = Number(vol.value);
    $('liveAudio').volume = S.vol;
    $('localAudio').volume = S.vol;
    saveSettings();
  });
  $('sleep').addEventListener('change', function (e) { setSleep(Number(e.target.value), Date.now()); });
  bindLive();
  bindTv();
  bindSaved();
  window.addEventListener('offline', onOffline);
  window.addEventListener('online', onOnline);
  setStatus('st_idle');
  setLang(S.lang);
  showTab('live');
  drawPackCard();
  setInterval(function () { var now = Date.now(); tickLive(now); tickSleep(now); }, 1000);
  if (!embed) setupInstall();
  startUpdates();
  // The station picker needs none of these: they wait until the page and
  // its images have loaded, so they do not compete with its first draw.
  afterLoad(function () {
    tvPoster();
    loadLibrary();
    startWorker(embed);
  });
}

function afterLoad(fn) {
  if (document.readyState === 'complete') fn();
  else window.addEventListener('load', fn, { once: true });
}

if (typeof document !== 'undefined' && document.getElementById('app')) boot();
