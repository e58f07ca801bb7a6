// The device's compass: the heading an orientation event gives, and the
// permission some platforms ask for before they report one.

export function screenAngle() {
  try {
    const a = globalThis.screen?.orientation?.angle;
    if (Number.isFinite(a)) return a;
  } catch { /* no Screen Orientation API */ }
  const legacy = globalThis.window?.orientation;
  return Number.isFinite(legacy) ? legacy : 0;
}

// The compass heading an orientation event gives, corrected for the screen's
// rotation, or null when the event carries no absolute heading.
export function headingOf(e, angle = 0) {
  let raw;
  if (Number.isFinite(e.webkitCompassHeading)) {
    // iOS reports a negative accuracy while the compass is uncalibrated.
    if (Number.isFinite(e.webkitCompassAccuracy) && e.webkitCompassAccuracy < 0) return null;
    raw = e.webkitCompassHeading;
  } else if (e.absolute === true && Number.isFinite(e.alpha)) {
    raw = 360 - e.alpha;
  } else {
    return null;
  }
  return (((raw + angle + 360) % 360) + 360) % 360;
}

export const hasOrientation = () => typeof globalThis.DeviceOrientationEvent !== 'undefined';
export const needsPermission = () =>
  hasOrientation() && typeof globalThis.DeviceOrientationEvent.requestPermission === 'function';

export async function enableCompass() {
  if (!hasOrientation()) return 'unsupported';
  if (!needsPermission()) return 'granted';
  try {
    return (await globalThis.DeviceOrientationEvent.requestPermission()) === 'granted' ? 'granted' : 'denied';
  } catch {
    return 'denied';
  }
}
