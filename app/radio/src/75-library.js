// The offline library: choosing a reciter, a recording and surahs, saving
// them through the publisher's proxy, and adding files from the device.

var LIB = { reciters: [], surahs: [], rec: 0, m: 0, sel: {}, running: false, stop: false };
var PACK = [1, 18, 36, 55, 56, 67];
for (var p78 = 78; p78 <= 114; p78++) PACK.push(p78);
var QUICK = { q_kahf: [18], q_yasin: [36], q_rahman: [55], q_waqia: [56], q_mulk: [67], q_baqara: [2],
  q_juz30: (function () { var a = []; for (var i = 78; i <= 114; i++) a.push(i); return a; })() };
var RW_EN = { 'حفص عن عاصم': 'Hafs', 'ورش عن نافع': 'Warsh', 'قالون عن نافع': 'Qalun',
  'الدوري عن أبي عمرو': 'Al-Duri', 'شعبة عن عاصم': 'Shubah' };
var TY_EN = { 'مرتل': 'Murattal', 'مجود': 'Mujawwad', 'تلاوة مميزة': 'Special', 'معلّم': 'Teaching (Muallim)' };

function recordingLabel(m, lang) {
  if (!m.rw) {
    if (m.ty === 'مجود') return lang === 'ar' ? 'المصحف المجود' : 'Mujawwad';
    if (m.ty === 'معلّم') return lang === 'ar' ? 'المصحف المعلّم' : 'Teaching (Muallim)';
  }
  if (lang === 'ar') return [m.rw, m.ty].filter(Boolean).join(' · ');
  return [RW_EN[m.rw] || m.rw, TY_EN[m.ty] || m.ty].filter(Boolean).join(' · ');
}

function recordingHas(m, i) {
  return !m.s || m.s.indexOf(i) >= 0;
}

function surahsOf(m) {
  if (m.s) return m.s.slice();
  var a = [];
  for (var i = 1; i <= 114; i++) a.push(i);
  return a;
}

function pad3(i) { return ('00' + i).slice(-3); }

function savedKey(slug, mid, i) { return 'saved/' + slug + '/' + mid + '/' + pad3(i) + '.mp3'; }

function curReciter() { return LIB.reciters[LIB.rec] || null; }
function curRecording() { var r = curReciter(); return r ? r.m[LIB.m] || r.m[0] : null; }

function loadLibrary() {
  return fetch('data/library.json').then(function (r) { if (!r.ok) throw new Error('status'); return r.json(); })
    .then(function (j) {
      LIB.reciters = Array.isArray(j.reciters) ? j.reciters : [];
      LIB.surahs = Array.isArray(j.surahs) ? j.surahs : [];
    })
    .catch(function () { /* the saving form stays empty */ })
    .then(function () { drawLibrary(); drawSaved(); });
}

function selCount() { return Object.keys(LIB.sel).length; }

function drawLibrary() {
  var rs = $('recSel'), ms = $('recM');
  rs.innerHTML = LIB.reciters.map(function (r, i) {
    return '<option value="' + i + '"' + (i === LIB.rec ? ' selected' : '') + '>' +
      esc(I18N.lang === 'ar' ? r.ar : r.en) + '</option>';
  }).join('');
  var rec = curReciter();
  ms.innerHTML = rec ? rec.m.map(function (m, i) {
    return '<option value="' + i + '"' + (i === LIB.m ? ' selected' : '') + '>' +
      esc(recordingLabel(m, I18N.lang) + (m.s ? ' (' + m.s.length + ')' : '')) + '</option>';
  }).join('') : '';
  drawGrid();
}

function drawGrid() {
  var rec = curReciter(), m = curRecording();
  var html = '';
  if (rec && m) {
    html = surahsOf(m).map(function (i) {
      var saved = S.saved.some(function (x) { return x.key === savedKey(rec.f, m.id, i); });
      return '<label class="cell' + (saved ? ' saved' : '') + '"><input type="checkbox" data-surah="' + i + '"' +
        (LIB.sel[i] ? ' checked' : '') + '><span>' + i + '. ' + esc(surahName(i)) + '</span></label>';
    }).join('');
  }
  $('grid').innerHTML = html;
  drawSel();
}

function drawSel() {
  setText($('selCount'), T('sel', { n: selCount() }));
}

function pickReciter(i) {
  LIB.rec = i;
  LIB.m = 0;
  LIB.sel = {};
  drawLibrary();
}

function pickRecording(i) {
  LIB.m = i;
  LIB.sel = {};
  drawGrid();
}

