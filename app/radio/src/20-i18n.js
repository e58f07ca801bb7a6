// Texts: English for every key, Arabic for the messages (the static Arabic
// texts are the page's own markup), and one loaded dictionary for the other
// languages.

var EN = {
  app: 'Holy Quran Radio from Cairo', from: 'Live radio and the Quran on your device', back: 'Main site',
  get_apps: 'Get the apps', foot: 'Farsel · Quran radio',
  tab_live: 'Live', tab_tv: 'Makkah & Madinah', tab_lib: 'Offline',
  s_cairo: 'Holy Quran', s_general: 'General Program', s_sawt: 'Sawt Al-Arab', s_sharq: 'Middle East',
  s_jazeera: 'Al Jazeera',
  st_idle: 'Press play to listen live', st_conn: 'Connecting…', st_live: 'Live now',
  st_retry: 'Connection lost, reconnecting in {n} s…',
  st_offline: 'No internet. Will reconnect automatically when it returns.', st_paused: 'Paused',
  st_station: 'Offline radio: {t}',
  st_need_pack: 'No internet, and no recitations saved yet. Prepare the offline radio while you are online.',
  auto_switched: 'Internet lost: playing saved recitations', live_for: 'Listening for {t}',
  sleep_left: 'Stops in {t}', sel: '{n} selected', sel_none: 'Choose at least one surah',
  dl_go: 'Saving {i} of {n}: {s}', dl_done: 'Saved {n} surahs',
  dl_fail: '{n} could not be saved. Check the internet and try again.',
  dl_need_net: 'Saving needs an internet connection.', del_q: 'Remove this recitation from the device?',
  used: '{mb} MB used', imported: '{n} files added',
  tv_unsupported: 'This browser cannot play the live video. Try Chrome, Edge or Safari.',
  tv_lib_fail: 'Could not load the video player. Check the internet and try again.',
  installed: 'Installed', surah: 'Surah', local_file: 'From your device', play: 'Play', pause: 'Pause',
  dm_note: 'Official Maspero player. If it does not start, press play.', dm_open: 'Open on Maspero site',
  dm_close: 'Back to radio', sleep: 'Sleep timer', off: 'Off',
  pack_h: 'Listen without internet',
  pack_p: 'Save a set of short and favourite surahs now, and they will play as a radio when the internet drops.',
  pack_btn: 'Prepare the offline radio',
  off_h: 'No internet connection', off_p: 'Your saved recitations can still play as a nonstop radio.',
  off_btn: 'Play the offline radio',
  ios_h: 'Add to the home screen', ios_p: 'Tap Share, then “Add to Home Screen”, to open the radio like an app.',
  apk_h: 'The Android app', apk_p: 'The radio for phones and car screens, with playback in the background.',
  apk_btn: 'Download the app',
  inst_h: 'Install the radio', inst_p: 'Open it from your home screen or desktop like an app.', inst_btn: 'Install',
  tv_makkah: 'Makkah', tv_makkah_s: 'Holy Quran channel', tv_madinah: 'Madinah', tv_madinah_s: 'Sunnah channel',
  tv_watch: 'Watch live', tv_note: 'Live video from the Two Holy Mosques. It needs a good internet connection.',
  now: 'Now playing', saved_h: 'Saved on this device', saved_empty: 'Nothing saved yet.',
  auto_off: 'Switch to the offline radio automatically when the internet drops',
  add_h: 'Save recitations', reciter: 'Reciter', mushaf: 'Recitation', quick: 'Quick pick',
  q_kahf: 'Al-Kahf', q_yasin: 'Ya-Sin', q_rahman: 'Ar-Rahman', q_waqia: 'Al-Waqiah', q_mulk: 'Al-Mulk',
  q_baqara: 'Al-Baqarah', q_juz30: 'Juz Amma', q_clear: 'Clear', pick_all: 'Choose surahs',
  dl_btn: 'Save selected surahs', stop: 'Stop', import: 'Add MP3 files from your device',
  lib_note: 'Saved files stay on this device only. Recitations come from a public Quran audio library.',
  station: 'Station', maspero: 'Maspero',
};

