// Fetching newer payloads from the publisher's site.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

// Serialises update passes (the background updater and "/__farsel/update").
extern std::mutex updMu;

// The publisher's site: FARSEL_SITE when set, else the built-in address.
std::string siteBase();
std::string remoteBase();    // site + "/quran/"
std::string downloadPage();  // site + "/free.php"

// GET with the update client's 60-second limit; the body is cut at `limit`.
// Returns "" or the error (the status line for a non-200 answer).
std::string fetch(const std::string& url, std::size_t limit, std::string& body);

// One update pass. Returns "" or the error text.
std::string checkUpdate();

// Starts the background task: first pass after 20 seconds, then hourly.
void startUpdater();