function quickPick(key) {
  var m = curRecording();
  if (!m) return;
  if (key === 'q_clear') LIB.sel = {};
  else (QUICK[key] || []).forEach(function (i) { if (recordingHas(m, i)) LIB.sel[i] = true; });
  drawGrid();
}

function saveSelected() {
  var list = Object.keys(LIB.sel).map(Number).sort(function (a, b) { return a - b; });
  if (!list.length) { toast(T('sel_none')); return; }
  saveSurahs(list);
}

// Without a library index (offline at start) the list is empty, so saving
// still says why nothing happens.
function savePack() {
  var m = curRecording();
  saveSurahs(m ? PACK.filter(function (i) { return recordingHas(m, i); }) : []);
}

function proxyUrl(path) {
  return serviceBase(location) + 'fetch.php?f=' + encodeURIComponent(path);
}

// Saves the surahs one after another; "Stop" takes effect between files.
function saveSurahs(list) {
  if (LIB.running) return Promise.resolve();
  if (!navigator.onLine) { toast(T('dl_need_net')); return Promise.resolve(); }
  if (!window.caches) { toast('Cache API unavailable'); return Promise.resolve(); }
  var rec = curReciter(), m = curRecording();
  if (!rec || !m || !list.length) return Promise.resolve();
  var label = recordingLabel(m, I18N.lang);
  LIB.running = true;
  LIB.stop = false;
  try { if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {}); }
  catch (e) { /* not offered */ }
  show($('prog'), true);
  $('dlBtn').disabled = true;
  $('packBtn').disabled = true;
  var ok = 0, failed = 0, n = list.length;
  return cacheOpen().then(function (cache) {
    var step = function (idx) {
      if (idx >= n || LIB.stop) return Promise.resolve();
      var i = list[idx];
      setText($('progText'), T('dl_go', { i: idx + 1, n: n, s: surahName(i) }));
      $('progBar').style.width = (idx / n * 100) + '%';
      var key = savedKey(rec.f, m.id, i);
      return cache.match(key).then(function (hit) {
        if (hit) { ok++; return; }
        return fetch(proxyUrl(rec.f + '/' + m.id + '/' + pad3(i) + '.mp3'), { cache: 'no-store' })
          .then(function (r) {
            if (!r.ok) throw new Error('status');
            return r.arrayBuffer();
          })
          .then(function (buf) {
            if (buf.byteLength < 10000) throw new Error('too small');
            return cache.put(key, new Response(buf, { headers: { 'Content-Type': 'audio/mpeg' } })).then(function () {
              S.saved = S.saved.filter(function (x) { return x.key !== key; });
              S.saved.push({ key: key, f: rec.f, ar: rec.ar, en: rec.en, m: m.id, ml: label, i: i,
                size: buf.byteLength, t: Date.now() });
              saveSettings();
              ok++;
              drawSaved();
            });
          })
          .catch(function () { failed++; });
      }).then(function () { return step(idx + 1); });
    };
    return step(0);
  }).catch(function () { failed = n - ok; }).then(function () {
    $('progBar').style.width = '100%';
    setTimeout(function () { show($('prog'), false); }, 1200);
    LIB.running = false;
    $('dlBtn').disabled = false;
    $('packBtn').disabled = false;
    toast(failed ? T('dl_fail', { n: failed }) : T('dl_done', { n: ok }));
    LIB.sel = {};
    drawGrid();
    drawSaved();
    drawPackCard();
  });
}

function importFiles(input) {
  var files = Array.prototype.slice.call(input.files || []);
  if (!files.length) return Promise.resolve();
  var stamp = Date.now(), added = 0;
  return cacheOpen().then(function (cache) {
    return files.reduce(function (chain, file, idx) {
      return chain.then(function () {
        var key = 'saved/local/' + stamp + '-' + idx + '.mp3';
        return cache.put(key, new Response(file, { headers: { 'Content-Type': file.type || 'audio/mpeg' } }))
          .then(function () {
            S.saved.push({ key: key, local: file.name.replace(/\.[^.]*$/, ''), size: file.size, t: stamp + idx });
            added++;
          }, function () { /* this one failed; go on */ });
      });
    }, Promise.resolve());
  }).catch(function () {}).then(function () {
    saveSettings();
    input.value = '';
    toast(T('imported', { n: added }));
    drawSaved();
    drawPackCard();
  });
}

function drawPackCard() {
  show($('packCard'), S.saved.length < 10);
}
