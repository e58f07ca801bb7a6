// The translations of the Quran's meanings and the transliteration that the
// payload carries, all from the quran-json package: the build splits them
// per surah (tools/build-meanings.mjs), nothing here is Quran text. Each
// entry names the translator and the source the package took it from, as
// the package's own notes give them; the sources ask to be named and linked.
export const PACKAGE = 'quran-json 3.1.2';

const TANZIL = 'tanzil.net';
const QURANENC = 'The Noble Qur\'an Encyclopedia';

// Keyed by the interface language that shows it.
export const MEANINGS = {
  bn: { translator: 'Muhiuddin Khan', source: TANZIL, url: 'https://tanzil.net/trans/bn.bengali' },
  en: { translator: 'Umm Muhammad (Saheeh International)', source: TANZIL, url: 'https://tanzil.net/trans/en.sahih' },
  es: { translator: 'Muhammad Isa García', source: TANZIL, url: 'https://tanzil.net/trans/es.garcia' },
  fr: { translator: 'Muhammad Hamidullah', source: TANZIL, url: 'https://tanzil.net/trans/fr.hamidullah' },
  id: { translator: 'Indonesian Islamic Affairs Ministry', source: QURANENC, url: 'https://quranenc.com/en/browse/indonesian_affairs' },
  ru: { translator: 'Elmir Kuliev', source: TANZIL, url: 'https://tanzil.net/trans/ru.kuliev' },
  tr: { translator: 'Turkish Directorate of Religious Affairs', source: TANZIL, url: 'https://tanzil.net/trans/tr.diyanet' },
  ur: { translator: 'Abul A\'la Maududi', source: TANZIL, url: 'https://tanzil.net/trans/ur.maududi' },
  zh: { translator: 'Muhammad Makin', source: QURANENC, url: 'https://quranenc.com/en/browse/chinese_makin' },
};

// The language shown where the interface language has no translation.
export const FALLBACK = 'en';

export const TRANSLIT = { source: TANZIL, url: 'https://tanzil.net/trans/en.transliteration' };

// The package's file of each set, and the folder of the payload that holds
// its per-surah files ("meanings/en/002.json.gz").
export const SETS = [
  ...Object.keys(MEANINGS).map((code) => ({ id: code, file: `quran_${code}.json`, field: 'translation' })),
  { id: 'translit', file: 'quran_transliteration.json', field: 'transliteration' },
];

export const surahFile = (set, n) => `meanings/${set}/${String(n).padStart(3, '0')}.json.gz`;
