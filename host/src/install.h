// Installing the host for the current user and removing it again.
#pragma once

// Offers to install; true when the installed copy now runs in this
// process's place and this one must end.
bool offerInstall();

// Removes the installed copy and the data folder.
void uninstall();
