// The page's one audio player and the synthesized chime, shared by the
// prayer alerts, the sound previews and spoken remembrance.

let player = null;          // the one audio element of the page
let ctx = null;             // the one audio context, for the chime

export function soundFile(id) {
  if (id === 'takbeer') return 'audio/talwa-takbeer.mp3';
  if (typeof id === 'string' && id.startsWith('adhan-') && id.length > 6) return `audio/${id.slice(6)}.mp3`;
  return '';
}

export function isPlaying() {
  return !!player && !!player.getAttribute('src') && !player.paused && !player.ended;
}

export function stopSound() {
  if (!player) return;
  try { player.pause(); } catch { /* nothing playing */ }
  try { player.currentTime = 0; } catch { /* not seekable yet */ }
}

export function chime() {
  try {
    if (!ctx) {
      const AC = globalThis.AudioContext || globalThis.webkitAudioContext;
      if (!AC) return;
      ctx = new AC();
    }
    if (ctx.state === 'suspended') ctx.resume().catch(() => {});
    const t0 = ctx.currentTime;
    [660, 880, 990].forEach((hz, i) => {
      const at = t0 + i * 0.28;
      const osc = ctx.createOscillator();
      const gain = ctx.createGain();
      osc.type = 'sine';
      osc.frequency.value = hz;
      gain.gain.setValueAtTime(0.0001, at);
      gain.gain.exponentialRampToValueAtTime(0.25, at + 0.03);
      gain.gain.exponentialRampToValueAtTime(0.0001, at + 0.9);
      osc.connect(gain).connect(ctx.destination);
      osc.start(at);
      osc.stop(at + 1);
    });
  } catch { /* no audio synthesis here */ }
}

// Why a start failed, as the callers tell it apart: "denied" when the
// platform refuses to play (no user gesture yet), "aborted" when a stop or
// another sound cut it short, "unavailable" when the file could not be had
// (offline before it was ever kept).
function failure(err) {
  const name = err?.name;
  return new Error(name === 'NotAllowedError' ? 'denied' : name === 'AbortError' ? 'aborted' : 'unavailable');
}

// Settles once playback has started; rejects with the reason (above).
export async function playSound(id, onEnd) {
  stopSound();
  if (id === 'silent') return;
  if (id === 'chime') {
    chime();
    if (onEnd) setTimeout(onEnd, 1500);
    return;
  }
  const file = soundFile(id);
  if (!file) return;
  if (!player) {
    player = new Audio();
    player.preload = 'auto';
  }
  player.onended = onEnd || null;
  player.src = file;
  try {
    await player.play();
  } catch (err) {
    throw failure(err);
  }
}
