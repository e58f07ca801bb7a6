// The look: the main app's light or dark theme. The app around an embedded
// radio names it in the address ("theme=") and later writes it on the root
// itself; a radio on its own follows the system.

function darkSystem() {
  return !!(window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)').matches);
}

function applyTheme(named) {
  var dark = named === 'dark' || (named !== 'light' && darkSystem());
  document.documentElement.setAttribute('data-theme', dark ? 'dark' : 'light');
  var meta = document.querySelector('meta[name="theme-color"]');
  if (meta) meta.setAttribute('content', dark ? '#0A1411' : '#0B5D4B');
}

function startTheme(params) {
  var named = params.get('theme');
  applyTheme(named);
  if (named === 'light' || named === 'dark' || !window.matchMedia) return;
  window.matchMedia('(prefers-color-scheme: dark)').addEventListener('change', function () { applyTheme(''); });
}
