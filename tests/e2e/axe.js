// The accessibility audit the end-to-end tests share: axe-core over the page
// as it will stay, its findings as short lines (an empty list passes).
import { AxeBuilder } from '@axe-core/playwright';

// Transitions would leave colours half-way: with reduced motion the styles
// drop them, and whatever still animates a finite number of times is let
// finish. The page's own preference comes back afterwards.
async function settled(page) {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.evaluate(() => Promise.all(document.getAnimations()
    .filter((a) => a.effect?.getComputedTiming().iterations !== Infinity)
    .map((a) => a.finished.catch(() => {}))));
}

// `only` limits the rules (["color-contrast"]); `serious` keeps the serious
// and critical findings alone.
export async function axeFindings(page, what, { only, serious = false } = {}) {
  await settled(page);
  try {
    const axe = new AxeBuilder({ page });
    if (only) axe.withRules(only);
    const { violations } = await axe.analyze();
    return violations
      .filter((v) => !serious || v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${what}: ${v.id} (${v.impact}) ${v.nodes.map((n) => n.target.join(' ')).slice(0, 3).join(', ')}`);
  } finally {
    await page.emulateMedia({ reducedMotion: 'no-preference' });
  }
}
