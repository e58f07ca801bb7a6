import { test } from 'node:test';
import assert from 'node:assert/strict';
import { install } from './helpers/browser.js';

install();
const { pageLang, PAGE_LANGS } = await import('../../app/src/listen.js');
const { LANGS } = await import('../../app/src/i18n.js');

test('the audio page opens in its own twenty languages, else in English', () => {
  assert.equal(PAGE_LANGS.length, 20);
  assert.deepEqual([...PAGE_LANGS].sort(), LANGS.map((l) => l.code).sort());
  for (const [code, want] of [['ar', 'ar'], ['ha', 'ha'], ['zh', 'zh'], ['ms', 'en'], ['', 'en'], ['EN', 'en']]) {
    assert.equal(pageLang(code), want, code);
  }
});
