// The radio application's part of the payload build: its one script made
// from the small source files, its shell id, and its own app-manifest.json.
#pragma once

#include <cstdint>
#include <string>

#include "pack_files.h"

inline constexpr std::string_view kRadioDir = "radio/";
inline constexpr std::string_view kRadioAppId = "quran-radio";

// Rewrites the "radio/" files of `files` in place: "radio/src/*.js" (in name
// order) become one classic script "radio/app.<shell>.js", "radio/app.css"
// becomes "radio/app.<shell>.css", "@SHELL@" is filled in the page and the
// worker, and "radio/app-manifest.json" is added. Returns "" or an error text;
// a payload without "radio/index.html" is left alone.
std::string packRadio(Files& files, std::int64_t built);
