// The transliteration and meaning shown under each remembrance of the adhkar
// (by item id) and of spoken remembrance (by phrase id). They render the
// meaning of the authentic Arabic wording beside them; they are never a
// second sacred text.
// - Quranic passages hold no text here: `quran` names the verses (the same
//   parts as the Arabic's), and their transliteration and meaning come from
//   the quran-json package's per-surah files, as in the Quran reader. A
//   passage that starts inside a verse takes the transliteration from that
//   word on and the meaning of the whole verse.
// - Every other entry is this project's own rendering (`by: OURS`): `tr` the
//   transliteration and `mn` the meaning by language: English, and French,
//   Indonesian, Turkish, Urdu and Bengali where given; any other language
//   shows the English.
export const OURS = 'our rendering';

const ours = (tr, mn) => ({ by: OURS, tr, mn });
const quran = (parts, basmala = false) => ({ quran: { parts, ...(basmala ? { basmala } : {}) } });

// A sentence's full stop in each language of the meanings.
const STOP = { en: '.', fr: '.', id: '.', tr: '.', ur: '۔', bn: '।' };
const byLang = (fn) => Object.fromEntries(Object.keys(STOP).map((k) => [k, fn(k)]));

const IKHLAS = quran([[112, 1, 4]], true);
const FALAQ = quran([[113, 1, 5]], true);
const NAS = quran([[114, 1, 6]], true);
const KURSI = quran([[2, 255, 255]]);
const BAQARAH_END = quran([[2, 285, 286]]);
const HASBIYA = quran([{ surah: 9, ayah: 129, word: 3 }]);

const TAWHID_TR = 'Lā ilāha illallāhu waḥdahu lā sharīka lah, lahul-mulku wa lahul-ḥamd, wa huwa ʿalā kulli shayʾin qadīr';
const TAWHID_MN = {
  en: 'There is no god but Allah alone, without partner. His is the dominion and His is the praise, and He has power over all things',
  fr: 'Il n’y a de divinité qu’Allah, Seul, sans associé. À Lui la royauté et à Lui la louange, et Il est capable de toute chose',
  id: 'Tiada tuhan selain Allah semata, tiada sekutu bagi-Nya. Milik-Nya kerajaan dan milik-Nya segala puji, dan Dia Mahakuasa atas segala sesuatu',
  tr: 'Allah’tan başka ilah yoktur; O tektir, ortağı yoktur. Mülk O’nundur, hamd O’nadır ve O her şeye kadirdir',
  ur: 'اللہ کے سوا کوئی معبود نہیں، وہ اکیلا ہے، اس کا کوئی شریک نہیں۔ اسی کی بادشاہی ہے اور اسی کے لیے تعریف ہے، اور وہ ہر چیز پر قادر ہے',
  bn: 'আল্লাহ ছাড়া কোনো ইলাহ নেই, তিনি একক, তাঁর কোনো শরিক নেই। রাজত্ব তাঁরই এবং প্রশংসা তাঁরই, আর তিনি সব কিছুর উপর ক্ষমতাবান',
};
const TAWHID = ours(TAWHID_TR, byLang((k) => TAWHID_MN[k] + STOP[k]));
// The tawhid followed by more of a remembrance, in each language.
const afterTawhid = (rest) => byLang((k) => `${TAWHID_MN[k]}${STOP[k]} ${rest[k]}`);

// The morning and evening remembrance of the dominion, one wording with the
// time of day put in.
const MULK = {
  en: (am) => `${am ? 'We have entered the morning' : 'We have entered the evening'}, and the dominion ${am ? 'enters the morning' : 'enters the evening'} belonging to Allah; praise is to Allah. ` +
    `${TAWHID_MN.en}. My Lord, I ask You for the good of ${am ? 'this day' : 'this night'} and the good of what follows it, and I seek refuge in You ` +
    `from the evil of ${am ? 'this day' : 'this night'} and the evil of what follows it. My Lord, I seek refuge in You from laziness and the ` +
    'misery of old age. My Lord, I seek refuge in You from a punishment in the Fire and a punishment in the grave.',
  fr: (am) => `${am ? 'Nous voici au matin' : 'Nous voici au soir'}, et la royauté appartient à Allah ; louange à Allah. ${TAWHID_MN.fr}. Seigneur, je Te demande le bien de ${am ? 'ce jour' : 'cette nuit'} ` +
    `et le bien de ce qui le suit, et je cherche refuge auprès de Toi contre le mal de ${am ? 'ce jour' : 'cette nuit'} et le mal de ce qui le suit. ` +
    'Seigneur, je cherche refuge auprès de Toi contre la paresse et les maux de la vieillesse. Seigneur, je cherche ' +
    'refuge auprès de Toi contre un châtiment dans le Feu et un châtiment dans la tombe.',
  id: (am) => `Kami telah memasuki waktu ${am ? 'pagi' : 'petang'} dan kerajaan memasuki waktu ${am ? 'pagi' : 'petang'} sebagai milik Allah; segala puji bagi Allah. ` +
    `${TAWHID_MN.id}. Wahai Tuhanku, aku memohon kepada-Mu kebaikan ${am ? 'hari ini' : 'malam ini'} dan kebaikan sesudahnya, dan aku berlindung kepada-Mu ` +
    `dari keburukan ${am ? 'hari ini' : 'malam ini'} dan keburukan sesudahnya. Wahai Tuhanku, aku berlindung kepada-Mu dari kemalasan dan keburukan ` +
    'usia tua. Wahai Tuhanku, aku berlindung kepada-Mu dari azab di neraka dan azab di kubur.',
  tr: (am) => `${am ? 'Sabaha erdik, mülk de Allah’ın olarak sabaha erdi' : 'Akşama erdik, mülk de Allah’ın olarak akşama erdi'}; hamd Allah’adır. ` +
    `${TAWHID_MN.tr}. Rabbim, ${am ? 'bu günün' : 'bu gecenin'} hayrını ve ondan sonrakinin hayrını Senden isterim; ${am ? 'bu günün' : 'bu gecenin'} ` +
    'şerrinden ve ondan sonrakinin şerrinden Sana sığınırım. Rabbim, tembellikten ve yaşlılığın kötülüğünden Sana sığınırım. ' +
    'Rabbim, ateşteki bir azaptan ve kabirdeki bir azaptan Sana sığınırım.',
  ur: (am) => `${am ? 'ہم نے صبح کی اور اللہ کی بادشاہی نے صبح کی' : 'ہم نے شام کی اور اللہ کی بادشاہی نے شام کی'}؛ سب تعریف اللہ کے لیے ہے۔ ` +
    `${TAWHID_MN.ur}۔ اے میرے رب! میں تجھ سے ${am ? 'اس دن کی بھلائی اور اس کے بعد والے کی بھلائی' : 'اس رات کی بھلائی اور اس کے بعد والی کی بھلائی'} ` +
    `مانگتا ہوں، اور ${am ? 'اس دن کے شر اور اس کے بعد والے کے شر' : 'اس رات کے شر اور اس کے بعد والی کے شر'} سے تیری پناہ مانگتا ہوں۔ ` +
    'اے میرے رب! میں سستی اور بڑھاپے کی خرابی سے تیری پناہ مانگتا ہوں۔ اے میرے رب! میں آگ کے عذاب اور قبر کے عذاب سے تیری پناہ مانگتا ہوں۔',
  bn: (am) => `আমরা ${am ? 'সকালে' : 'সন্ধ্যায়'} উপনীত হয়েছি এবং রাজত্বও আল্লাহর জন্য ${am ? 'সকালে' : 'সন্ধ্যায়'} উপনীত হয়েছে; সকল প্রশংসা আল্লাহর। ` +
    `${TAWHID_MN.bn}। হে আমার রব, আমি আপনার কাছে ${am ? 'এই দিনের' : 'এই রাতের'} কল্যাণ এবং এর পরবর্তী সময়ের কল্যাণ চাই, আর ` +
    `${am ? 'এই দিনের' : 'এই রাতের'} অনিষ্ট এবং এর পরবর্তী সময়ের অনিষ্ট থেকে আপনার আশ্রয় চাই। হে আমার রব, আমি অলসতা ও বার্ধক্যের ` +
    'দুর্দশা থেকে আপনার আশ্রয় চাই। হে আমার রব, আমি আগুনের আযাব ও কবরের আযাব থেকে আপনার আশ্রয় চাই।',
};
const mulk = (am) => ours(
  `${am ? 'Aṣbaḥnā wa aṣbaḥa' : 'Amsaynā wa amsā'}l-mulku lillāh, wal-ḥamdu lillāh, ${TAWHID_TR.replace(/^L/, 'l')}. ` +
    `Rabbi asʾaluka khayra mā fī ${am ? 'hādhal-yawm wa khayra mā baʿdah' : 'hādhihil-laylah wa khayra mā baʿdahā'}, ` +
    `wa aʿūdhu bika min sharri mā fī ${am ? 'hādhal-yawm wa sharri mā baʿdah' : 'hādhihil-laylah wa sharri mā baʿdahā'}. ` +
    'Rabbi aʿūdhu bika minal-kasali wa sūʾil-kibar. Rabbi aʿūdhu bika min ʿadhābin fin-nāri wa ʿadhābin fil-qabr.',
  byLang((k) => MULK[k](am)),
);

