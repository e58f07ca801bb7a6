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
//   transliteration, `en` the English meaning, and `fr` where a French one
//   is given; any other language shows the English.
export const OURS = 'our rendering';

const ours = (tr, en, fr) => ({ by: OURS, tr, en, ...(fr ? { fr } : {}) });
const quran = (parts, basmala = false) => ({ quran: { parts, ...(basmala ? { basmala } : {}) } });

const IKHLAS = quran([[112, 1, 4]], true);
const FALAQ = quran([[113, 1, 5]], true);
const NAS = quran([[114, 1, 6]], true);
const KURSI = quran([[2, 255, 255]]);
const BAQARAH_END = quran([[2, 285, 286]]);
const HASBIYA = quran([{ surah: 9, ayah: 129, word: 3 }]);

const TAWHID_TR = 'Lā ilāha illallāhu waḥdahu lā sharīka lah, lahul-mulku wa lahul-ḥamd, wa huwa ʿalā kulli shayʾin qadīr';
const TAWHID_EN = 'There is no god but Allah alone, without partner. His is the dominion and His is the praise, and He has power over all things';
const TAWHID_FR = 'Il n’y a de divinité qu’Allah, Seul, sans associé. À Lui la royauté et à Lui la louange, et Il est capable de toute chose';
const TAWHID = ours(TAWHID_TR, TAWHID_EN + '.', TAWHID_FR + '.');

const mulk = (tr1, en1, fr1, tr2, en2, fr2) => ours(
  `${tr1} wa ${tr1 === 'Aṣbaḥnā' ? 'aṣbaḥa' : 'amsā'}l-mulku lillāh, wal-ḥamdu lillāh, ${TAWHID_TR.replace(/^L/, 'l')}. ` +
    `Rabbi asʾaluka khayra mā fī ${tr2} wa khayra mā baʿda${tr2 === 'hādhal-yawm' ? 'h' : 'hā'}, ` +
    `wa aʿūdhu bika min sharri mā fī ${tr2} wa sharri mā baʿda${tr2 === 'hādhal-yawm' ? 'h' : 'hā'}. ` +
    'Rabbi aʿūdhu bika minal-kasali wa sūʾil-kibar. Rabbi aʿūdhu bika min ʿadhābin fin-nāri wa ʿadhābin fil-qabr.',
  `${en1}, and the dominion ${en1 === 'We have entered the morning' ? 'enters the morning' : 'enters the evening'} belonging to Allah; praise is to Allah. ` +
    `${TAWHID_EN}. My Lord, I ask You for the good of ${en2} and the good of what follows it, and I seek refuge in You ` +
    `from the evil of ${en2} and the evil of what follows it. My Lord, I seek refuge in You from laziness and the ` +
    'misery of old age. My Lord, I seek refuge in You from a punishment in the Fire and a punishment in the grave.',
  `${fr1}, et la royauté appartient à Allah ; louange à Allah. ${TAWHID_FR}. Seigneur, je Te demande le bien de ${fr2} ` +
    `et le bien de ce qui le suit, et je cherche refuge auprès de Toi contre le mal de ${fr2} et le mal de ce qui le suit. ` +
    'Seigneur, je cherche refuge auprès de Toi contre la paresse et les maux de la vieillesse. Seigneur, je cherche ' +
    'refuge auprès de Toi contre un châtiment dans le Feu et un châtiment dans la tombe.',
);

const SAYYID = ours(
  'Allāhumma anta rabbī lā ilāha illā ant, khalaqtanī wa ana ʿabduk, wa ana ʿalā ʿahdika wa waʿdika mastaṭaʿt, ' +
    'aʿūdhu bika min sharri mā ṣanaʿt, abūʾu laka biniʿmatika ʿalayy, wa abūʾu laka bidhanbī faghfir lī, ' +
    'fa innahū lā yaghfirudh-dhunūba illā ant.',
  'O Allah, You are my Lord; there is no god but You. You created me and I am Your servant, and I hold to Your ' +
    'covenant and Your promise as far as I am able. I seek refuge in You from the evil of what I have done. I ' +
    'acknowledge before You Your favour upon me, and I acknowledge my sin, so forgive me, for none forgives sins but You.',
  'Ô Allah, Tu es mon Seigneur, il n’y a de divinité que Toi. Tu m’as créé et je suis Ton serviteur ; je tiens à Ton ' +
    'pacte et à Ta promesse autant que je le peux. Je cherche refuge auprès de Toi contre le mal que j’ai commis. Je ' +
    'reconnais devant Toi Ton bienfait envers moi et je reconnais mon péché ; pardonne-moi donc, car nul ne pardonne ' +
    'les péchés hormis Toi.',
);

