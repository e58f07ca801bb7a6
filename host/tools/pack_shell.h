// The texts the payload build writes into the front end, so that each fact
// has one home: the release number and the publisher's site (from
// package.json, through the build), the worker's install list (every module)
// and the page's preload links (what the first drawing imports).
#pragma once

#include <string>

#include "pack_files.h"

struct ShellFacts {
  std::string release;  // "2.6.0"
  std::string site;     // "https://publisher.example", no trailing slash
};

// Fills "@RELEASE@" and "@SITE@" in the page and the radio's settings.
// Runs before the radio is packed and the build folder is named.
void stampFacts(Files& files, const ShellFacts& facts);

// Fills the module lists of the page ("<!-- @PRELOAD@ -->") and of the worker
// ("/* @MODULES@ */") from the modules under "src/", their paths still under
// "@BUILD@". The preload set starts from the entry module, the modules its
// FIRST table names and the home view (the first drawing's), and follows
// their static imports. Returns "" or an error text.
std::string stampModuleLists(Files& files);
