// The Mac download script of a whole-recording archive, run for real with
// bash and curl against a fake audio library on loopback.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, readdirSync, readFileSync, mkdirSync, chmodSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { archiveEntries } from '../../pages/quran-mp3/archive.js';

const LIST = [1, 2, 3, 112, 113, 114];
const body = (n) => Buffer.alloc(20000 + n, n);

test('the Mac script downloads beside itself, resumes, and counts a failing file', async () => {
  const hits = [];
  const server = http.createServer((req, res) => {
    hits.push(req.url);
    const m = /^\/audio\/test-reciter\/r2\/(\d{3})\.mp3$/.exec(req.url);
    // Surah 113 is missing from the library.
    if (!m || m[1] === '113') { res.writeHead(404); res.end('not found'); return; }
    res.writeHead(200, { 'Content-Type': 'audio/mpeg' });
    res.end(body(Number(m[1])));
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const dir = mkdtempSync(join(tmpdir(), 'farsel-mac-'));
  try {
    const base = `http://127.0.0.1:${server.address().port}/audio/test-reciter/r2/`;
    const entries = archiveEntries({
      os: 'mac', lang: 'en', dir: 'ltr', tr: (k) => k, num: String, reciter: 'Test', label: 'Test',
      folder: 'Test Reciter - Warsh from Nafi - Murattal', list: LIST, base, surahName: String, page: 'http://x/',
    });
    const script = entries.find((e) => e.name === '2-Download-Quran.command');
    assert.equal(script.mode, 0o755);
    const unpacked = join(dir, 'unpacked');
    mkdirSync(unpacked);
    const path = join(unpacked, script.name);
    writeFileSync(path, script.data);
    chmodSync(path, 0o755);
    // A stand-in for macOS's opener, so nothing opens here.
    const bin = join(dir, 'bin');
    mkdirSync(bin);
    writeFileSync(join(bin, 'open'), '#!/bin/sh\necho "opened $1" > "$(dirname "$0")/opened"\n');
    chmodSync(join(bin, 'open'), 0o755);
    const first = await runAsync(path, dir, bin);
    const folder = join(unpacked, 'Test Reciter - Warsh from Nafi - Murattal');
    assert.deepEqual(readdirSync(folder).sort(), ['001.mp3', '002.mp3', '003.mp3', '112.mp3', '114.mp3']);
    assert.deepEqual(readFileSync(join(folder, '112.mp3')), body(112));
    assert.notEqual(first.code, 0);
    assert.match(first.out, /^\[001\/6\] OK$/m);
    assert.match(first.out, /^\[113\/6\] FAILED$/m);
    assert.match(first.out, /1 files could not be downloaded/);
    assert.equal(readFileSync(join(bin, 'opened'), 'utf8'), 'opened Test Reciter - Warsh from Nafi - Murattal\n');

    hits.length = 0;
    const second = await runAsync(path, dir, bin);
    assert.match(second.out, /^\[002\/6\] already downloaded, skipped$/m);
    assert.deepEqual(hits, ['/audio/test-reciter/r2/113.mp3']);
    assert.match(second.out, /^\[113\/6\] FAILED$/m);
    assert.ok(!readdirSync(folder).some((f) => f.endsWith('.part')));
  } finally {
    await new Promise((r) => server.close(r));
    rmSync(dir, { recursive: true, force: true });
  }
});

// Runs the script from another folder, as a double-click would, with Return
// waiting on its standard input.
function runAsync(path, cwd, bin) {
  return new Promise((resolve) => {
    const child = spawn(path, [], { cwd, env: { PATH: `${bin}:/usr/bin:/bin`, HOME: cwd } });
    let out = '';
    child.stdout.on('data', (d) => { out += d; });
    child.stderr.on('data', (d) => { out += d; });
    child.stdin.end('\n');
    child.on('close', (code) => resolve({ code, out }));
  });
}
