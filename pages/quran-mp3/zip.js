// A zip archive of stored (uncompressed) entries, written in memory.
// Layout after the PKWARE application note: local headers with the data,
// the central directory, the end record; UTF-8 names; little-endian.

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

export function crc32(bytes) {
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; i++) c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// DOS time and date of a local moment.
export function dosTime(d) {
  return {
    time: d.getHours() * 2048 + d.getMinutes() * 32 + Math.floor(d.getSeconds() / 2),
    date: (d.getFullYear() - 1980) * 512 + (d.getMonth() + 1) * 32 + d.getDate(),
  };
}

// entries: [{ name, data (string or Uint8Array), mode (Unix mode, default 0o644) }]
export function buildZip(entries, when) {
  const enc = new TextEncoder();
  const { time, date } = dosTime(when);
  const files = entries.map(e => {
    const name = enc.encode(e.name);
    const data = typeof e.data === 'string' ? enc.encode(e.data) : e.data;
    return { name, data, crc: crc32(data), mode: 0o100000 | (e.mode ?? 0o644) };
  });
  const localSize = files.reduce((s, f) => s + 30 + f.name.length + f.data.length, 0);
  const centralSize = files.reduce((s, f) => s + 46 + f.name.length, 0);
  const out = new Uint8Array(localSize + centralSize + 22);
  const view = new DataView(out.buffer);
  let p = 0;
  const u16 = v => { view.setUint16(p, v, true); p += 2; };
  const u32 = v => { view.setUint32(p, v >>> 0, true); p += 4; };
  const bytes = b => { out.set(b, p); p += b.length; };

  const offsets = [];
  for (const f of files) {
    offsets.push(p);
    u32(0x04034b50); u16(10); u16(0x0800); u16(0); u16(time); u16(date);
    u32(f.crc); u32(f.data.length); u32(f.data.length); u16(f.name.length); u16(0);
    bytes(f.name); bytes(f.data);
  }
  const centralStart = p;
  files.forEach((f, i) => {
    u32(0x02014b50); u16(0x0314); u16(10); u16(0x0800); u16(0); u16(time); u16(date);
    u32(f.crc); u32(f.data.length); u32(f.data.length); u16(f.name.length);
    u16(0); u16(0); u16(0); u16(0); u32(f.mode * 65536); u32(offsets[i]);
    bytes(f.name);
  });
  u32(0x06054b50); u16(0); u16(0); u16(files.length); u16(files.length);
  u32(centralSize); u32(centralStart); u16(0);
  return out;
}
