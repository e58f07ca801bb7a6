// System notifications: the permission and showing one.
import { state } from './store.js';

export function notifyState() {
  try {
    const N = globalThis.Notification;
    if (typeof N !== 'function') return 'unsupported';
    return N.permission || 'default';
  } catch {
    return 'unsupported';
  }
}

export async function askNotify() {
  if (notifyState() === 'unsupported') return 'unsupported';
  try {
    // Old Safari answers through a callback only.
    await new Promise((resolve) => {
      const p = Notification.requestPermission(resolve);
      if (p && typeof p.then === 'function') p.then(resolve, resolve);
    });
  } catch { /* the state below says what happened */ }
  return notifyState();
}

export async function notify(title, body) {
  if (notifyState() !== 'granted') return false;
  try {
    const dir = globalThis.document?.dir;
    const opts = {
      body,
      icon: 'pwa-192x192.png',
      badge: 'pwa-192x192.png',
      // A fresh tag each time, so a new alert never replaces an earlier one.
      tag: `farsel-${Date.now()}`,
      lang: state.lang || 'ar',
      dir: dir === 'rtl' || dir === 'ltr' ? dir : 'auto',
    };
    const sw = globalThis.navigator?.serviceWorker;
    const reg = sw ? await sw.getRegistration() : null;
    if (reg && typeof reg.showNotification === 'function') {
      await reg.showNotification(title, opts);
    } else {
      new Notification(title, opts); // eslint-disable-line no-new
    }
    return true;
  } catch {
    return false;
  }
}