var AR = {
  st_idle: 'اضغط تشغيل للاستماع للبث المباشر', st_conn: 'جارٍ الاتصال…', st_live: 'بث مباشر الآن',
  st_retry: 'انقطع الاتصال، إعادة المحاولة بعد {n} ث…',
  st_offline: 'لا يوجد إنترنت. سيُعاد الاتصال تلقائيًا عند عودته.', st_paused: 'متوقف مؤقتًا',
  st_station: 'الإذاعة دون إنترنت: {t}',
  st_need_pack: 'لا يوجد إنترنت، ولم تُحفظ تلاوات بعد. جهّز الإذاعة دون إنترنت وأنت متصل.',
  auto_switched: 'انقطع الإنترنت: تشغيل التلاوات المحفوظة', live_for: 'تستمع منذ {t}',
  sleep_left: 'يتوقف بعد {t}', sel: 'تم اختيار {n}', sel_none: 'اختر سورة واحدة على الأقل',
  dl_go: 'حفظ {i} من {n}: {s}', dl_done: 'حُفظت {n} سورة',
  dl_fail: 'تعذّر حفظ {n}. تحقق من الإنترنت وحاول مرة أخرى.',
  dl_need_net: 'الحفظ يحتاج إلى اتصال بالإنترنت.', del_q: 'حذف هذه التلاوة من الجهاز؟',
  used: 'المساحة المستخدمة {mb} م.ب', imported: 'أُضيف {n} ملف',
  tv_unsupported: 'هذا المتصفح لا يستطيع تشغيل البث المرئي. جرّب كروم أو إيدج أو سفاري.',
  tv_lib_fail: 'تعذّر تحميل مشغّل الفيديو. تحقق من الإنترنت وحاول مرة أخرى.',
  installed: 'تم التثبيت', surah: 'سورة', local_file: 'من جهازك', play: 'تشغيل', pause: 'إيقاف مؤقت',
};

// Labels for controls that have no visible text (not part of the
// translated dictionaries).
var ARIA = {
  ar: { vol: 'مستوى الصوت', prev: 'السابق', next: 'التالي', seek: 'موضع التشغيل', del: 'حذف', lang: 'English' },
  en: { vol: 'Volume', prev: 'Previous', next: 'Next', seek: 'Position', del: 'Remove', lang: 'العربية' },
};

// Keys of the parts hidden when the radio is embedded: the translated
// dictionaries leave them out.
var EMBED_ONLY_KEYS = ['app', 'from', 'back', 'foot', 'get_apps', 'inst_h', 'inst_p', 'inst_btn', 'installed',
  'ios_h', 'ios_p', 'apk_h', 'apk_p', 'apk_btn'];

var I18N = { lang: 'ar', loading: '', dict: null, pageAr: {} };

function fill(text, vars) {
  if (!vars) return text;
  return String(text).replace(/\{(\w+)\}/g, function (m, k) {
    return Object.prototype.hasOwnProperty.call(vars, k) ? String(vars[k]) : m;
  });
}

function T(key, vars) {
  var d = I18N.dict || {};
  var order = I18N.lang === 'ar' ? [AR, I18N.pageAr, EN] : [d, EN, AR, I18N.pageAr];
  for (var i = 0; i < order.length; i++) {
    var v = order[i][key];
    if (typeof v === 'string' && v) return fill(v, vars);
  }
  return key;
}

function ariaText(key) {
  return (ARIA[I18N.lang] || ARIA.en)[key];
}

function stationName(st) {
  if (I18N.lang === 'ar') return st.ar;
  var d = I18N.dict || {};
  return d['n_' + st.id] || st.en;
}

function stationSub(st) {
  if (I18N.lang === 'ar') return SUB_AR[st.sub];
  var d = I18N.dict || {};
  return d[st.sub] || SUB_EN[st.sub];
}

function isRtl(lang) {
  return RTL.indexOf(lang) >= 0;
}

// h:mm:ss from one hour, else m:ss.
function clock(sec) {
  sec = Math.max(0, Math.floor(sec || 0));
  var h = Math.floor(sec / 3600), m = Math.floor((sec % 3600) / 60), s = sec % 60;
  var ss = (s < 10 ? '0' : '') + s;
  if (h) return h + ':' + (m < 10 ? '0' : '') + m + ':' + ss;
  return m + ':' + ss;
}
