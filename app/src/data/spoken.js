// The phrases of spoken remembrance, in the order the settings sheet lists
// them and the sequence reads them. `ar` is shown and spoken as it is.
// Where a phrase quotes the Quran it is taken from the Quran text below.
// References: salawat (Muslim 408 on its merit); tahlil with the testimony
// (Bukhari 8, Muslim 16); the four words (Muslim 2137); subhan bihamdihi
// (Bukhari 6682, Muslim 2694); asking forgiveness and turning in
// repentance (Bukhari 6307);
// hawqala (Bukhari 4205, Muslim 2704); tawhid (Bukhari 6403, Muslim 2691);
// hasbuna (Al Imran 3:173); Yunus (Al-Anbiya 21:87, Tirmidhi 3505);
// adada khalqihi (Muslim 2726); rabbighfirli (Abu Dawud 1516,
// Tirmidhi 3434); afw (Tirmidhi 3513); ya hayy ya qayyum (Tirmidhi 3524);
// raditu (Abu Dawud 5072); a'inni (Abu Dawud 1522, Nasa'i 1303); the Eid
// takbir as reported from Ibn Mas'ud (Ibn Abi Shaybah, Musannaf).

// BEGIN generated Quranic passages: tools/gen-quran-passages.mjs writes this block.
const Q = {
  hasbuna: "حَسۡبُنَا ٱللَّهُ وَنِعۡمَ ٱلۡوَكِيلُ",
  yunus: "لَآ إِلَٰهَ إِلَّآ أَنتَ سُبۡحَٰنَكَ إِنِّي كُنتُ مِنَ ٱلظَّـٰلِمِينَ",
};
// END generated Quranic passages.

export default [
  { id: 'salawat_sayyidina', ar: 'اللَّهُمَّ صَلِّ وَسَلِّمْ عَلَى سَيِّدِنَا مُحَمَّدٍ' },
  { id: 'salawat_full', ar: 'اللَّهُمَّ صَلِّ عَلَى سَيِّدِنَا مُحَمَّدٍ وَعَلَى آلِ سَيِّدِنَا مُحَمَّدٍ' },
  { id: 'tahlil_rasul', ar: 'لَا إِلَهَ إِلَّا اللَّهُ، مُحَمَّدٌ رَسُولُ اللَّهِ' },
  { id: 'subhanallah', ar: 'سُبْحَانَ اللَّهِ' },
  { id: 'alhamdulillah', ar: 'الْحَمْدُ لِلَّهِ' },
  { id: 'tahlil', ar: 'لَا إِلَهَ إِلَّا اللَّهُ' },
  { id: 'takbir', ar: 'اللَّهُ أَكْبَرُ' },
  { id: 'baqiyat', ar: 'سُبْحَانَ اللَّهِ، وَالْحَمْدُ لِلَّهِ، وَلَا إِلَهَ إِلَّا اللَّهُ، وَاللَّهُ أَكْبَرُ' },
  { id: 'subhan_bihamdihi', ar: 'سُبْحَانَ اللَّهِ وَبِحَمْدِهِ، سُبْحَانَ اللَّهِ الْعَظِيمِ' },
  { id: 'istighfar', ar: 'أَسْتَغْفِرُ اللَّهَ الْعَظِيمَ وَأَتُوبُ إِلَيْهِ' },
  { id: 'hawqala', ar: 'لَا حَوْلَ وَلَا قُوَّةَ إِلَّا بِاللَّهِ' },
  { id: 'tawhid', ar: 'لَا إِلَهَ إِلَّا اللَّهُ وَحْدَهُ لَا شَرِيكَ لَهُ، لَهُ الْمُلْكُ وَلَهُ الْحَمْدُ، وَهُوَ عَلَى كُلِّ شَيْءٍ قَدِيرٌ' },
  { id: 'hasbuna', ar: Q.hasbuna },
  { id: 'yunus', ar: Q.yunus },
  { id: 'adada_khalqihi', ar: 'سُبْحَانَ اللَّهِ وَبِحَمْدِهِ، عَدَدَ خَلْقِهِ، وَرِضَا نَفْسِهِ، وَزِنَةَ عَرْشِهِ، وَمِدَادَ كَلِمَاتِهِ' },
  { id: 'rabbighfirli', ar: 'رَبِّ اغْفِرْ لِي وَتُبْ عَلَيَّ، إِنَّكَ أَنْتَ التَّوَّابُ الرَّحِيمُ' },
  { id: 'afw', ar: 'اللَّهُمَّ إِنَّكَ عَفُوٌّ تُحِبُّ الْعَفْوَ فَاعْفُ عَنِّي' },
  { id: 'hayy_qayyum', ar: 'يَا حَيُّ يَا قَيُّومُ، بِرَحْمَتِكَ أَسْتَغِيثُ' },
  { id: 'raditu', ar: 'رَضِيتُ بِاللَّهِ رَبًّا، وَبِالْإِسْلَامِ دِينًا، وَبِسَيِّدِنَا مُحَمَّدٍ صَلَّى اللَّهُ عَلَيْهِ وَسَلَّمَ نَبِيًّا' },
  { id: 'ainni', ar: 'اللَّهُمَّ أَعِنِّي عَلَى ذِكْرِكَ، وَشُكْرِكَ، وَحُسْنِ عِبَادَتِكَ' },
  { id: 'takbir_eid', ar: 'اللَّهُ أَكْبَرُ، اللَّهُ أَكْبَرُ، لَا إِلَهَ إِلَّا اللَّهُ، وَاللَّهُ أَكْبَرُ، اللَّهُ أَكْبَرُ، وَلِلَّهِ الْحَمْدُ' },
];
