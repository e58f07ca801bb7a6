#!/usr/bin/env node
// Writes the generated files of the payload that come from the recitation
// catalogue: app/radio/data/library.json. Run by the build before packing;
// files are rewritten only when their content changes.
//   node tools/build-audio.mjs
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { loadCatalogue, libraryJson } from './catalogue.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');

function writeIfChanged(rel, text) {
  const path = join(root, rel);
  try {
    if (readFileSync(path, 'utf8') === text) return;
  } catch { /* not there yet */ }
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, text);
}

try {
  const cat = await loadCatalogue(root);
  writeIfChanged('app/radio/data/library.json', libraryJson(cat));
} catch (e) {
  console.error(`build-audio: ${e.message}`);
  process.exit(1);
}