const SAYYID = ours(
  'Allāhumma anta rabbī lā ilāha illā ant, khalaqtanī wa ana ʿabduk, wa ana ʿalā ʿahdika wa waʿdika mastaṭaʿt, ' +
    'aʿūdhu bika min sharri mā ṣanaʿt, abūʾu laka biniʿmatika ʿalayy, wa abūʾu laka bidhanbī faghfir lī, ' +
    'fa innahū lā yaghfirudh-dhunūba illā ant.',
  {
    en: 'O Allah, You are my Lord; there is no god but You. You created me and I am Your servant, and I hold to Your ' +
      'covenant and Your promise as far as I am able. I seek refuge in You from the evil of what I have done. I ' +
      'acknowledge before You Your favour upon me, and I acknowledge my sin, so forgive me, for none forgives sins but You.',
    fr: 'Ô Allah, Tu es mon Seigneur, il n’y a de divinité que Toi. Tu m’as créé et je suis Ton serviteur ; je tiens à Ton ' +
      'pacte et à Ta promesse autant que je le peux. Je cherche refuge auprès de Toi contre le mal que j’ai commis. Je ' +
      'reconnais devant Toi Ton bienfait envers moi et je reconnais mon péché ; pardonne-moi donc, car nul ne pardonne ' +
      'les péchés hormis Toi.',
    id: 'Ya Allah, Engkau Tuhanku; tiada tuhan selain Engkau. Engkau telah menciptakanku dan aku hamba-Mu, dan aku berpegang ' +
      'pada perjanjian-Mu dan janji-Mu semampuku. Aku berlindung kepada-Mu dari keburukan apa yang telah kuperbuat. Aku ' +
      'mengakui di hadapan-Mu nikmat-Mu kepadaku, dan aku mengakui dosaku, maka ampunilah aku, karena tiada yang mengampuni ' +
      'dosa selain Engkau.',
    tr: 'Allah’ım, Sen benim Rabbimsin; Senden başka ilah yoktur. Beni Sen yarattın, ben de Senin kulunum; gücüm yettiğince ' +
      'Senin ahdine ve vaadine bağlıyım. Yaptıklarımın şerrinden Sana sığınırım. Bana verdiğin nimeti Senin huzurunda ' +
      'itiraf ederim, günahımı da itiraf ederim; beni bağışla, çünkü günahları Senden başkası bağışlamaz.',
    ur: 'اے اللہ! تو میرا رب ہے، تیرے سوا کوئی معبود نہیں۔ تو نے مجھے پیدا کیا اور میں تیرا بندہ ہوں، اور میں اپنی طاقت بھر ' +
      'تیرے عہد اور تیرے وعدے پر قائم ہوں۔ میں نے جو کچھ کیا اس کے شر سے تیری پناہ مانگتا ہوں۔ میں تیرے سامنے اپنے اوپر ' +
      'تیری نعمت کا اقرار کرتا ہوں اور اپنے گناہ کا اقرار کرتا ہوں، پس مجھے بخش دے، کیونکہ تیرے سوا کوئی گناہوں کو نہیں بخشتا۔',
    bn: 'হে আল্লাহ, আপনি আমার রব; আপনি ছাড়া কোনো ইলাহ নেই। আপনি আমাকে সৃষ্টি করেছেন এবং আমি আপনার বান্দা, আর আমি ' +
      'সাধ্যমতো আপনার অঙ্গীকার ও প্রতিশ্রুতির উপর আছি। আমি যা করেছি তার অনিষ্ট থেকে আপনার আশ্রয় চাই। আমি আপনার ' +
      'সামনে আমার প্রতি আপনার অনুগ্রহ স্বীকার করছি এবং আমার পাপ স্বীকার করছি; অতএব আমাকে ক্ষমা করুন, কেননা আপনি ' +
      'ছাড়া কেউ পাপ ক্ষমা করে না।',
  },
);

const BISMILLAH = ours(
  'Bismillāhil-ladhī lā yaḍurru maʿasmihī shayʾun fil-arḍi wa lā fis-samāʾ, wa huwas-samīʿul-ʿalīm.',
  {
    en: 'In the name of Allah, with whose name nothing on earth or in the heaven can cause harm, and He is the All-Hearing, the All-Knowing.',
    fr: 'Au nom d’Allah, avec le nom de Qui rien ne peut nuire sur la terre ni dans le ciel, et Il est Celui qui entend tout, qui sait tout.',
    id: 'Dengan nama Allah, yang bersama nama-Nya tiada sesuatu pun di bumi maupun di langit dapat membahayakan, dan Dia Maha Mendengar lagi Maha Mengetahui.',
    tr: 'Adıyla birlikte yerde ve gökte hiçbir şeyin zarar veremeyeceği Allah’ın adıyla. O, her şeyi işiten, her şeyi bilendir.',
    ur: 'اللہ کے نام سے، جس کے نام کے ساتھ زمین اور آسمان میں کوئی چیز نقصان نہیں پہنچا سکتی، اور وہی سب کچھ سننے والا، سب کچھ جاننے والا ہے۔',
    bn: 'আল্লাহর নামে, যাঁর নামের সাথে জমিনে ও আসমানে কোনো কিছুই ক্ষতি করতে পারে না, আর তিনি সর্বশ্রোতা, সর্বজ্ঞ।',
  },
);