const BISMILLAH = ours(
  'Bismillāhil-ladhī lā yaḍurru maʿasmihī shayʾun fil-arḍi wa lā fis-samāʾ, wa huwas-samīʿul-ʿalīm.',
  'In the name of Allah, with whose name nothing on earth or in the heaven can cause harm, and He is the All-Hearing, the All-Knowing.',
  'Au nom d’Allah, avec le nom de Qui rien ne peut nuire sur la terre ni dans le ciel, et Il est Celui qui entend tout, qui sait tout.',
);

const RADITU = ours(
  'Raḍītu billāhi rabbā, wa bil-islāmi dīnā, wa bi-Muḥammadin ṣallallāhu ʿalayhi wa sallama nabiyyā.',
  'I am pleased with Allah as Lord, with Islam as religion, and with Muhammad, may Allah bless him and grant him peace, as Prophet.',
  'Je suis satisfait d’Allah comme Seigneur, de l’islam comme religion et de Muhammad, qu’Allah le bénisse et le salue, comme Prophète.',
);

const SUBHAN_BIHAMDIHI = ours('Subḥānallāhi wa biḥamdih.', 'Glory be to Allah, and praise be to Him.', 'Gloire à Allah et louange à Lui.');

const ADADA = ours(
  'Subḥānallāhi wa biḥamdihī, ʿadada khalqihī, wa riḍā nafsihī, wa zinata ʿarshihī, wa midāda kalimātih.',
  'Glory be to Allah and praise be to Him, as many times as the number of His creation, as much as pleases Him, as much as the weight of His Throne, and as much as the ink of His words.',
  'Gloire à Allah et louange à Lui, autant que le nombre de Ses créatures, autant qu’il Lui plaît, autant que le poids de Son Trône et autant que l’encre de Ses paroles.',
);

const SUBHANALLAH = ours('Subḥānallāh.', 'Glory be to Allah.', 'Gloire à Allah.');
const ALHAMDULILLAH = ours('Al-ḥamdu lillāh.', 'Praise be to Allah.', 'Louange à Allah.');
const TAKBIR = ours('Allāhu akbar.', 'Allah is the Greatest.', 'Allah est le plus Grand.');

