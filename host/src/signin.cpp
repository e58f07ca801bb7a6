#include "signin.h"

#include "install.h"
#include "platform.h"

std::string signInExe() {
  const std::string self = plat::selfPath();
  if (plat::env("LOCALAPPDATA").empty() || isInstalledCopy(self) || !plat::isFile(installedExe())) return self;
  return installedExe();
}

Status applySignIn(const Schedule& s) {
  const bool on = s.background && s.startAtSignIn;
  return plat::startAtSignIn(on, on ? signInExe() : "");
}
