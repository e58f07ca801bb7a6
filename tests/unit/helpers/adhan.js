// The app imports adhan-js as ./vendor/adhan.js, a file the payload build
// copies from node_modules and that is never committed. Tests put the same
// copy in place before importing a module that needs it.
import { copyFileSync, mkdirSync, readFileSync, renameSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const src = fileURLToPath(new URL('../../../node_modules/adhan/lib/bundles/adhan.esm.js', import.meta.url));
const dir = fileURLToPath(new URL('../../../app/src/vendor/', import.meta.url));
const dst = dir + 'adhan.js';

export function vendorAdhan() {
  try {
    if (readFileSync(dst, 'utf8') === readFileSync(src, 'utf8')) return;
  } catch { /* missing: copy it */ }
  mkdirSync(dir, { recursive: true });
  // Test files run in parallel: write aside, then rename into place at once.
  const tmp = `${dst}.${process.pid}.tmp`;
  copyFileSync(src, tmp);
  renameSync(tmp, dst);
}
