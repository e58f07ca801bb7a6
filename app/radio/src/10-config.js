// Addresses and fixed tables. The stream addresses come from public
// listings (named in the radio's README); nothing can verify them here.

// The publisher's site, written in by the build (the main front end's too).
var SITE = '@SITE@';
var CFG = {
  // The publisher's radio folder, used when the page runs on the desktop host.
  siteRadio: SITE + '/quran/radio/',
  videoHost: 'https://www.dailymotion.com',
  videoQuery: 'autoplay=1&queue-enable=false&sharing-enable=false&ui-start-screen-info=false',
  broadcasterHost: 'https://www.maspero.eg',
  // hls.js ships in the payload beside the script.
  hlsSrc: 'vendor/hls.min.js',
  apkLink: SITE + '/get.php?f=farsel_apk',
};

var STATIONS = [
  { id: 'cairo', en: 'Holy Quran Radio, Cairo', ar: 'إذاعة القرآن الكريم من القاهرة', sub: 'sub_cairo',
    u: ['https://stream.radiojar.com/8s5u5tpdtwzuv',
        'https://n04.radiojar.com/8s5u5tpdtwzuv'] },
  { id: 'general', en: 'General Program Radio', ar: 'إذاعة البرنامج العام', sub: 'sub_eg',
    dm: 'general', vid: 'x8n6dt3', page: 10 },
  { id: 'sawt', en: 'Sawt Al-Arab Radio', ar: 'إذاعة صوت العرب', sub: 'sub_eg',
    dm: 'sawt', vid: 'x8n6dqq', page: 9 },
  { id: 'sharq', en: 'Middle East Radio', ar: 'إذاعة الشرق الأوسط', sub: 'sub_eg',
    dm: 'sharq', vid: 'x8n6drt', page: 16 },
  { id: 'jazeera', en: 'Al Jazeera', ar: 'قناة الجزيرة', sub: 'sub_live',
    u: ['https://live-hls-web-aja.getaj.net/AJA/index.m3u8',
        'https://live-hls-apps-aja-fa.getaj.net/AJA/index.m3u8',
        'https://live-hls-web-aja.getaj.net/AJA/01.m3u8'] },
];

var SUB_EN = {
  sub_cairo: 'Cairo · live', sub_eg: 'Egyptian Radio · live', sub_live: 'Live audio',
};
var SUB_AR = {
  sub_cairo: 'من القاهرة · بث مباشر', sub_eg: 'الإذاعة المصرية · بث مباشر', sub_live: 'صوت البث المباشر',
};

var TV = [
  { id: 'makkah', key: 'tv_makkah', u: ['https://win.holol.com/live/quran/playlist.m3u8'] },
  { id: 'madinah', key: 'tv_madinah', u: ['https://win.holol.com/live/sunnah/playlist.m3u8'] },
];

var LANGS = ['ar', 'en', 'fr', 'es', 'de', 'pt', 'ru', 'tr', 'fa', 'ur', 'hi', 'bn', 'id', 'zh', 'ja', 'ko',
  'vi', 'ta', 'sw', 'ha'];
var RTL = ['ar', 'fa', 'ur'];

var STORE_KEY = 'quran-radio:v1';
var SAVED_CACHE = 'quran-radio-saved-v1';
var STALL_MS = 12000;
var SLEEP_CHOICES = [0, 15, 30, 60, 90];

function stationById(id) {
  for (var i = 0; i < STATIONS.length; i++) if (STATIONS[i].id === id) return STATIONS[i];
  return null;
}

// Seconds to wait after the n-th failure in a row: 2, 4, 8, 16, then 30.
function backoff(tries) {
  return Math.min(30, Math.pow(2, Math.min(tries, 5)));
}

function isPlaylist(url) {
  return /\.m3u8(\?.*)?$/i.test(url);
}

// The publisher's radio services lie beside the page, except on the desktop
// host, which serves no such thing.
function serviceBase(loc) {
  return loc.hostname === '127.0.0.1' || loc.hostname === 'localhost' ? CFG.siteRadio : '';
}

function withBust(url, now) {
  return url + (url.indexOf('?') >= 0 ? '&' : '?') + '_=' + now;
}