const RADITU = ours(
  'Raḍītu billāhi rabbā, wa bil-islāmi dīnā, wa bi-Muḥammadin ṣallallāhu ʿalayhi wa sallama nabiyyā.',
  {
    en: 'I am pleased with Allah as Lord, with Islam as religion, and with Muhammad, may Allah bless him and grant him peace, as Prophet.',
    fr: 'Je suis satisfait d’Allah comme Seigneur, de l’islam comme religion et de Muhammad, qu’Allah le bénisse et le salue, comme Prophète.',
    id: 'Aku rida Allah sebagai Tuhan, Islam sebagai agama, dan Muhammad, semoga Allah melimpahkan selawat dan salam kepadanya, sebagai Nabi.',
    tr: 'Rab olarak Allah’tan, din olarak İslam’dan ve peygamber olarak Muhammed’den (Allah ona salât ve selâm etsin) razı oldum.',
    ur: 'میں اللہ کے رب ہونے پر، اسلام کے دین ہونے پر اور محمد صلی اللہ علیہ وسلم کے نبی ہونے پر راضی ہوں۔',
    bn: 'আমি আল্লাহকে রব হিসেবে, ইসলামকে দ্বীন হিসেবে এবং মুহাম্মাদ সাল্লাল্লাহু আলাইহি ওয়াসাল্লামকে নবী হিসেবে পেয়ে সন্তুষ্ট।',
  },
);

const SUBHAN_BIHAMDIHI = ours('Subḥānallāhi wa biḥamdih.', {
  en: 'Glory be to Allah, and praise be to Him.',
  fr: 'Gloire à Allah et louange à Lui.',
  id: 'Mahasuci Allah dan segala puji bagi-Nya.',
  tr: 'Allah’ı tesbih ederim, hamd O’nadır.',
  ur: 'اللہ پاک ہے اور اسی کی تعریف ہے۔',
  bn: 'আল্লাহ পবিত্র এবং প্রশংসা তাঁরই।',
});

const ADADA = ours(
  'Subḥānallāhi wa biḥamdihī, ʿadada khalqihī, wa riḍā nafsihī, wa zinata ʿarshihī, wa midāda kalimātih.',
  {
    en: 'Glory be to Allah and praise be to Him, as many times as the number of His creation, as much as pleases Him, as much as the weight of His Throne, and as much as the ink of His words.',
    fr: 'Gloire à Allah et louange à Lui, autant que le nombre de Ses créatures, autant qu’il Lui plaît, autant que le poids de Son Trône et autant que l’encre de Ses paroles.',
    id: 'Mahasuci Allah dan segala puji bagi-Nya, sebanyak bilangan makhluk-Nya, sebanyak yang diridai-Nya, seberat Arsy-Nya, dan sebanyak tinta kalimat-Nya.',
    tr: 'Allah’ı tesbih ederim, hamd O’nadır: yarattıklarının sayısınca, O’nun razı olacağı kadar, Arş’ının ağırlığınca ve kelimelerinin mürekkebi kadar.',
    ur: 'اللہ پاک ہے اور اسی کی تعریف ہے، اس کی مخلوق کی تعداد کے برابر، اس کی رضا کے مطابق، اس کے عرش کے وزن کے برابر اور اس کے کلمات کی روشنائی کے برابر۔',
    bn: 'আল্লাহ পবিত্র এবং প্রশংসা তাঁরই, তাঁর সৃষ্টির সংখ্যার সমান, তাঁর সন্তুষ্টির সমান, তাঁর আরশের ওজনের সমান এবং তাঁর বাণীসমূহের কালির সমান।',
  },
);

const SUBHANALLAH = ours('Subḥānallāh.', {
  en: 'Glory be to Allah.', fr: 'Gloire à Allah.', id: 'Mahasuci Allah.', tr: 'Allah’ı tesbih ederim.', ur: 'اللہ پاک ہے۔', bn: 'আল্লাহ পবিত্র।',
});
const ALHAMDULILLAH = ours('Al-ḥamdu lillāh.', {
  en: 'Praise be to Allah.', fr: 'Louange à Allah.', id: 'Segala puji bagi Allah.', tr: 'Hamd Allah’adır.', ur: 'سب تعریف اللہ کے لیے ہے۔', bn: 'সকল প্রশংসা আল্লাহর।',
});
const TAKBIR = ours('Allāhu akbar.', {
  en: 'Allah is the Greatest.', fr: 'Allah est le plus Grand.', id: 'Allah Mahabesar.', tr: 'Allah en büyüktür.', ur: 'اللہ سب سے بڑا ہے۔', bn: 'আল্লাহ সবচেয়ে মহান।',
});

