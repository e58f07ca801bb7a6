// Spoken remembrance: not built yet. The shell's 10-second timer calls tick().
export function tick() {}
