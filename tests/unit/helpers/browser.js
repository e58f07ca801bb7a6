// The few browser pieces the front-end modules touch, for node --test.
// install() puts fresh ones on globalThis; each test file calls it before
// importing the module under test (modules read globals lazily).

function makeStorage() {
  const map = new Map();
  return {
    get length() { return map.size; },
    key: (i) => [...map.keys()][i] ?? null,
    getItem: (k) => (map.has(String(k)) ? map.get(String(k)) : null),
    setItem: (k, v) => { map.set(String(k), String(v)); },
    removeItem: (k) => { map.delete(String(k)); },
    clear: () => map.clear(),
    _map: map,
  };
}

// A fetch stub: routes is a function (url, init) => Response-like or a
// promise of one; every call is recorded in fetchStub.calls.
export function fetchStub(routes) {
  const fn = async (url, init = {}) => {
    fn.calls.push({ url: String(url), init });
    return routes(String(url), init);
  };
  fn.calls = [];
  return fn;
}

export function jsonResponse(body, status = 200) {
  return {
    ok: status >= 200 && status < 300,
    status,
    json: async () => (typeof body === 'string' ? JSON.parse(body) : body),
    text: async () => (typeof body === 'string' ? body : JSON.stringify(body)),
  };
}

export function install({ languages = ['en-US'], timeZone } = {}) {
  const target = new EventTarget();
  const win = globalThis;
  win.localStorage = makeStorage();
  win.sessionStorage = makeStorage();
  win.addEventListener = target.addEventListener.bind(target);
  win.removeEventListener = target.removeEventListener.bind(target);
  win.dispatchEvent = target.dispatchEvent.bind(target);
  if (typeof win.CustomEvent === 'undefined') {
    win.CustomEvent = class extends Event {
      constructor(type, init = {}) { super(type, init); this.detail = init.detail ?? null; }
    };
  }
  win.window = win;
  Object.defineProperty(win, 'navigator', {
    configurable: true,
    value: { languages, language: languages[0], onLine: true, userAgent: 'node' },
  });
  if (timeZone) process.env.TZ = timeZone;
  return win;
}
