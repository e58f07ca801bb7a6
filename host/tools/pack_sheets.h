// The rules the app's and the radio's stylesheets share live once in the
// source ("base.css") and are written by the build into each sheet, so each
// page still loads exactly one stylesheet.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "pack_files.h"

inline constexpr std::string_view kSharedSheet = "base.css";
// The line of a sheet that the shared rules take the place of.
inline constexpr std::string_view kSharedMarker = "/* @shared base.css */";

// Replaces the marker line of each of `sheets` that `files` holds with the
// text of the shared sheet, its relative url()s rebased for a sheet in a
// subfolder, and drops the shared sheet from the payload. A held sheet
// without exactly one marker, or a missing shared sheet, is an error, never a
// half sheet. Returns "" or an error text.
std::string writeSharedSheet(Files& files, std::initializer_list<std::string> sheets);
