// What both halves of the payload build share: the file map, the digest
// that names a group of files, placeholders filled in, and the manifest
// that lists a tree.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include "manifest.h"

// Payload files by their slash-separated names, in name order.
using Files = std::map<std::string, std::string>;

// Every `from` in `s` replaced by `to`, left to right; a replacement is not
// searched again.
void replaceAll(std::string& s, std::string_view from, std::string_view to);

// `from` replaced by `to` in each of the named files that `files` holds.
void fillIn(Files& files, std::initializer_list<std::string> names, std::string_view from, std::string_view to);

// SHA-256 over the name and content of each file that `keep` accepts (every
// file without it), in name order, as 64 hex digits.
std::string digestOf(const Files& files, const std::function<bool(const std::string&)>& keep = nullptr);

// The manifest of `files` as the app `app` at `shell`, every name listed
// without the leading `dir`; the version is named by the files' digest.
Manifest manifestOf(std::string_view app, const std::string& shell, std::int64_t built, const Files& files,
                    std::string_view dir = "");
