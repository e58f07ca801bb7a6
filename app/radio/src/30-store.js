// The stored settings: one localStorage record, written on every change.

var S = { lang: 'ar', vol: 1, autoOff: true, saved: [], st: 'cairo' };

function loadSettings(storage) {
  var s = { lang: 'ar', vol: 1, autoOff: true, saved: [], st: 'cairo' };
  try {
    var raw = JSON.parse(storage.getItem(STORE_KEY) || '{}');
    if (raw && typeof raw === 'object') for (var k in raw) s[k] = raw[k];
  } catch (e) { /* unreadable: defaults */ }
  if (!Array.isArray(s.saved)) s.saved = [];
  var st = stationById(s.st);
  if (!st || st.dm) s.st = 'cairo';
  if (LANGS.indexOf(s.lang) < 0) s.lang = 'ar';
  var v = Number(s.vol);
  s.vol = isFinite(v) ? Math.min(1, Math.max(0, v)) : 1;
  s.autoOff = s.autoOff !== false;
  return s;
}

function saveSettings() {
  try { localStorage.setItem(STORE_KEY, JSON.stringify(S)); } catch (e) { /* storage full or blocked */ }
}
