// Where the page runs. The desktop host serves it on the loopback address
// and stamps its build id into the page; the Android wrapper adds its bridge
// object; anything else is a website or an installed web app.
import { BUILD } from './update.js';

export function inAndroidWrapper() {
  try {
    return !!(globalThis.window ?? globalThis).Android;
  } catch {
    return false;
  }
}

export function onDesktopHost() {
  const h = globalThis.location?.hostname;
  return (h === '127.0.0.1' || h === 'localhost') && BUILD !== '' && !inAndroidWrapper();
}
