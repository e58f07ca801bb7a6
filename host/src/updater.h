// Fetching newer payloads from the publisher's site.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "status.h"

// The publisher's download page: FARSEL_SITE (else the built-in site
// address) + "/free.php". Updates come from the site's "/quran/".
std::string downloadPage();

// GET with the update client's 60-second limit; the body is cut at `limit`.
// A non-200 answer fails with its status line.
Status fetch(const std::string& url, std::size_t limit, std::string& body);

// One update pass, run on the caller's thread; passes never overlap.
Status checkUpdate();

// Asks the update worker for a pass. Every request that arrives while a pass
// runs shares the one pass that follows it; `done` is called on the worker's
// thread with that pass's result.
void requestUpdate(std::function<void(const Status&)> done);

// Schedules the background passes on the same worker: the first 20 seconds
// from now, then hourly.
void startUpdater();
