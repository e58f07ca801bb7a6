#include "install.h"

// Installation arrives with a later change; until then the host runs from
// wherever it was started.
bool offerInstall() { return false; }

void uninstall() {}
