// The files of a whole-recording download: the read-me page, the download
// script for the chosen system (or a page of links for phones) and the
// plain list of links.
import { esc, fileNamesHtml } from './text.js';

// ctx: { os, lang, dir, tr(key, vars), num(n), reciter, label, folder,
//        list (surah numbers), base (the recording's address, ending in "/"),
//        surahName(n), page (the audio page's address) }
export function archiveEntries(ctx) {
  const urls = ctx.list.map(n => `${ctx.base}${String(n).padStart(3, '0')}.mp3`);
  const eol = ctx.os === 'win' ? '\r\n' : '\n';
  const entries = [{ name: '1-Read-me.html', data: readMe(ctx) }];
  if (ctx.os === 'win') entries.push({ name: '2-Download-Quran.bat', data: windowsScript(ctx).join('\r\n') + '\r\n' });
  else if (ctx.os === 'mac') entries.push({ name: '2-Download-Quran.command', data: macScript(ctx).join('\n') + '\n', mode: 0o755 });
  else entries.push({ name: 'links.html', data: linksPage(ctx, urls) });
  entries.push({ name: 'links.txt', data: urls.map(u => u + eol).join('') });
  return entries;
}

const isComplete = list => list.length === 114;

function windowsScript({ folder, base, list }) {
  const n = list.length;
  const loop = isComplete(list) ? 'for /L %%i in (1,1,114) do call :get %%i' : `for %%i in (${list.join(' ')}) do call :get %%i`;
  return [
    '@echo off',
    'rem Downloads every surah of this recording into the folder beside this file.',
    'rem Run it again to resume: files already downloaded are skipped.',
    'rem No delayed expansion: it would eat every "!" of the folder\'s path.',
    'setlocal EnableExtensions DisableDelayedExpansion',
    'cd /d "%~dp0"',
    `set "FOLDER=%~dp0${folder}"`,
    `set "BASE=${base}"`,
    `set "TOTAL=${n}"`,
    'set "FAILED=0"',
    'if not exist "%FOLDER%" mkdir "%FOLDER%"',
    'set "TOOL="',
    'where curl >nul 2>nul && set "TOOL=curl"',
    'if not defined TOOL where powershell >nul 2>nul && set "TOOL=powershell"',
    'if not defined TOOL (',
    '  echo This tool needs Windows 7 or later.',
    '  echo You can also give links.txt to a download manager.',
    '  pause',
    '  exit /b 1',
    ')',
    `echo Downloading ${n} surahs into "%FOLDER%"`,
    'echo.',
    loop,
    'echo.',
    'if %FAILED% gtr 0 (',
    '  echo %FAILED% files could not be downloaded. Run this file again: it resumes where it stopped.',
    ') else (',
    '  echo Done: all %TOTAL% surahs are in the folder.',
    ')',
    'start "" explorer "%FOLDER%"',
    'pause',
    'exit /b 0',
    '',
    ':get',
    'set "N=00%1"',
    'set "N=%N:~-3%"',
    'if exist "%FOLDER%\\%N%.mp3" (',
    '  echo [%N%/%TOTAL%] already downloaded, skipped',
    '  goto :eof',
    ')',
    'if "%TOOL%"=="curl" (',
    '  curl -L -f -s -S --retry 3 --retry-delay 3 --connect-timeout 30 -o "%FOLDER%\\%N%.part" "%BASE%%N%.mp3"',
    ') else (',
    // The paths reach PowerShell through the environment, never inside its
    // quotes, which an apostrophe in a folder name would end.
    '  powershell -NoProfile -ExecutionPolicy Bypass -Command "[Net.ServicePointManager]::SecurityProtocol=[Net.SecurityProtocolType]::Tls12; (New-Object Net.WebClient).DownloadFile($env:BASE + $env:N + \'.mp3\', (Join-Path $env:FOLDER ($env:N + \'.part\')))"',
    ')',
    'if errorlevel 1 (',
    '  del /q "%FOLDER%\\%N%.part" 2>nul',
    '  set /a FAILED+=1',
    '  echo [%N%/%TOTAL%] FAILED',
    ') else (',
    '  move /y "%FOLDER%\\%N%.part" "%FOLDER%\\%N%.mp3" >nul',
    '  echo [%N%/%TOTAL%] OK',
    ')',
    'goto :eof',
  ];
}

function macScript({ folder, base, list }) {
  const n = list.length;
  return [
    '#!/bin/bash',
    '# Downloads every surah of this recording into the folder beside this file.',
    '# Run it again to resume: files already downloaded are skipped.',
    'cd "$(dirname "$0")" || exit 1',
    `FOLDER='${folder}'`,
    `BASE='${base}'`,
    `TOTAL=${n}`,
    isComplete(list) ? 'SURAHS=$(seq 1 114)' : `SURAHS='${list.join(' ')}'`,
    'mkdir -p "$FOLDER" || exit 1',
    'failed=0',
    'echo "Downloading $TOTAL surahs into \\"$FOLDER\\""',
    'echo',
    'for i in $SURAHS; do',
    '  n=$(printf \'%03d\' "$i")',
    '  if [ -f "$FOLDER/$n.mp3" ]; then',
    '    echo "[$n/$TOTAL] already downloaded, skipped"',
    '    continue',
    '  fi',
    '  if curl -L -f -s -S --retry 3 --retry-delay 3 --connect-timeout 30 -o "$FOLDER/$n.part" "$BASE$n.mp3"; then',
    '    mv -f "$FOLDER/$n.part" "$FOLDER/$n.mp3"',
    '    echo "[$n/$TOTAL] OK"',
    '  else',
    '    rm -f "$FOLDER/$n.part"',
    '    failed=$((failed + 1))',
    '    echo "[$n/$TOTAL] FAILED"',
    '  fi',
    'done',
    'echo',
    'if [ "$failed" -gt 0 ]; then',
    '  echo "$failed files could not be downloaded. Run this file again: it resumes where it stopped."',
    'else',
    '  echo "Done: all $TOTAL surahs are in the folder."',
    'fi',
    'open "$FOLDER" >/dev/null 2>&1',
    'read -r -p "Press Return to close this window. " _',
    '[ "$failed" -eq 0 ]',
  ];
}

