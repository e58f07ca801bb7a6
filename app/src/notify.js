// Prayer alerts and reminders: not built yet. The shell's timers call these;
// until the alert scheduler lands they do nothing.
export function tick() {}
export function syncNative() {}
export function soundFile() { return ''; }