export const ADHKAR = {
  daily_ikhlas_morning: IKHLAS,
  daily_falaq_morning: FALAQ,
  daily_nas_morning: NAS,
  m1: mulk('Aṣbaḥnā', 'We have entered the morning', 'Nous voici au matin', 'hādhal-yawm', 'this day', 'ce jour'),
  m2: SAYYID,
  m3: ours(
    'Allāhumma bika aṣbaḥnā, wa bika amsaynā, wa bika naḥyā, wa bika namūtu, wa ilaykan-nushūr.',
    'O Allah, by You we enter the morning and by You we enter the evening, by You we live and by You we die, and to You is the rising.',
    'Ô Allah, c’est par Toi que nous atteignons le matin et par Toi que nous atteignons le soir, par Toi que nous vivons et par Toi que nous mourons, et vers Toi est la résurrection.',
  ),
  m4: BISMILLAH,
  m5: RADITU,
  m6: HASBIYA,
  m7: ADADA,
  m8: ours(
    'Allāhumma innī asʾalukal-ʿafwa wal-ʿāfiyata fid-dunyā wal-ākhirah. Allāhumma innī asʾalukal-ʿafwa wal-ʿāfiyata ' +
      'fī dīnī wa dunyāya wa ahlī wa mālī. Allāhummastur ʿawrātī, wa āmin rawʿātī. Allāhummaḥfaẓnī min bayni yadayya, ' +
      'wa min khalfī, wa ʿan yamīnī, wa ʿan shimālī, wa min fawqī, wa aʿūdhu biʿaẓamatika an ughtāla min taḥtī.',
    'O Allah, I ask You for pardon and well-being in this world and the Hereafter. O Allah, I ask You for pardon and ' +
      'well-being in my religion and my worldly life, my family and my wealth. O Allah, cover my faults and calm my ' +
      'fears. O Allah, guard me from before me and behind me, on my right and on my left, and from above me, and I ' +
      'seek refuge in Your greatness from being struck down unawares from beneath me.',
    'Ô Allah, je Te demande le pardon et la préservation dans ce monde et dans l’au-delà. Ô Allah, je Te demande le ' +
      'pardon et la préservation dans ma religion et ma vie d’ici-bas, ma famille et mes biens. Ô Allah, couvre mes ' +
      'défauts et apaise mes craintes. Ô Allah, protège-moi par-devant et par-derrière, à ma droite et à ma gauche, et ' +
      'd’au-dessus de moi, et je cherche refuge dans Ta grandeur contre le fait d’être saisi par surprise d’en dessous de moi.',
  ),
  m9: SUBHAN_BIHAMDIHI,
  m10: TAWHID,

  daily_ikhlas_evening: IKHLAS,
  daily_falaq_evening: FALAQ,
  daily_nas_evening: NAS,
  e1: mulk('Amsaynā', 'We have entered the evening', 'Nous voici au soir', 'hādhihil-laylah', 'this night', 'cette nuit'),
  e2: SAYYID,
  e3: ours(
    'Allāhumma bika amsaynā, wa bika aṣbaḥnā, wa bika naḥyā, wa bika namūtu, wa ilaykal-maṣīr.',
    'O Allah, by You we enter the evening and by You we enter the morning, by You we live and by You we die, and to You is the final return.',
    'Ô Allah, c’est par Toi que nous atteignons le soir et par Toi que nous atteignons le matin, par Toi que nous vivons et par Toi que nous mourons, et vers Toi est le retour.',
  ),
  e4: BISMILLAH,
  e5: ours(
    'Aʿūdhu bikalimātillāhit-tāmmāti min sharri mā khalaq.',
    'I seek refuge in the perfect words of Allah from the evil of what He has created.',
    'Je cherche refuge dans les paroles parfaites d’Allah contre le mal de ce qu’Il a créé.',
  ),
  e6: RADITU,
  e7: HASBIYA,
  e8: SUBHAN_BIHAMDIHI,

  ap1: ours(
    'Astaghfirullāh, astaghfirullāh, astaghfirullāh. Allāhumma antas-salāmu wa minkas-salām, tabārakta yā dhal-jalāli wal-ikrām.',
    'I ask Allah’s forgiveness, I ask Allah’s forgiveness, I ask Allah’s forgiveness. O Allah, You are Peace and from You is peace; blessed are You, Possessor of majesty and honour.',
    'Je demande pardon à Allah, je demande pardon à Allah, je demande pardon à Allah. Ô Allah, Tu es la Paix et de Toi vient la paix ; béni sois-Tu, ô Détenteur de la majesté et de la générosité.',
  ),
  ap2: ours(
    `${TAWHID_TR}. Allāhumma lā māniʿa limā aʿṭayt, wa lā muʿṭiya limā manaʿt, wa lā yanfaʿu dhal-jaddi minkal-jadd.`,
    `${TAWHID_EN}. O Allah, none can withhold what You give, and none can give what You withhold, and the riches of the rich avail him nothing against You.`,
    `${TAWHID_FR}. Ô Allah, nul ne peut retenir ce que Tu donnes, nul ne peut donner ce que Tu retiens, et la fortune du fortuné ne lui sert à rien auprès de Toi.`,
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
    'In Your name, my Lord, I lay down my side, and by You I raise it. If You take my soul, have mercy on it, and if You release it, protect it as You protect Your righteous servants.',
    'En Ton nom, mon Seigneur, je m’étends sur le côté, et c’est par Toi que je me relève. Si Tu retiens mon âme, fais-lui miséricorde, et si Tu la renvoies, protège-la comme Tu protèges Tes serviteurs vertueux.',
  ),
  s4: ours(
    'Allāhumma qinī ʿadhābaka yawma tabʿathu ʿibādak.',
    'O Allah, protect me from Your punishment on the Day You resurrect Your servants.',
    'Ô Allah, préserve-moi de Ton châtiment le jour où Tu ressusciteras Tes serviteurs.',
  ),
  s5: ours('Bismika Allāhumma amūtu wa aḥyā.', 'In Your name, O Allah, I die and I live.', 'En Ton nom, ô Allah, je meurs et je vis.'),

  w1: ours(
    'Al-ḥamdu lillāhil-ladhī aḥyānā baʿda mā amātanā wa ilayhin-nushūr.',
    'Praise be to Allah, who gave us life after He had caused us to die, and to Him is the rising.',
    'Louange à Allah qui nous a rendu la vie après nous avoir fait mourir, et vers Lui est la résurrection.',
  ),
  w2: ours(
    'Al-ḥamdu lillāhil-ladhī ʿāfānī fī jasadī, wa radda ʿalayya rūḥī, wa adhina lī bidhikrih.',
    'Praise be to Allah, who gave me well-being in my body, returned my soul to me and allowed me to remember Him.',
    'Louange à Allah qui m’a accordé la santé dans mon corps, m’a rendu mon âme et m’a permis de L’invoquer.',
  ),
  w3: ours(
    `${TAWHID_TR}. Al-ḥamdu lillāh, wa subḥānallāh, wa lā ilāha illallāh, wallāhu akbar, wa lā ḥawla wa lā quwwata illā billāh. Allāhummaghfir lī.`,
    `${TAWHID_EN}. Praise be to Allah, glory be to Allah, there is no god but Allah, Allah is the Greatest, and there is no might nor power except with Allah. O Allah, forgive me.`,
    `${TAWHID_FR}. Louange à Allah, gloire à Allah, il n’y a de divinité qu’Allah, Allah est le plus Grand, et il n’y a de force ni de puissance qu’en Allah. Ô Allah, pardonne-moi.`,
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
    'In the name of Allah I recite over you, from everything that harms you, from the evil of every soul or envious eye. May Allah heal you. In the name of Allah I recite over you.',
    'Au nom d’Allah je te récite la ruqya, contre toute chose qui te nuit, contre le mal de toute âme ou de tout œil envieux. Qu’Allah te guérisse. Au nom d’Allah je te récite la ruqya.',
  ),
  r_healing: ours(
    'Allāhumma rabban-nās, adhhibil-baʾs, ishfihi wa antash-shāfī, lā shifāʾa illā shifāʾuk, shifāʾan lā yughādiru saqamā.',
    'O Allah, Lord of mankind, take away the harm. Heal him, for You are the Healer; there is no healing but Your healing, a healing that leaves no illness behind.',
    'Ô Allah, Seigneur des hommes, fais disparaître le mal. Guéris-le, car Tu es Celui qui guérit ; il n’y a de guérison que Ta guérison, une guérison qui ne laisse aucune maladie.',
  ),
  r_pain: ours(
    'Bismillāh (three times). Aʿūdhu billāhi wa qudratihī min sharri mā ajidu wa uḥādhir (seven times).',
    'In the name of Allah (three times). I seek refuge in Allah and His power from the evil of what I feel and what I fear (seven times).',
    'Au nom d’Allah (trois fois). Je cherche refuge auprès d’Allah et de Sa puissance contre le mal que je ressens et que je redoute (sept fois).',
  ),
};

