// Entry: serve the payload (or find the instance that does), open the app
// window and stay alive while the front end is in use, or for good in
// background mode. The start-up order lives here: claim a port, choose the
// payload, start the updater, serve.
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "browser.h"
#include "install.h"
#include "lifetime.h"
#include "messages.h"
#include "platform.h"
#include "resident.h"
#include "server.h"
#include "signin.h"
#include "store.h"
#include "updater.h"

namespace {

// Ends the process without running destructors: the server's and the
// updater's threads may still be using the active payload and the embedded
// tree, and nothing needs saving. A sound the host plays ends with it.
[[noreturn]] void end() {
  plat::stopSound();
  std::fflush(stderr);
  std::_Exit(0);
}

bool hasArg(int argc, char** argv, std::string_view arg) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] == arg) return true;
  return false;
}

// The resident host, made on first use and kept to the end: the tray's
// actions refer to it.
Resident& resident(HostState& state, const std::string& url) {
  static Resident* r = [&] {
    auto made = std::make_shared<Resident*>(nullptr);
    plat::TrayActions actions;
    actions.open = [url] { openAppWindow(url); };
    actions.stop = [made] {
      if (*made) (*made)->stopSound();
    };
    actions.quit = [] { end(); };
    actions.resumed = [&state] { state.keeper.wake(); };
    *made = new Resident(state, AlertIo::system([url] { openAppWindow(url); }, actions), plat::dataDir());
    return *made;
  }();
  return *r;
}

// What a serving host does once its own window is gone: while background
// mode is on it stays resident behind its notification-area icon and
// sounds the schedule; otherwise it stays until idle. The mode may change
// either way meanwhile: a schedule posted during the idle wait cuts its
// sleep short, so an entry due right after the mode is turned on and the
// window closed still sounds at its time.
void liveOn(HostState& state, const std::string& url) {
  std::uint64_t seen = 0;
  const auto turnedOn = [&state, &seen] {
    seen = state.keeper.generation();
    return state.keeper.background();
  };
  const IdleClock clock{nowSeconds, [&state, &seen](std::chrono::seconds s) {
                          state.keeper.waitUntil(state.keeper.now() + std::chrono::milliseconds(s).count(), seen);
                        }};
  for (;;) {
    if (turnedOn()) {
      resident(state, url).run();  // returns when the mode is turned off
      plat::hideTray();
      continue;
    }
    if (waitIdle(state.lastRequest, kIdleLimit, clock, turnedOn)) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (uninstallRequested(std::vector<std::string>(argv, argv + argc))) {
    uninstall();
    end();
  }
  // Started at sign-in: no window and no question, only the resident host.
  const bool background = hasArg(argc, argv, "--background");
  if (!background && offerInstall()) end();
  // From here this copy holds its executable and may serve: an update or an
  // uninstall asks it to quit. Ending the process stops the server with it.
  plat::watchQuit(end);

  // Shared with the server's and the updater's threads until the process ends.
  HostState& state = *new HostState();
  state.lastRequest.store(nowSeconds());
  plat::raiseFileLimit();
  const PortClaim port = claimPort();
  if (port.url.empty()) {
    if (!background) plat::warn(std::string(msg::kPortsBusy) + port.status.text());
    end();
  }
  const bool startedHere = port.listener != nullptr;
  if (startedHere) {
    initRoot(state.current);
    state.keeper.load(plat::dataDir());
    state.onSignInChange = [](const Schedule& s) { (void)applySignIn(s); };
    state.updater.start();
    serve(port.listener, state);
  }
  // A resident copy already runs (or the mode is off): nothing to do here.
  if (background) {
    if (startedHere && state.keeper.background()) liveOn(state, port.url);
    end();
  }

  if (std::string browser = findBrowser(); !browser.empty()) {
    const auto opened = std::chrono::steady_clock::now();
    if (plat::runAndWait(browser, appWindowArgs(port.url))) {
      // Background mode outlives the window; without it, a window handed to
      // an already running browser returns at once and the server then stays
      // until the front end goes quiet.
      if ((startedHere && state.keeper.background()) ||
          waitsAfterWindow(startedHere, std::chrono::steady_clock::now() - opened))
        liveOn(state, port.url);
      end();
    }
  }
  plat::openDefault(port.url);
  if (startedHere) liveOn(state, port.url);
  end();
}
