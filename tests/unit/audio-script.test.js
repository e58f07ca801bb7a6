// The download scripts of a whole-recording archive, run for real against a
// fake audio library on loopback: the Mac one with bash and curl, the
// Windows one with Wine's cmd.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, readdirSync, readFileSync, mkdirSync, chmodSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { archiveEntries } from '../../pages/quran-mp3/archive.js';

const ROOT = fileURLToPath(new URL('../..', import.meta.url));
const LIST = [1, 2, 3, 112, 113, 114];
const body = (n) => Buffer.alloc(20000 + n, n);

// The fake library: surah 113 is missing from it. `hits` lists the requests.
async function library() {
  const hits = [];
  const server = http.createServer((req, res) => {
    hits.push(req.url);
    const m = /^\/audio\/test-reciter\/r2\/(\d{3})\.mp3$/.exec(req.url);
    if (!m || m[1] === '113') { res.writeHead(404); res.end('not found'); return; }
    res.writeHead(200, { 'Content-Type': 'audio/mpeg' });
    res.end(body(Number(m[1])));
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return {
    hits, base: `http://127.0.0.1:${server.address().port}/audio/test-reciter/r2/`,
    close: () => new Promise((r) => server.close(r)),
  };
}

const scriptOf = (os, base) => archiveEntries({
  os, lang: 'en', dir: 'ltr', tr: (k) => k, num: String, reciter: 'Test', label: 'Test',
  folder: 'Test Reciter - Warsh from Nafi - Murattal', list: LIST, base, surahName: String, page: 'http://x/',
}).find((e) => e.name.startsWith('2-Download-Quran'));

test('the Mac script downloads beside itself, resumes, and counts a failing file', async () => {
  const lib = await library();
  const { hits } = lib;
  const dir = mkdtempSync(join(tmpdir(), 'farsel-mac-'));
  try {
    const script = scriptOf('mac', lib.base);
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
    await lib.close();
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

// Windows has curl.exe; Wine has none. The stand-in takes curl's -o and the
// address, and fails on an HTTP error as curl -f does.
const CURL_STANDIN = String.raw`#include <windows.h>
#include <wininet.h>
#include <stdio.h>
#include <string.h>
int main(int argc, char **argv) {
  const char *out = 0, *url = 0;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "-o") && i + 1 < argc) out = argv[++i];
    else if (!strncmp(argv[i], "--", 2) && strcmp(argv[i], "--fail")) i++;
    else if (argv[i][0] != '-') url = argv[i];
  }
  if (!out || !url) return 2;
  HINTERNET net = InternetOpenA("curl", INTERNET_OPEN_TYPE_DIRECT, 0, 0, 0);
  HINTERNET req = net ? InternetOpenUrlA(net, url, 0, 0, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0) : 0;
  if (!req) return 7;
  DWORD status = 0, len = sizeof status;
  HttpQueryInfoA(req, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &len, 0);
  if (status >= 400) return 22;
  FILE *f = fopen(out, "wb");
  if (!f) return 23;
  char buf[8192];
  DWORD got;
  while (InternetReadFile(req, buf, sizeof buf, &got) && got) fwrite(buf, 1, got, f);
  fclose(f);
  return 0;
}
`;

const has = (cmd) => spawnSync('sh', ['-c', `command -v ${cmd}`]).status === 0;
const noWine = !has('wine') ? 'wine is not installed'
  : !has('x86_64-w64-mingw32-gcc') ? 'mingw-w64 is not installed' : false;

// From a folder whose name holds "!" (which delayed expansion would eat) and
// an apostrophe (which would end a quoted PowerShell string).
test('the Windows script downloads beside itself under Wine, from a folder named with "!" and "\'"', { skip: noWine }, async () => {
  const lib = await library();
  const dir = mkdtempSync(join(tmpdir(), 'farsel-win-'));
  try {
    const bin = join(dir, 'bin');
    mkdirSync(bin);
    writeFileSync(join(bin, 'curl.c'), CURL_STANDIN);
    const cc = spawnSync('x86_64-w64-mingw32-gcc', ['-O1', '-o', join(bin, 'curl.exe'), join(bin, 'curl.c'), '-lwininet'], { encoding: 'utf8' });
    assert.equal(cc.status, 0, cc.stderr);
    const script = scriptOf('win', lib.base);
    const unpacked = join(dir, "Quran! It's here");
    mkdirSync(unpacked);
    writeFileSync(join(unpacked, script.name), script.data);
    const first = await runWine(join(unpacked, script.name), dir, bin);
    const folder = join(unpacked, 'Test Reciter - Warsh from Nafi - Murattal');
    assert.ok(existsSync(folder), first.out);
    assert.deepEqual(readdirSync(folder).sort(), ['001.mp3', '002.mp3', '003.mp3', '112.mp3', '114.mp3'], first.out);
    assert.deepEqual(readFileSync(join(folder, '112.mp3')), body(112));
    assert.match(first.out, /Downloading 6 surahs into ".*\\Quran! It's here\\Test Reciter - Warsh from Nafi - Murattal"/);
    assert.match(first.out, /^\[001\/6\] OK\r?$/m);
    assert.match(first.out, /^\[113\/6\] FAILED\r?$/m);
    assert.match(first.out, /1 files could not be downloaded/);

    lib.hits.length = 0;
    const second = await runWine(join(unpacked, script.name), dir, bin);
    assert.match(second.out, /^\[002\/6\] already downloaded, skipped\r?$/m);
    assert.deepEqual(lib.hits, ['/audio/test-reciter/r2/113.mp3']);
    assert.ok(!readdirSync(folder).some((f) => f.endsWith('.part')));
  } finally {
    await lib.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

// The PowerShell fallback cannot run under Wine; it must take its paths
// from the environment rather than from text inside its own quotes.
test('the Windows script\'s PowerShell fallback reads its paths from the environment', () => {
  const line = scriptOf('win', 'https://files.example/audio/x/r1/').data.split('\r\n').find((l) => /powershell -NoProfile/.test(l));
  const command = line.match(/-Command "(.*)"$/)[1];
  assert.doesNotMatch(command, /%\w+%|!\w+!/);
  assert.match(command, /\$env:BASE \+ \$env:N/);
  assert.match(command, /Join-Path \$env:FOLDER/);
});

// Runs the script with Wine's cmd in the project's private prefix, from
// another folder as a double-click would, with Return for its "pause"; the
// stand-in tools come first in the search path, and Explorer stays shut.
function runWine(path, cwd, bin) {
  const run = `. "$ROOT/tools/wine-env.sh"
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;explorer.exe=d"
export WINEPATH="$(winepath -w "$BIN")"
exec wine cmd /c "$(winepath -w "$SCRIPT")"`;
  return new Promise((resolve) => {
    const child = spawn('sh', ['-c', run], { cwd, env: { ...process.env, ROOT, BIN: bin, SCRIPT: path } });
    let out = '';
    child.stdout.on('data', (d) => { out += d; });
    child.stderr.on('data', (d) => { out += d; });
    child.stdin.end('\r\n');
    child.on('close', (code) => resolve({ code, out }));
  });
}

