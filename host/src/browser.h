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
