// The middle of a list of figures (the mean of the two middle ones for an
// even count), which a busy machine's outliers move least.
export function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}
