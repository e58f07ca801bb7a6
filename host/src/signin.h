// Starting the resident host when the user signs in, as the kept schedule
// asks: on while background mode and its start at sign-in are both on.
#pragma once

#include <string>

#include "schedule.h"
#include "status.h"

// The program the entry starts: the installed executable when there is one,
// else this very copy.
std::string signInExe();

// Writes or removes the entry to match `s`.
Status applySignIn(const Schedule& s);
