// Finding the Chromium-family browser that opens the app window.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The places to look, in order: Edge below ProgramFiles(x86), ProgramFiles
// and LOCALAPPDATA, then Chrome below ProgramFiles, ProgramFiles(x86) and
// LOCALAPPDATA (unset variables are skipped), then the platform's own list.
std::vector<std::string> browserCandidates(const std::function<std::string(const char*)>& env);

// The first candidate that exists and is not a folder, or "".
std::string findBrowser();

// The app window's arguments for the page address `url`, with its own
// profile in the data folder's "browser" (created here when missing).
std::vector<std::string> appWindowArgs(const std::string& url);

// Opens another app window on `url` without waiting for it (or hands the
// address to the default browser when there is no Edge or Chrome).
void openAppWindow(const std::string& url);