const PAGE_STYLE = 'body{font:16px/1.7 system-ui,"Segoe UI",Tahoma,sans-serif;margin:0;background:#f6f3ea;color:#14213d}' +
  'main{max-width:760px;margin:0 auto;padding:24px 18px 40px}header{background:#0f2a5a;color:#fff;border-radius:14px;padding:22px 20px;margin-bottom:18px}' +
  'header h1{margin:0 0 6px;font-size:1.45em;color:#f2c94c}header p{margin:0;opacity:.9}h2{font-size:1.15em;color:#0f2a5a;border-bottom:2px solid #d4a72c;padding-bottom:4px;margin-top:26px}' +
  'code,.ltr,.fname{direction:ltr;unicode-bidi:isolate}.fname{white-space:nowrap}code{background:#fff;border:1px solid #e4dcc4;border-radius:6px;padding:1px 6px}' +
  '.note{background:#fff7dd;border:1px solid #ecd48a;border-radius:10px;padding:10px 14px}li{margin:6px 0}a{color:#0f4fa8}' +
  'footer{margin-top:30px;font-size:.92em;opacity:.85}' +
  '@media (prefers-color-scheme:dark){body{background:#0c1526;color:#e8ecf4}h2{color:#f2c94c}code{background:#15213a;border-color:#2b3a5c}.note{background:#2a2410;border-color:#6b5a1e}a{color:#8fb8ff}}';

function page(ctx, title, body) {
  return `<!DOCTYPE html>\n<html lang="${esc(ctx.lang)}" dir="${esc(ctx.dir)}">\n<head>\n<meta charset="utf-8">\n` +
    `<meta name="viewport" content="width=device-width, initial-scale=1">\n<title>${esc(title)}</title>\n<style>${PAGE_STYLE}</style>\n</head>\n<body>\n<main>\n${body}\n</main>\n</body>\n</html>\n`;
}

// Texts of the read-me keep file names left to right.
const txt = (ctx, key, vars) => fileNamesHtml(ctx.tr(key, vars));

function readMe(ctx) {
  const vars = { n: ctx.num(ctx.list.length), folder: ctx.folder, name: ctx.reciter, label: ctx.label };
  const t = key => txt(ctx, key, vars);
  const li = keys => keys.map(k => `<li>${t(k)}</li>`).join('\n');
  const script = { win: ['2-Download-Quran.bat', 'z_f_win'], mac: ['2-Download-Quran.command', 'z_f_mac'], phone: ['links.html', 'z_f_linkshtml'] }[ctx.os];
  const files = [['1-Read-me.html', 'z_f_readme'], script, ['links.txt', 'z_f_links']]
    .map(([file, key]) => `<li><code>${esc(file)}</code> — ${t(key)}</li>`).join('\n');
  const steps = { win: ['z_w1', 'z_w2', 'z_w3', 'z_w4', 'z_resume'], mac: ['z_m1', 'z_m2', 'z_m3', 'z_resume'], phone: ['z_p1', 'z_p2', 'z_p3'] }[ctx.os];
  const usb = ctx.os === 'phone' ? ['z_u1', 'z_u2', 'z_u3', 'z_u4'] : ['z_u1', 'z_u2', 'z_u3'];
  const body = [
    `<header><h1>${t('z_title')}</h1><p>${t('z_sub')}</p></header>`,
    ctx.os === 'phone' ? '' : `<p class="note">${t('z_space')}</p>`,
    `<h2>${t('z_files_h')}</h2>\n<ul>\n${files}\n</ul>`,
    `<h2>${t('z_steps_h')}</h2>\n<ol>\n${li(steps)}\n</ol>`,
    `<h2>${t('z_usb_h')}</h2>\n<ol>\n${li(usb)}\n</ol>`,
    `<h2>${t('z_help_h')}</h2>\n<ul>\n<li>${t('z_h1')}</li>\n<li>${t('z_h2')}</li>\n` +
      `<li>${t('z_h3')} <a class="ltr" href="${esc(ctx.base)}">${esc(ctx.base)}</a></li>\n</ul>`,
    `<footer><a href="${esc(ctx.page)}">${t('z_foot')}</a></footer>`,
  ].filter(Boolean).join('\n');
  return page(ctx, ctx.tr('z_title', vars), body);
}

function linksPage(ctx, urls) {
  const items = ctx.list.map((n, i) =>
    `<li><a href="${esc(urls[i])}" download>${esc(ctx.num(n))}. ${esc(ctx.surahName(n))}</a></li>`).join('\n');
  const title = ctx.tr('z_links_h');
  return page(ctx, title, `<header><h1>${esc(title)}</h1><p>${esc(ctx.reciter)} — ${esc(ctx.label)}</p></header>\n<ol style="list-style:none;padding:0">\n${items}\n</ol>`);
}