export const ADHKAR = {
  daily_ikhlas_morning: IKHLAS,
  daily_falaq_morning: FALAQ,
  daily_nas_morning: NAS,
  m1: mulk(true),
  m2: SAYYID,
  m3: ours(
    'Allāhumma bika aṣbaḥnā, wa bika amsaynā, wa bika naḥyā, wa bika namūtu, wa ilaykan-nushūr.',
    {
      en: 'O Allah, by You we enter the morning and by You we enter the evening, by You we live and by You we die, and to You is the rising.',
      fr: 'Ô Allah, c’est par Toi que nous atteignons le matin et par Toi que nous atteignons le soir, par Toi que nous vivons et par Toi que nous mourons, et vers Toi est la résurrection.',
      id: 'Ya Allah, dengan-Mu kami memasuki waktu pagi dan dengan-Mu kami memasuki waktu petang, dengan-Mu kami hidup dan dengan-Mu kami mati, dan kepada-Mu kebangkitan.',
      tr: 'Allah’ım, Seninle sabaha erdik, Seninle akşama erdik; Seninle yaşar, Seninle ölürüz; diriliş de Sanadır.',
      ur: 'اے اللہ! تیری ہی بدولت ہم نے صبح کی اور تیری ہی بدولت شام کی، تیری ہی بدولت ہم جیتے ہیں اور تیری ہی بدولت مرتے ہیں، اور تیری ہی طرف اٹھ کر جانا ہے۔',
      bn: 'হে আল্লাহ, আপনার দ্বারাই আমরা সকালে উপনীত হই, আপনার দ্বারাই সন্ধ্যায় উপনীত হই, আপনার দ্বারাই আমরা বাঁচি ও আপনার দ্বারাই মরি, আর আপনার দিকেই পুনরুত্থান।',
    },
  ),
  m4: BISMILLAH,
  m5: RADITU,
  m6: HASBIYA,
  m7: ADADA,
  m8: ours(
    'Allāhumma innī asʾalukal-ʿafwa wal-ʿāfiyata fid-dunyā wal-ākhirah. Allāhumma innī asʾalukal-ʿafwa wal-ʿāfiyata ' +
      'fī dīnī wa dunyāya wa ahlī wa mālī. Allāhummastur ʿawrātī, wa āmin rawʿātī. Allāhummaḥfaẓnī min bayni yadayya, ' +
      'wa min khalfī, wa ʿan yamīnī, wa ʿan shimālī, wa min fawqī, wa aʿūdhu biʿaẓamatika an ughtāla min taḥtī.',
    {
      en: 'O Allah, I ask You for pardon and well-being in this world and the Hereafter. O Allah, I ask You for pardon and ' +
        'well-being in my religion and my worldly life, my family and my wealth. O Allah, cover my faults and calm my ' +
        'fears. O Allah, guard me from before me and behind me, on my right and on my left, and from above me, and I ' +
        'seek refuge in Your greatness from being struck down unawares from beneath me.',
      fr: 'Ô Allah, je Te demande le pardon et la préservation dans ce monde et dans l’au-delà. Ô Allah, je Te demande le ' +
        'pardon et la préservation dans ma religion et ma vie d’ici-bas, ma famille et mes biens. Ô Allah, couvre mes ' +
        'défauts et apaise mes craintes. Ô Allah, protège-moi par-devant et par-derrière, à ma droite et à ma gauche, et ' +
        'd’au-dessus de moi, et je cherche refuge dans Ta grandeur contre le fait d’être saisi par surprise d’en dessous de moi.',
      id: 'Ya Allah, aku memohon kepada-Mu ampunan dan keselamatan di dunia dan akhirat. Ya Allah, aku memohon kepada-Mu ' +
        'ampunan dan keselamatan dalam agamaku dan duniaku, keluargaku dan hartaku. Ya Allah, tutupilah aib-aibku dan ' +
        'tenteramkanlah ketakutanku. Ya Allah, jagalah aku dari depanku dan dari belakangku, dari kananku dan dari kiriku, ' +
        'dan dari atasku, dan aku berlindung dengan keagungan-Mu agar tidak dibinasakan secara tiba-tiba dari bawahku.',
      tr: 'Allah’ım, Senden dünyada ve ahirette af ve afiyet dilerim. Allah’ım, Senden dinimde ve dünyamda, ailemde ve ' +
        'malımda af ve afiyet dilerim. Allah’ım, ayıplarımı ört ve korkularımı emniyete çevir. Allah’ım, beni önümden ve ' +
        'arkamdan, sağımdan ve solumdan ve üstümden koru; altımdan ansızın helak edilmekten Senin azametine sığınırım.',
      ur: 'اے اللہ! میں تجھ سے دنیا اور آخرت میں معافی اور عافیت مانگتا ہوں۔ اے اللہ! میں تجھ سے اپنے دین اور اپنی دنیا، ' +
        'اپنے گھر والوں اور اپنے مال میں معافی اور عافیت مانگتا ہوں۔ اے اللہ! میرے عیبوں پر پردہ ڈال دے اور میرے خوف کو ' +
        'امن میں بدل دے۔ اے اللہ! میرے آگے سے اور میرے پیچھے سے، میرے دائیں سے اور میرے بائیں سے، اور میرے اوپر سے میری ' +
        'حفاظت فرما، اور میں تیری عظمت کی پناہ مانگتا ہوں اس سے کہ اچانک اپنے نیچے سے ہلاک کیا جاؤں۔',
      bn: 'হে আল্লাহ, আমি আপনার কাছে দুনিয়া ও আখিরাতে ক্ষমা ও নিরাপত্তা চাই। হে আল্লাহ, আমি আপনার কাছে আমার দ্বীন ও ' +
        'দুনিয়া, আমার পরিবার ও সম্পদে ক্ষমা ও নিরাপত্তা চাই। হে আল্লাহ, আমার দোষত্রুটি ঢেকে রাখুন এবং আমার ভয়কে ' +
        'নিরাপত্তায় পরিণত করুন। হে আল্লাহ, আমাকে হেফাজত করুন আমার সামনে থেকে ও পেছন থেকে, আমার ডান দিক থেকে ও বাম ' +
        'দিক থেকে এবং আমার উপর থেকে; আর আমি আপনার মহত্ত্বের আশ্রয় চাই নিচ থেকে অতর্কিতে ধ্বংস হওয়া থেকে।',
    },
  ),
  m9: SUBHAN_BIHAMDIHI,
  m10: TAWHID,

  daily_ikhlas_evening: IKHLAS,
  daily_falaq_evening: FALAQ,
  daily_nas_evening: NAS,
  e1: mulk(false),
  e2: SAYYID,
  e3: ours(
    'Allāhumma bika amsaynā, wa bika aṣbaḥnā, wa bika naḥyā, wa bika namūtu, wa ilaykal-maṣīr.',
    {
      en: 'O Allah, by You we enter the evening and by You we enter the morning, by You we live and by You we die, and to You is the final return.',
      fr: 'Ô Allah, c’est par Toi que nous atteignons le soir et par Toi que nous atteignons le matin, par Toi que nous vivons et par Toi que nous mourons, et vers Toi est le retour.',
      id: 'Ya Allah, dengan-Mu kami memasuki waktu petang dan dengan-Mu kami memasuki waktu pagi, dengan-Mu kami hidup dan dengan-Mu kami mati, dan kepada-Mu tempat kembali.',
      tr: 'Allah’ım, Seninle akşama erdik, Seninle sabaha erdik; Seninle yaşar, Seninle ölürüz; dönüş de Sanadır.',
      ur: 'اے اللہ! تیری ہی بدولت ہم نے شام کی اور تیری ہی بدولت صبح کی، تیری ہی بدولت ہم جیتے ہیں اور تیری ہی بدولت مرتے ہیں، اور تیری ہی طرف لوٹ کر جانا ہے۔',
      bn: 'হে আল্লাহ, আপনার দ্বারাই আমরা সন্ধ্যায় উপনীত হই, আপনার দ্বারাই সকালে উপনীত হই, আপনার দ্বারাই আমরা বাঁচি ও আপনার দ্বারাই মরি, আর আপনার দিকেই প্রত্যাবর্তন।',
    },
  ),
  e4: BISMILLAH,
  e5: ours(
    'Aʿūdhu bikalimātillāhit-tāmmāti min sharri mā khalaq.',
    {
      en: 'I seek refuge in the perfect words of Allah from the evil of what He has created.',
      fr: 'Je cherche refuge dans les paroles parfaites d’Allah contre le mal de ce qu’Il a créé.',
      id: 'Aku berlindung dengan kalimat-kalimat Allah yang sempurna dari keburukan apa yang Dia ciptakan.',
      tr: 'Yarattığı şeylerin şerrinden Allah’ın eksiksiz kelimelerine sığınırım.',
      ur: 'میں اللہ کے کامل کلمات کی پناہ مانگتا ہوں اس کے شر سے جو اس نے پیدا کیا۔',
      bn: 'আমি আল্লাহর পরিপূর্ণ বাণীসমূহের আশ্রয় চাই, তিনি যা সৃষ্টি করেছেন তার অনিষ্ট থেকে।',
    },
  ),
  e6: RADITU,
  e7: HASBIYA,
  e8: SUBHAN_BIHAMDIHI,

  ap1: ours(
    'Astaghfirullāh, astaghfirullāh, astaghfirullāh. Allāhumma antas-salāmu wa minkas-salām, tabārakta yā dhal-jalāli wal-ikrām.',
    {
      en: 'I ask Allah’s forgiveness, I ask Allah’s forgiveness, I ask Allah’s forgiveness. O Allah, You are Peace and from You is peace; blessed are You, Possessor of majesty and honour.',
      fr: 'Je demande pardon à Allah, je demande pardon à Allah, je demande pardon à Allah. Ô Allah, Tu es la Paix et de Toi vient la paix ; béni sois-Tu, ô Détenteur de la majesté et de la générosité.',
      id: 'Aku memohon ampun kepada Allah, aku memohon ampun kepada Allah, aku memohon ampun kepada Allah. Ya Allah, Engkau Maha Sejahtera dan dari-Mu kesejahteraan; Mahaberkah Engkau, wahai Pemilik keagungan dan kemuliaan.',
      tr: 'Allah’tan bağışlanma dilerim, Allah’tan bağışlanma dilerim, Allah’tan bağışlanma dilerim. Allah’ım, Sen Selam’sın, selamet Sendendir; ey celal ve ikram sahibi, Sen mübareksin.',
      ur: 'میں اللہ سے بخشش مانگتا ہوں، میں اللہ سے بخشش مانگتا ہوں، میں اللہ سے بخشش مانگتا ہوں۔ اے اللہ! تو سلام ہے اور تجھ ہی سے سلامتی ہے، تو بڑی برکت والا ہے، اے جلال اور عزت والے۔',
      bn: 'আমি আল্লাহর কাছে ক্ষমা চাই, আমি আল্লাহর কাছে ক্ষমা চাই, আমি আল্লাহর কাছে ক্ষমা চাই। হে আল্লাহ, আপনিই শান্তি এবং আপনার কাছ থেকেই শান্তি; আপনি বরকতময়, হে মহিমা ও সম্মানের অধিকারী।',
    },
  ),
  ap2: ours(
    `${TAWHID_TR}. Allāhumma lā māniʿa limā aʿṭayt, wa lā muʿṭiya limā manaʿt, wa lā yanfaʿu dhal-jaddi minkal-jadd.`,
    afterTawhid({
      en: 'O Allah, none can withhold what You give, and none can give what You withhold, and the riches of the rich avail him nothing against You.',
      fr: 'Ô Allah, nul ne peut retenir ce que Tu donnes, nul ne peut donner ce que Tu retiens, et la fortune du fortuné ne lui sert à rien auprès de Toi.',
      id: 'Ya Allah, tiada yang dapat menahan apa yang Engkau berikan, dan tiada yang dapat memberi apa yang Engkau tahan, dan kekayaan orang yang kaya tidak berguna baginya di hadapan-Mu.',
      tr: 'Allah’ım, Senin verdiğine engel olacak, Senin engel olduğunu verecek kimse yoktur; zenginin zenginliği Sana karşı ona fayda vermez.',
      ur: 'اے اللہ! جو تو دے اسے کوئی روکنے والا نہیں، اور جو تو روک لے اسے کوئی دینے والا نہیں، اور کسی دولت مند کی دولت تیرے مقابلے میں اسے کوئی فائدہ نہیں دیتی۔',
      bn: 'হে আল্লাহ, আপনি যা দেন তা কেউ আটকাতে পারে না, আর আপনি যা আটকে রাখেন তা কেউ দিতে পারে না, আর কোনো সম্পদশালীর সম্পদ আপনার কাছে তার কোনো উপকারে আসে না।',
    }),
  ),
  ap3: SUBHANALLAH,
  ap4: ALHAMDULILLAH,
  ap5: TAKBIR,
  ap6: TAWHID,
  ap7: KURSI,

  s1: KURSI,
  s2: BAQARAH_END,
  s3: ours(
    'Bismika rabbī waḍaʿtu janbī, wa bika arfaʿuh, in amsakta nafsī farḥamhā, wa in arsaltahā faḥfaẓhā bimā taḥfaẓu bihī ʿibādakaṣ-ṣāliḥīn.',
    {
      en: 'In Your name, my Lord, I lay down my side, and by You I raise it. If You take my soul, have mercy on it, and if You release it, protect it as You protect Your righteous servants.',
      fr: 'En Ton nom, mon Seigneur, je m’étends sur le côté, et c’est par Toi que je me relève. Si Tu retiens mon âme, fais-lui miséricorde, et si Tu la renvoies, protège-la comme Tu protèges Tes serviteurs vertueux.',
      id: 'Dengan nama-Mu, wahai Tuhanku, aku meletakkan lambungku, dan dengan-Mu aku mengangkatnya. Jika Engkau menahan jiwaku, rahmatilah ia, dan jika Engkau melepaskannya, peliharalah ia sebagaimana Engkau memelihara hamba-hamba-Mu yang saleh.',
      tr: 'Rabbim, Senin adınla yanımı yere koydum, Seninle onu kaldırırım. Ruhumu alıkoyarsan ona merhamet et; onu geri gönderirsen, salih kullarını koruduğun gibi onu da koru.',
      ur: 'اے میرے رب! تیرے نام سے میں نے اپنا پہلو رکھا اور تیری ہی مدد سے اسے اٹھاؤں گا۔ اگر تو میری جان روک لے تو اس پر رحم فرما، اور اگر اسے چھوڑ دے تو اس کی حفاظت فرما جیسے تو اپنے نیک بندوں کی حفاظت فرماتا ہے۔',
      bn: 'হে আমার রব, আপনার নামে আমি আমার পার্শ্ব রাখলাম এবং আপনার সাহায্যেই তা উঠাব। যদি আপনি আমার প্রাণ রেখে দেন, তবে তার প্রতি দয়া করুন; আর যদি তা ফিরিয়ে দেন, তবে তাকে হেফাজত করুন, যেভাবে আপনি আপনার সৎকর্মশীল বান্দাদের হেফাজত করেন।',
    },
  ),
  s4: ours('Allāhumma qinī ʿadhābaka yawma tabʿathu ʿibādak.', {
    en: 'O Allah, protect me from Your punishment on the Day You resurrect Your servants.',
    fr: 'Ô Allah, préserve-moi de Ton châtiment le jour où Tu ressusciteras Tes serviteurs.',
    id: 'Ya Allah, lindungilah aku dari azab-Mu pada hari Engkau membangkitkan hamba-hamba-Mu.',
    tr: 'Allah’ım, kullarını dirilteceğin gün beni azabından koru.',
    ur: 'اے اللہ! جس دن تو اپنے بندوں کو اٹھائے گا، مجھے اپنے عذاب سے بچانا۔',
    bn: 'হে আল্লাহ, যেদিন আপনি আপনার বান্দাদের পুনরুত্থিত করবেন, সেদিন আমাকে আপনার আযাব থেকে রক্ষা করুন।',
  }),
  s5: ours('Bismika Allāhumma amūtu wa aḥyā.', {
    en: 'In Your name, O Allah, I die and I live.',
    fr: 'En Ton nom, ô Allah, je meurs et je vis.',
    id: 'Dengan nama-Mu, ya Allah, aku mati dan aku hidup.',
    tr: 'Allah’ım, Senin adınla ölür ve dirilirim.',
    ur: 'اے اللہ! تیرے ہی نام سے میں مرتا ہوں اور جیتا ہوں۔',
    bn: 'হে আল্লাহ, আপনার নামেই আমি মরি ও বাঁচি।',
  }),

  w1: ours('Al-ḥamdu lillāhil-ladhī aḥyānā baʿda mā amātanā wa ilayhin-nushūr.', {
    en: 'Praise be to Allah, who gave us life after He had caused us to die, and to Him is the rising.',
    fr: 'Louange à Allah qui nous a rendu la vie après nous avoir fait mourir, et vers Lui est la résurrection.',
    id: 'Segala puji bagi Allah yang telah menghidupkan kami setelah mematikan kami, dan kepada-Nya kebangkitan.',
    tr: 'Bizi öldürdükten sonra dirilten Allah’a hamd olsun; diriliş de O’nadır.',
    ur: 'سب تعریف اللہ کے لیے ہے جس نے ہمیں موت دینے کے بعد زندگی دی، اور اسی کی طرف اٹھ کر جانا ہے۔',
    bn: 'সকল প্রশংসা আল্লাহর, যিনি আমাদের মৃত্যু দেওয়ার পর জীবিত করেছেন, আর তাঁর দিকেই পুনরুত্থান।',
  }),
  w2: ours('Al-ḥamdu lillāhil-ladhī ʿāfānī fī jasadī, wa radda ʿalayya rūḥī, wa adhina lī bidhikrih.', {
    en: 'Praise be to Allah, who gave me well-being in my body, returned my soul to me and allowed me to remember Him.',
    fr: 'Louange à Allah qui m’a accordé la santé dans mon corps, m’a rendu mon âme et m’a permis de L’invoquer.',
    id: 'Segala puji bagi Allah yang telah memberiku kesehatan pada tubuhku, mengembalikan ruhku kepadaku, dan mengizinkanku untuk mengingat-Nya.',
    tr: 'Bedenime afiyet veren, ruhumu bana geri döndüren ve O’nu anmama izin veren Allah’a hamd olsun.',
    ur: 'سب تعریف اللہ کے لیے ہے جس نے میرے جسم کو عافیت دی، میری روح مجھے لوٹا دی اور مجھے اپنے ذکر کی اجازت دی۔',
    bn: 'সকল প্রশংসা আল্লাহর, যিনি আমার দেহে সুস্থতা দিয়েছেন, আমার রূহ আমার কাছে ফিরিয়ে দিয়েছেন এবং আমাকে তাঁর যিকির করার অনুমতি দিয়েছেন।',
  }),
  w3: ours(
    `${TAWHID_TR}. Al-ḥamdu lillāh, wa subḥānallāh, wa lā ilāha illallāh, wallāhu akbar, wa lā ḥawla wa lā quwwata illā billāh. Allāhummaghfir lī.`,
    afterTawhid({
      en: 'Praise be to Allah, glory be to Allah, there is no god but Allah, Allah is the Greatest, and there is no might nor power except with Allah. O Allah, forgive me.',
      fr: 'Louange à Allah, gloire à Allah, il n’y a de divinité qu’Allah, Allah est le plus Grand, et il n’y a de force ni de puissance qu’en Allah. Ô Allah, pardonne-moi.',
      id: 'Segala puji bagi Allah, Mahasuci Allah, tiada tuhan selain Allah, Allah Mahabesar, dan tiada daya dan kekuatan kecuali dengan Allah. Ya Allah, ampunilah aku.',
      tr: 'Hamd Allah’adır, Allah’ı tesbih ederim, Allah’tan başka ilah yoktur, Allah en büyüktür; güç ve kuvvet ancak Allah iledir. Allah’ım, beni bağışla.',
      ur: 'سب تعریف اللہ کے لیے ہے، اللہ پاک ہے، اللہ کے سوا کوئی معبود نہیں، اللہ سب سے بڑا ہے، اور اللہ کے بغیر نہ کوئی طاقت ہے نہ قوت۔ اے اللہ! مجھے بخش دے۔',
      bn: 'সকল প্রশংসা আল্লাহর, আল্লাহ পবিত্র, আল্লাহ ছাড়া কোনো ইলাহ নেই, আল্লাহ সবচেয়ে মহান, আর আল্লাহর সাহায্য ছাড়া কোনো শক্তি ও সামর্থ্য নেই। হে আল্লাহ, আমাকে ক্ষমা করুন।',
    }),
  ),

  p1: quran([{ surah: 17, ayah: 24, word: 7 }]),
  p2: quran([[14, 41, 41]]),
  p3: quran([[71, 28, 28]]),
  p4: quran([{ surah: 46, ayah: 15, word: 21 }]),
  p5: quran([{ surah: 27, ayah: 19, word: 5 }]),
  p6: quran([{ surah: 59, ayah: 10, word: 5 }]),

  r_fatihah: quran([[1, 1, 7]]),
  r_kursi: KURSI,
  'r_baqarah-end': BAQARAH_END,
  r_ikhlas: IKHLAS,
  r_falaq: FALAQ,
  r_nas: NAS,
  r_jibril: ours(
    'Bismillāhi arqīk, min kulli shayʾin yuʾdhīk, min sharri kulli nafsin aw ʿayni ḥāsid, Allāhu yashfīk, bismillāhi arqīk.',
    {
      en: 'In the name of Allah I recite over you, from everything that harms you, from the evil of every soul or envious eye. May Allah heal you. In the name of Allah I recite over you.',
      fr: 'Au nom d’Allah je te récite la ruqya, contre toute chose qui te nuit, contre le mal de toute âme ou de tout œil envieux. Qu’Allah te guérisse. Au nom d’Allah je te récite la ruqya.',
      id: 'Dengan nama Allah aku meruqyahmu, dari segala sesuatu yang menyakitimu, dari keburukan setiap jiwa atau mata yang dengki. Semoga Allah menyembuhkanmu. Dengan nama Allah aku meruqyahmu.',
      tr: 'Allah’ın adıyla sana rukye yaparım; sana eziyet veren her şeyden, her nefsin ya da haset eden her gözün şerrinden. Allah sana şifa versin. Allah’ın adıyla sana rukye yaparım.',
      ur: 'اللہ کے نام سے میں تجھ پر دم کرتا ہوں، ہر اس چیز سے جو تجھے تکلیف دے، ہر نفس کے شر سے یا حسد کرنے والی آنکھ کے شر سے۔ اللہ تجھے شفا دے۔ اللہ کے نام سے میں تجھ پر دم کرتا ہوں۔',
      bn: 'আল্লাহর নামে আমি তোমাকে ঝাড়ফুঁক করছি, সেই সব কিছু থেকে যা তোমাকে কষ্ট দেয়, প্রত্যেক প্রাণ বা হিংসুক চোখের অনিষ্ট থেকে। আল্লাহ তোমাকে আরোগ্য দান করুন। আল্লাহর নামে আমি তোমাকে ঝাড়ফুঁক করছি।',
    },
  ),
  r_healing: ours(
    'Allāhumma rabban-nās, adhhibil-baʾs, ishfihi wa antash-shāfī, lā shifāʾa illā shifāʾuk, shifāʾan lā yughādiru saqamā.',
    {
      en: 'O Allah, Lord of mankind, take away the harm. Heal him, for You are the Healer; there is no healing but Your healing, a healing that leaves no illness behind.',
      fr: 'Ô Allah, Seigneur des hommes, fais disparaître le mal. Guéris-le, car Tu es Celui qui guérit ; il n’y a de guérison que Ta guérison, une guérison qui ne laisse aucune maladie.',
      id: 'Ya Allah, Tuhan manusia, hilangkanlah derita ini. Sembuhkanlah dia, Engkaulah Yang Maha Menyembuhkan; tiada kesembuhan selain kesembuhan-Mu, kesembuhan yang tidak meninggalkan penyakit.',
      tr: 'Allah’ım, ey insanların Rabbi, sıkıntıyı gider. Ona şifa ver, şifa veren Sensin; Senin şifandan başka şifa yoktur; hiçbir hastalık bırakmayan bir şifa ver.',
      ur: 'اے اللہ! لوگوں کے رب! تکلیف دور کر دے۔ اسے شفا دے، تو ہی شفا دینے والا ہے؛ تیری شفا کے سوا کوئی شفا نہیں، ایسی شفا جو کوئی بیماری نہ چھوڑے۔',
      bn: 'হে আল্লাহ, মানুষের রব, কষ্ট দূর করে দিন। তাকে আরোগ্য দান করুন, আপনিই আরোগ্যদাতা; আপনার আরোগ্য ছাড়া কোনো আরোগ্য নেই, এমন আরোগ্য যা কোনো রোগ অবশিষ্ট রাখে না।',
    },
  ),
  r_pain: ours(
    'Bismillāh (three times). Aʿūdhu billāhi wa qudratihī min sharri mā ajidu wa uḥādhir (seven times).',
    {
      en: 'In the name of Allah (three times). I seek refuge in Allah and His power from the evil of what I feel and what I fear (seven times).',
      fr: 'Au nom d’Allah (trois fois). Je cherche refuge auprès d’Allah et de Sa puissance contre le mal que je ressens et que je redoute (sept fois).',
      id: 'Dengan nama Allah (tiga kali). Aku berlindung kepada Allah dan kekuasaan-Nya dari keburukan apa yang aku rasakan dan aku khawatirkan (tujuh kali).',
      tr: 'Allah’ın adıyla (üç kez). Hissettiğim ve çekindiğim şeyin şerrinden Allah’a ve O’nun kudretine sığınırım (yedi kez).',
      ur: 'اللہ کے نام سے (تین بار)۔ میں اللہ اور اس کی قدرت کی پناہ مانگتا ہوں اس چیز کے شر سے جو میں محسوس کرتا ہوں اور جس سے ڈرتا ہوں (سات بار)۔',
      bn: 'আল্লাহর নামে (তিনবার)। আমি যা অনুভব করছি এবং যার আশঙ্কা করছি তার অনিষ্ট থেকে আল্লাহ ও তাঁর কুদরতের আশ্রয় চাই (সাতবার)।',
    },
  ),
};

