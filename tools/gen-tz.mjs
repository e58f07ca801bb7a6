#!/usr/bin/env node
// Writes app/src/data/tz.js: IANA zone name -> ISO 3166 country code, and
// each zone's principal place (its name and coordinates) for a first guess
// of where the device is.
// Source: the zone table (zone.tab) of an installed tzdata release, plus the
// old alias names below, each mapped to the country of the place it names
// (not the country of the zone it links to today). An alias takes the place
// of the zone it links to when that zone lies in the same country; otherwise
// (Africa/Timbuktu links to Abidjan) it has no place. Run after a tzdata update:
//   node tools/gen-tz.mjs [tzdir]      (default: $TZDIR or /usr/share/zoneinfo)
import { readFileSync, writeFileSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const ALIASES = {
  AQ: ['Antarctica/South_Pole'],
  AR: ['America/Buenos_Aires', 'America/Catamarca', 'America/Cordoba', 'America/Jujuy', 'America/Mendoza',
    'America/Argentina/ComodRivadavia', 'America/Rosario'],
  AS: ['US/Samoa', 'Pacific/Samoa'],
  AU: ['Australia/ACT', 'Australia/LHI', 'Australia/NSW', 'Australia/North', 'Australia/Queensland',
    'Australia/South', 'Australia/Tasmania', 'Australia/Victoria', 'Australia/West', 'Australia/Yancowinna',
    'Australia/Canberra', 'Australia/Currie'],
  BD: ['Asia/Dacca'],
  BR: ['Brazil/Acre', 'Brazil/DeNoronha', 'Brazil/East', 'Brazil/West', 'America/Porto_Acre'],
  BT: ['Asia/Thimbu'],
  CA: ['Canada/Atlantic', 'Canada/Central', 'Canada/Eastern', 'Canada/Mountain', 'Canada/Newfoundland',
    'Canada/Pacific', 'Canada/Saskatchewan', 'Canada/Yukon', 'America/Montreal', 'America/Nipigon',
    'America/Pangnirtung', 'America/Rainy_River', 'America/Thunder_Bay', 'America/Yellowknife',
    'America/Coral_Harbour'],
  CL: ['Chile/Continental', 'Chile/EasterIsland'],
  CN: ['PRC', 'Asia/Chongqing', 'Asia/Harbin', 'Asia/Kashgar', 'Asia/Chungking'],
  CU: ['Cuba'], CY: ['Europe/Nicosia'], EG: ['Egypt'], ER: ['Africa/Asmera'],
  FM: ['Pacific/Truk', 'Pacific/Yap', 'Pacific/Ponape'],
  FO: ['Atlantic/Faeroe'],
  GB: ['GB', 'GB-Eire', 'Europe/Belfast'],
  GL: ['America/Godthab'], HK: ['Hongkong'], ID: ['Asia/Ujung_Pandang'], IE: ['Eire'],
  IL: ['Israel', 'Asia/Tel_Aviv'],
  IN: ['Asia/Calcutta'], IR: ['Iran'], IS: ['Iceland'], JM: ['Jamaica'], JP: ['Japan'],
  KI: ['Pacific/Enderbury'], KR: ['ROK'], LY: ['Libya'], MD: ['Europe/Tiraspol'], MH: ['Kwajalein'],
  ML: ['Africa/Timbuktu'], MM: ['Asia/Rangoon'],
  MN: ['Asia/Choibalsan', 'Asia/Ulan_Bator'],
  MO: ['Asia/Macao'],
  MX: ['Mexico/BajaNorte', 'Mexico/BajaSur', 'Mexico/General', 'America/Ensenada', 'America/Santa_Isabel'],
  NO: ['Atlantic/Jan_Mayen'], NP: ['Asia/Katmandu'],
  NZ: ['NZ', 'NZ-CHAT'],
  PL: ['Poland'], PT: ['Portugal'], RU: ['W-SU'], SG: ['Singapore'], TM: ['Asia/Ashkhabad'],
  TR: ['Turkey', 'Asia/Istanbul'],
  TW: ['ROC'],
  UA: ['Europe/Uzhgorod', 'Europe/Zaporozhye', 'Europe/Kiev'],
  US: ['Navajo', 'US/Alaska', 'US/Aleutian', 'US/Arizona', 'US/Central', 'US/East-Indiana', 'US/Eastern',
    'US/Hawaii', 'US/Indiana-Starke', 'US/Michigan', 'US/Mountain', 'US/Pacific', 'America/Indianapolis',
    'America/Knox_IN', 'America/Louisville', 'America/Atka', 'America/Fort_Wayne', 'America/Shiprock',
    'Pacific/Johnston'],
  VI: ['America/Virgin'], VN: ['Asia/Saigon'],
};

const dir = process.argv[2] || process.env.TZDIR || '/usr/share/zoneinfo';
const out = join(dirname(fileURLToPath(import.meta.url)), '..', 'app', 'src', 'data', 'tz.js');

function release() {
  for (const f of ['tzdata.zi', '+VERSION']) {
    try {
      const text = readFileSync(join(dir, f), 'utf8');
      const m = f === '+VERSION' ? text.match(/^\s*(\d{4}[a-z])/) : text.match(/^# version (\d{4}[a-z])/m);
      if (m) return m[1];
    } catch { /* try the next file */ }
  }
  throw new Error('cannot tell the tzdata release in ' + dir);
}

const version = release();
if (version < '2025') throw new Error(`tzdata ${version} is older than 2025`);

// "+2343+09025" or "+415100-0873900": degrees, minutes and maybe seconds.
function coords(text) {
  const m = /^([+-])(\d{2})(\d{2})(\d{2})?([+-])(\d{3})(\d{2})(\d{2})?$/.exec(text);
  if (!m) throw new Error('bad zone.tab coordinates: ' + text);
  const deg = (sign, d, mi, se = '0') => (sign === '-' ? -1 : 1) * (+d + mi / 60 + se / 3600);
  // To the hundredth of a degree, about a kilometre: the table's own
  // precision is a minute of arc.
  const round = (v) => Math.round(v * 100) / 100;
  return [round(deg(m[1], m[2], m[3], m[4])), round(deg(m[5], m[6], m[7], m[8]))];
}

// The place a zone is named after: "America/Argentina/Buenos_Aires" is Buenos Aires.
const placeName = (zone) => zone.split('/').at(-1).replace(/_/g, ' ');

const zones = [];
const places = new Map();
for (const line of readFileSync(join(dir, 'zone.tab'), 'utf8').split('\n')) {
  if (!line || line.startsWith('#')) continue;
  const [cc, at, name] = line.split('\t');
  if (!/^[A-Z]{2}$/.test(cc) || !name) throw new Error('bad zone.tab row: ' + line);
  zones.push([name, cc]);
  places.set(name, [placeName(name), ...coords(at)]);
}

// Link lines of the compiled source: "L Asia/Kolkata Asia/Calcutta".
const links = new Map();
for (const line of readFileSync(join(dir, 'tzdata.zi'), 'utf8').split('\n')) {
  const [kind, target, alias] = line.split(' ');
  if (kind === 'L') links.set(alias, target);
}

const map = new Map(zones);
if (map.size !== zones.length) throw new Error('duplicate zone in zone.tab');
let aliases = 0;
for (const [cc, names] of Object.entries(ALIASES)) {
  for (const name of names) {
    if (map.has(name)) throw new Error(`alias ${name} is already a zone`);
    map.set(name, cc);
    aliases++;
  }
}
const countries = new Set(map.values()).size;

for (const [name, cc] of map) {
  if (places.has(name)) continue;
  const target = links.get(name);
  if (target && places.has(target) && map.get(target) === cc) places.set(name, places.get(target));
}
const placeRows = [...map.keys()].filter((name) => places.has(name)).map((name) => {
  // The name is written only where it is not the zone's own (an alias).
  const [place, lat, lon] = places.get(name);
  const own = place === placeName(name) ? '' : `, ${JSON.stringify(place)}`;
  return `  ${JSON.stringify(name)}: [${lat}, ${lon}${own}],`;
});

const body = [...map].map(([name, cc]) => `  ${JSON.stringify(name)}: '${cc}',`).join('\n');
writeFileSync(out, `// Generated by tools/gen-tz.mjs from IANA tzdata ${version} (zone.tab) and the
// backward-compatible alias names; do not edit by hand.
// ${zones.length} zones + ${aliases} aliases = ${map.size} names, ${countries} countries.
export const TZ_RELEASE = '${version}';

export const TZ = {
${body}
};

// The principal place of a zone: [latitude, longitude], and its name where
// that is not the zone's last part with blanks for underscores. ${placeRows.length} names.
export const ZONE_PLACES = {
${placeRows.join('\n')}
};
`);
console.log(`tz.js: tzdata ${version}, ${zones.length} zones + ${aliases} aliases, ${countries} countries`);
