// Page helpers: elements, escaping, the status line, toasts, tabs and the
// network chip.

function $(id) { return document.getElementById(id); }

function esc(v) {
  return String(v == null ? '' : v).replace(/[&<>"']/g, function (c) {
    return { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c];
  });
}

function show(el, on) { if (el) el.hidden = !on; }

// Writes a text only when it differs: rewriting the same words still makes
// the browser lay the page out again.
function setText(el, text) { if (el && el.textContent !== text) el.textContent = text; }

var UI = { tab: 'live', status: { key: 'st_idle', cls: '', vars: null }, toastTimer: 0 };

// The status line keeps its key, so a language change redraws it.
function setStatus(key, cls, vars) {
  UI.status = { key: key, cls: cls || '', vars: vars || null };
  drawStatus();
}

function drawStatus() {
  var el = $('status');
  if (!el) return;
  var st = UI.status;
  setText(el, st.key ? T(st.key, st.vars) : '');
  var cls = 'status' + (st.cls ? ' ' + st.cls : '');
  if (el.className !== cls) el.className = cls;
}

function toast(text) {
  var el = $('toast');
  setText(el, text);
  el.classList.add('show');
  clearTimeout(UI.toastTimer);
  UI.toastTimer = setTimeout(function () { el.classList.remove('show'); }, 3200);
}

function showTab(name) {
  var prev = UI.tab;
  UI.tab = name;
  var tabs = document.querySelectorAll('[data-tab]');
  for (var i = 0; i < tabs.length; i++) {
    var on = tabs[i].getAttribute('data-tab') === name;
    tabs[i].setAttribute('aria-selected', on ? 'true' : 'false');
    tabs[i].tabIndex = on ? 0 : -1;
  }
  show($('pLive'), name === 'live');
  show($('pTv'), name === 'tv');
  show($('pLib'), name === 'lib');
  if (name === 'tv') tvPoster();
  if (prev === 'tv' && name !== 'tv') tvStop();
}

function drawNet() {
  var on = navigator.onLine;
  var chip = $('netChip');
  if (chip) {
    setText(chip, I18N.lang === 'ar' ? (on ? 'متصل' : 'غير متصل')
      : ((I18N.dict && I18N.dict[on ? 'online' : 'offline']) || (on ? 'Online' : 'Offline')));
    chip.classList.toggle('off', !on);
  }
  show($('offCard'), !on);
}