export const SPOKEN = {
  salawat_sayyidina: ours('Allāhumma ṣalli wa sallim ʿalā sayyidinā Muḥammad.', 'O Allah, send blessings and peace upon our master Muhammad.', 'Ô Allah, prie sur notre maître Muhammad et accorde-lui la paix.'),
  salawat_full: ours(
    'Allāhumma ṣalli ʿalā sayyidinā Muḥammadin wa ʿalā āli sayyidinā Muḥammad.',
    'O Allah, send blessings upon our master Muhammad and upon the family of our master Muhammad.',
    'Ô Allah, prie sur notre maître Muhammad et sur la famille de notre maître Muhammad.',
  ),
  tahlil_rasul: ours('Lā ilāha illallāh, Muḥammadun rasūlullāh.', 'There is no god but Allah; Muhammad is the Messenger of Allah.', 'Il n’y a de divinité qu’Allah ; Muhammad est le Messager d’Allah.'),
  subhanallah: SUBHANALLAH,
  alhamdulillah: ALHAMDULILLAH,
  tahlil: ours('Lā ilāha illallāh.', 'There is no god but Allah.', 'Il n’y a de divinité qu’Allah.'),
  takbir: TAKBIR,
  baqiyat: ours(
    'Subḥānallāh, wal-ḥamdu lillāh, wa lā ilāha illallāh, wallāhu akbar.',
    'Glory be to Allah, praise be to Allah, there is no god but Allah, and Allah is the Greatest.',
    'Gloire à Allah, louange à Allah, il n’y a de divinité qu’Allah, et Allah est le plus Grand.',
  ),
  subhan_bihamdihi: ours('Subḥānallāhi wa biḥamdihī, subḥānallāhil-ʿaẓīm.', 'Glory be to Allah and praise be to Him; glory be to Allah the Almighty.', 'Gloire à Allah et louange à Lui ; gloire à Allah l’Immense.'),
  istighfar: ours('Astaghfirullāhal-ʿaẓīma wa atūbu ilayh.', 'I ask forgiveness of Allah the Almighty and turn to Him in repentance.', 'Je demande pardon à Allah l’Immense et je me repens à Lui.'),
  hawqala: ours('Lā ḥawla wa lā quwwata illā billāh.', 'There is no might nor power except with Allah.', 'Il n’y a de force ni de puissance qu’en Allah.'),
  tawhid: TAWHID,
  hasbuna: quran([{ surah: 3, ayah: 173, word: 13 }]),
  yunus: quran([{ surah: 21, ayah: 87, word: 14 }]),
  adada_khalqihi: ADADA,
  rabbighfirli: ours('Rabbighfir lī wa tub ʿalayy, innaka antat-tawwābur-raḥīm.', 'My Lord, forgive me and accept my repentance; You are the Accepter of repentance, the Merciful.', 'Seigneur, pardonne-moi et accepte mon repentir ; Tu es Celui qui accepte le repentir, le Miséricordieux.'),
  afw: ours('Allāhumma innaka ʿafuwwun tuḥibbul-ʿafwa faʿfu ʿannī.', 'O Allah, You are pardoning and love to pardon, so pardon me.', 'Ô Allah, Tu es Celui qui pardonne et Tu aimes le pardon, alors pardonne-moi.'),
  hayy_qayyum: ours('Yā Ḥayyu yā Qayyūm, biraḥmatika astaghīth.', 'O Ever-Living, O Sustainer of all, in Your mercy I seek relief.', 'Ô Vivant, ô Celui qui subsiste par Lui-même, c’est en Ta miséricorde que je cherche secours.'),
  raditu: ours(
    'Raḍītu billāhi rabbā, wa bil-islāmi dīnā, wa bisayyidinā Muḥammadin ṣallallāhu ʿalayhi wa sallama nabiyyā.',
    'I am pleased with Allah as Lord, with Islam as religion, and with our master Muhammad, may Allah bless him and grant him peace, as Prophet.',
    'Je suis satisfait d’Allah comme Seigneur, de l’islam comme religion et de notre maître Muhammad, qu’Allah le bénisse et le salue, comme Prophète.',
  ),
  ainni: ours('Allāhumma aʿinnī ʿalā dhikrika, wa shukrika, wa ḥusni ʿibādatik.', 'O Allah, help me to remember You, to thank You and to worship You well.', 'Ô Allah, aide-moi à T’évoquer, à Te remercier et à bien T’adorer.'),
  takbir_eid: ours(
    'Allāhu akbar, Allāhu akbar, lā ilāha illallāh, wallāhu akbar, Allāhu akbar, wa lillāhil-ḥamd.',
    'Allah is the Greatest, Allah is the Greatest; there is no god but Allah; Allah is the Greatest, Allah is the Greatest, and to Allah belongs all praise.',
    'Allah est le plus Grand, Allah est le plus Grand ; il n’y a de divinité qu’Allah ; Allah est le plus Grand, Allah est le plus Grand, et à Allah la louange.',
  ),
};
