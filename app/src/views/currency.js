// Placeholder until this view is built: draws its heading.
import { t } from '../i18n.js';
import { esc, ICON } from '../ui.js';

export function render(root) {
  root.innerHTML = `<header class="page-hd"><h1>${esc(t('fx.title'))}</h1></header>` +
    `<div class="placeholder" aria-hidden="true">${ICON.globe}</div>`;
}

