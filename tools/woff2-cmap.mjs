// Reads the character map of a WOFF2 font: the code points its file really
// draws. Enough of the format for that and no more: the table directory, the
// Brotli stream and the "cmap" table (subtable formats 4 and 12), which WOFF2
// never transforms.
import { readFileSync } from 'node:fs';
import { brotliDecompressSync } from 'node:zlib';

const KNOWN_TAGS = ('cmap head hhea hmtx maxp name OS/2 post cvt  fpgm glyf loca prep CFF  VORG EBDT ' +
  'EBLC gasp hdmx kern LTSH PCLT VDMX vhea vmtx BASE GDEF GPOS GSUB EBSC JSTF MATH CBDT CBLC COLR ' +
  'CPAL SVG  sbix acnt avar bdat bloc bsln cvar fdsc feat fmtx fvar gvar hsty just lcar mort morx ' +
  'opbd prop trak Zapf Silf Glat Gloc Feat Sill').match(/.{4}(?: |$)/g).map((s) => s.slice(0, 4));

function base128(buf, at) {
  let value = 0;
  for (let i = 0; i < 5; i++) {
    const b = buf[at.pos++];
    value = value * 128 + (b & 0x7f);
    if (!(b & 0x80)) return value;
  }
  throw new Error('bad UIntBase128');
}

// The decompressed tables of a WOFF2 file, by tag.
export function woff2Tables(file) {
  const buf = readFileSync(file);
  if (buf.toString('latin1', 0, 4) !== 'wOF2') throw new Error(`${file}: not a WOFF2 file`);
  const numTables = buf.readUInt16BE(12);
  const compressed = buf.readUInt32BE(20);
  const at = { pos: 48 };
  const dir = [];
  for (let i = 0; i < numTables; i++) {
    const flags = buf[at.pos++];
    let tag = KNOWN_TAGS[flags & 0x3f];
    if ((flags & 0x3f) === 0x3f) {
      tag = buf.toString('latin1', at.pos, at.pos + 4);
      at.pos += 4;
    }
    const version = flags >> 6;
    const length = base128(buf, at);
    // glyf and loca are transformed unless the version says otherwise; every
    // other table only when it says so.
    const transformed = tag === 'glyf' || tag === 'loca' ? version === 0 : version !== 0;
    dir.push({ tag, length: transformed ? base128(buf, at) : length });
  }
  const data = brotliDecompressSync(buf.subarray(at.pos, at.pos + compressed));
  const tables = {};
  let offset = 0;
  for (const { tag, length } of dir) {
    tables[tag] = data.subarray(offset, offset + length);
    offset += length;
  }
  return tables;
}

function format4(t, out) {
  const segs = t.readUInt16BE(6) / 2;
  const ends = 14;
  const starts = ends + segs * 2 + 2;
  const deltas = starts + segs * 2;
  const rangeOffsets = deltas + segs * 2;
  for (let s = 0; s < segs; s++) {
    const end = t.readUInt16BE(ends + s * 2);
    const start = t.readUInt16BE(starts + s * 2);
    const delta = t.readUInt16BE(deltas + s * 2);
    const ro = t.readUInt16BE(rangeOffsets + s * 2);
    for (let c = start; c <= end && c !== 0xffff; c++) {
      let glyph;
      if (ro === 0) glyph = (c + delta) & 0xffff;
      else {
        const g = t.readUInt16BE(rangeOffsets + s * 2 + ro + (c - start) * 2);
        glyph = g ? (g + delta) & 0xffff : 0;
      }
      if (glyph) out.add(c);
    }
  }
}

function format12(t, out) {
  const groups = t.readUInt32BE(12);
  for (let g = 0; g < groups; g++) {
    const p = 16 + g * 12;
    const start = t.readUInt32BE(p);
    const end = t.readUInt32BE(p + 4);
    const glyph = t.readUInt32BE(p + 8);
    for (let c = start; c <= end; c++) if (glyph + (c - start)) out.add(c);
  }
}

// The set of code points that map to a glyph other than .notdef.
export function cmapOf(file) {
  const cmap = woff2Tables(file).cmap;
  if (!cmap) throw new Error(`${file}: no cmap table`);
  const out = new Set();
  const n = cmap.readUInt16BE(2);
  for (let i = 0; i < n; i++) {
    const platform = cmap.readUInt16BE(4 + i * 8);
    const offset = cmap.readUInt32BE(8 + i * 8);
    if (platform !== 0 && platform !== 3) continue;
    const sub = cmap.subarray(offset);
    const format = sub.readUInt16BE(0);
    if (format === 4) format4(sub, out);
    else if (format === 12) format12(sub, out);
  }
  return out;
}

// "U+0600-06FF, U+0750" and so on, as CSS writes unicode ranges.
export function parseRanges(text) {
  return text.split(',').map((s) => s.trim()).filter(Boolean).map((r) => {
    const m = /^U\+([0-9A-F]+)(?:-([0-9A-F]+))?$/i.exec(r);
    if (!m) throw new Error(`bad unicode range: ${r}`);
    const lo = parseInt(m[1], 16);
    return [lo, m[2] ? parseInt(m[2], 16) : lo];
  });
}

export const inRanges = (ranges, c) => ranges.some(([lo, hi]) => c >= lo && c <= hi);

export function formatRanges(points) {
  const sorted = [...points].sort((a, b) => a - b);
  const hex = (c) => c.toString(16).toUpperCase().padStart(4, '0');
  const out = [];
  for (let i = 0; i < sorted.length;) {
    let j = i;
    while (j + 1 < sorted.length && sorted[j + 1] === sorted[j] + 1) j++;
    out.push(i === j ? `U+${hex(sorted[i])}` : `U+${hex(sorted[i])}-${hex(sorted[j])}`);
    i = j + 1;
  }
  return out.join(', ');
}