export const SPOKEN = {
  salawat_sayyidina: ours('Allāhumma ṣalli wa sallim ʿalā sayyidinā Muḥammad.', {
    en: 'O Allah, send blessings and peace upon our master Muhammad.',
    fr: 'Ô Allah, prie sur notre maître Muhammad et accorde-lui la paix.',
    id: 'Ya Allah, limpahkanlah selawat dan salam kepada junjungan kami Muhammad.',
    tr: 'Allah’ım, efendimiz Muhammed’e salât ve selâm eyle.',
    ur: 'اے اللہ! ہمارے آقا محمد پر درود و سلام بھیج۔',
    bn: 'হে আল্লাহ, আমাদের নেতা মুহাম্মাদের উপর রহমত ও শান্তি বর্ষণ করুন।',
  }),
  salawat_full: ours('Allāhumma ṣalli ʿalā sayyidinā Muḥammadin wa ʿalā āli sayyidinā Muḥammad.', {
    en: 'O Allah, send blessings upon our master Muhammad and upon the family of our master Muhammad.',
    fr: 'Ô Allah, prie sur notre maître Muhammad et sur la famille de notre maître Muhammad.',
    id: 'Ya Allah, limpahkanlah selawat kepada junjungan kami Muhammad dan kepada keluarga junjungan kami Muhammad.',
    tr: 'Allah’ım, efendimiz Muhammed’e ve efendimiz Muhammed’in ailesine salât eyle.',
    ur: 'اے اللہ! ہمارے آقا محمد پر اور ہمارے آقا محمد کی آل پر درود بھیج۔',
    bn: 'হে আল্লাহ, আমাদের নেতা মুহাম্মাদের উপর এবং আমাদের নেতা মুহাম্মাদের পরিবারের উপর রহমত বর্ষণ করুন।',
  }),
  tahlil_rasul: ours('Lā ilāha illallāh, Muḥammadun rasūlullāh.', {
    en: 'There is no god but Allah; Muhammad is the Messenger of Allah.',
    fr: 'Il n’y a de divinité qu’Allah ; Muhammad est le Messager d’Allah.',
    id: 'Tiada tuhan selain Allah; Muhammad adalah utusan Allah.',
    tr: 'Allah’tan başka ilah yoktur; Muhammed Allah’ın Resulüdür.',
    ur: 'اللہ کے سوا کوئی معبود نہیں؛ محمد اللہ کے رسول ہیں۔',
    bn: 'আল্লাহ ছাড়া কোনো ইলাহ নেই; মুহাম্মাদ আল্লাহর রাসূল।',
  }),
  subhanallah: SUBHANALLAH,
  alhamdulillah: ALHAMDULILLAH,
  tahlil: ours('Lā ilāha illallāh.', {
    en: 'There is no god but Allah.', fr: 'Il n’y a de divinité qu’Allah.', id: 'Tiada tuhan selain Allah.',
    tr: 'Allah’tan başka ilah yoktur.', ur: 'اللہ کے سوا کوئی معبود نہیں۔', bn: 'আল্লাহ ছাড়া কোনো ইলাহ নেই।',
  }),
  takbir: TAKBIR,
  baqiyat: ours('Subḥānallāh, wal-ḥamdu lillāh, wa lā ilāha illallāh, wallāhu akbar.', {
    en: 'Glory be to Allah, praise be to Allah, there is no god but Allah, and Allah is the Greatest.',
    fr: 'Gloire à Allah, louange à Allah, il n’y a de divinité qu’Allah, et Allah est le plus Grand.',
    id: 'Mahasuci Allah, segala puji bagi Allah, tiada tuhan selain Allah, dan Allah Mahabesar.',
    tr: 'Allah’ı tesbih ederim, hamd Allah’adır, Allah’tan başka ilah yoktur ve Allah en büyüktür.',
    ur: 'اللہ پاک ہے، سب تعریف اللہ کے لیے ہے، اللہ کے سوا کوئی معبود نہیں، اور اللہ سب سے بڑا ہے۔',
    bn: 'আল্লাহ পবিত্র, সকল প্রশংসা আল্লাহর, আল্লাহ ছাড়া কোনো ইলাহ নেই, এবং আল্লাহ সবচেয়ে মহান।',
  }),
  subhan_bihamdihi: ours('Subḥānallāhi wa biḥamdihī, subḥānallāhil-ʿaẓīm.', {
    en: 'Glory be to Allah and praise be to Him; glory be to Allah the Almighty.',
    fr: 'Gloire à Allah et louange à Lui ; gloire à Allah l’Immense.',
    id: 'Mahasuci Allah dan segala puji bagi-Nya; Mahasuci Allah Yang Mahaagung.',
    tr: 'Allah’ı tesbih ederim, hamd O’nadır; yüce Allah’ı tesbih ederim.',
    ur: 'اللہ پاک ہے اور اسی کی تعریف ہے؛ عظمت والا اللہ پاک ہے۔',
    bn: 'আল্লাহ পবিত্র এবং প্রশংসা তাঁরই; মহান আল্লাহ পবিত্র।',
  }),
  istighfar: ours('Astaghfirullāhal-ʿaẓīma wa atūbu ilayh.', {
    en: 'I ask forgiveness of Allah the Almighty and turn to Him in repentance.',
    fr: 'Je demande pardon à Allah l’Immense et je me repens à Lui.',
    id: 'Aku memohon ampun kepada Allah Yang Mahaagung dan aku bertobat kepada-Nya.',
    tr: 'Yüce Allah’tan bağışlanma diler ve O’na tövbe ederim.',
    ur: 'میں عظمت والے اللہ سے بخشش مانگتا ہوں اور اسی کی طرف توبہ کرتا ہوں۔',
    bn: 'আমি মহান আল্লাহর কাছে ক্ষমা চাই এবং তাঁর কাছে তওবা করি।',
  }),
  hawqala: ours('Lā ḥawla wa lā quwwata illā billāh.', {
    en: 'There is no might nor power except with Allah.',
    fr: 'Il n’y a de force ni de puissance qu’en Allah.',
    id: 'Tiada daya dan tiada kekuatan kecuali dengan Allah.',
    tr: 'Güç ve kuvvet ancak Allah iledir.',
    ur: 'اللہ کے بغیر نہ کوئی طاقت ہے نہ قوت۔',
    bn: 'আল্লাহর সাহায্য ছাড়া কোনো শক্তি ও সামর্থ্য নেই।',
  }),
  tawhid: TAWHID,
  hasbuna: quran([{ surah: 3, ayah: 173, word: 13 }]),
  yunus: quran([{ surah: 21, ayah: 87, word: 14 }]),
  adada_khalqihi: ADADA,
  rabbighfirli: ours('Rabbighfir lī wa tub ʿalayy, innaka antat-tawwābur-raḥīm.', {
    en: 'My Lord, forgive me and accept my repentance; You are the Accepter of repentance, the Merciful.',
    fr: 'Seigneur, pardonne-moi et accepte mon repentir ; Tu es Celui qui accepte le repentir, le Miséricordieux.',
    id: 'Wahai Tuhanku, ampunilah aku dan terimalah tobatku; Engkaulah Maha Penerima tobat lagi Maha Penyayang.',
    tr: 'Rabbim, beni bağışla ve tövbemi kabul et; tövbeleri kabul eden, merhametli olan Sensin.',
    ur: 'اے میرے رب! مجھے بخش دے اور میری توبہ قبول فرما؛ تو ہی توبہ قبول کرنے والا، رحم کرنے والا ہے۔',
    bn: 'হে আমার রব, আমাকে ক্ষমা করুন এবং আমার তওবা কবুল করুন; আপনিই তওবা কবুলকারী, পরম দয়ালু।',
  }),
  afw: ours('Allāhumma innaka ʿafuwwun tuḥibbul-ʿafwa faʿfu ʿannī.', {
    en: 'O Allah, You are pardoning and love to pardon, so pardon me.',
    fr: 'Ô Allah, Tu es Celui qui pardonne et Tu aimes le pardon, alors pardonne-moi.',
    id: 'Ya Allah, Engkau Maha Pemaaf dan menyukai pemaafan, maka maafkanlah aku.',
    tr: 'Allah’ım, Sen affedicisin, affetmeyi seversin; beni affet.',
    ur: 'اے اللہ! تو بہت معاف کرنے والا ہے اور معاف کرنا پسند کرتا ہے، پس مجھے معاف کر دے۔',
    bn: 'হে আল্লাহ, আপনি ক্ষমাশীল, ক্ষমা করতে ভালোবাসেন; অতএব আমাকে ক্ষমা করুন।',
  }),
  hayy_qayyum: ours('Yā Ḥayyu yā Qayyūm, biraḥmatika astaghīth.', {
    en: 'O Ever-Living, O Sustainer of all, in Your mercy I seek relief.',
    fr: 'Ô Vivant, ô Celui qui subsiste par Lui-même, c’est en Ta miséricorde que je cherche secours.',
    id: 'Wahai Yang Mahahidup, wahai Yang terus-menerus mengurus makhluk-Nya, dengan rahmat-Mu aku memohon pertolongan.',
    tr: 'Ey diri olan, ey her şeyi ayakta tutan! Rahmetinle yardım dilerim.',
    ur: 'اے ہمیشہ زندہ رہنے والے! اے سب کو قائم رکھنے والے! تیری رحمت کے وسیلے سے میں فریاد کرتا ہوں۔',
    bn: 'হে চিরঞ্জীব, হে সবকিছুর ধারক, আপনার রহমতের ওসিলায় আমি সাহায্য প্রার্থনা করছি।',
  }),
  raditu: ours(
    'Raḍītu billāhi rabbā, wa bil-islāmi dīnā, wa bisayyidinā Muḥammadin ṣallallāhu ʿalayhi wa sallama nabiyyā.',
    {
      en: 'I am pleased with Allah as Lord, with Islam as religion, and with our master Muhammad, may Allah bless him and grant him peace, as Prophet.',
      fr: 'Je suis satisfait d’Allah comme Seigneur, de l’islam comme religion et de notre maître Muhammad, qu’Allah le bénisse et le salue, comme Prophète.',
      id: 'Aku rida Allah sebagai Tuhan, Islam sebagai agama, dan junjungan kami Muhammad, semoga Allah melimpahkan selawat dan salam kepadanya, sebagai Nabi.',
      tr: 'Rab olarak Allah’tan, din olarak İslam’dan ve peygamber olarak efendimiz Muhammed’den (Allah ona salât ve selâm etsin) razı oldum.',
      ur: 'میں اللہ کے رب ہونے پر، اسلام کے دین ہونے پر اور ہمارے آقا محمد صلی اللہ علیہ وسلم کے نبی ہونے پر راضی ہوں۔',
      bn: 'আমি আল্লাহকে রব হিসেবে, ইসলামকে দ্বীন হিসেবে এবং আমাদের নেতা মুহাম্মাদ সাল্লাল্লাহু আলাইহি ওয়াসাল্লামকে নবী হিসেবে পেয়ে সন্তুষ্ট।',
    },
  ),
  ainni: ours('Allāhumma aʿinnī ʿalā dhikrika, wa shukrika, wa ḥusni ʿibādatik.', {
    en: 'O Allah, help me to remember You, to thank You and to worship You well.',
    fr: 'Ô Allah, aide-moi à T’évoquer, à Te remercier et à bien T’adorer.',
    id: 'Ya Allah, tolonglah aku untuk mengingat-Mu, bersyukur kepada-Mu, dan beribadah kepada-Mu dengan baik.',
    tr: 'Allah’ım, Seni anmak, Sana şükretmek ve Sana güzelce ibadet etmek için bana yardım et.',
    ur: 'اے اللہ! اپنے ذکر، اپنے شکر اور اپنی اچھی عبادت پر میری مدد فرما۔',
    bn: 'হে আল্লাহ, আপনার যিকির, আপনার শুকরিয়া এবং আপনার সুন্দর ইবাদত করতে আমাকে সাহায্য করুন।',
  }),
  takbir_eid: ours('Allāhu akbar, Allāhu akbar, lā ilāha illallāh, wallāhu akbar, Allāhu akbar, wa lillāhil-ḥamd.', {
    en: 'Allah is the Greatest, Allah is the Greatest; there is no god but Allah; Allah is the Greatest, Allah is the Greatest, and to Allah belongs all praise.',
    fr: 'Allah est le plus Grand, Allah est le plus Grand ; il n’y a de divinité qu’Allah ; Allah est le plus Grand, Allah est le plus Grand, et à Allah la louange.',
    id: 'Allah Mahabesar, Allah Mahabesar; tiada tuhan selain Allah; Allah Mahabesar, Allah Mahabesar, dan bagi Allah segala puji.',
    tr: 'Allah en büyüktür, Allah en büyüktür; Allah’tan başka ilah yoktur; Allah en büyüktür, Allah en büyüktür ve hamd Allah’adır.',
    ur: 'اللہ سب سے بڑا ہے، اللہ سب سے بڑا ہے؛ اللہ کے سوا کوئی معبود نہیں؛ اللہ سب سے بڑا ہے، اللہ سب سے بڑا ہے، اور سب تعریف اللہ ہی کے لیے ہے۔',
    bn: 'আল্লাহ সবচেয়ে মহান, আল্লাহ সবচেয়ে মহান; আল্লাহ ছাড়া কোনো ইলাহ নেই; আল্লাহ সবচেয়ে মহান, আল্লাহ সবচেয়ে মহান, আর সকল প্রশংসা আল্লাহরই।',
  }),
};
