// Entry: serve the payload (or find the instance that does), open the app
// window and stay alive while the front end is in use. The start-up order
// lives here: claim a port, choose the payload, start the updater, serve.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "browser.h"
#include "install.h"
#include "lifetime.h"
#include "messages.h"
#include "platform.h"
#include "server.h"
#include "store.h"
#include "updater.h"

namespace {

// Ends the process without running destructors: the server's and the
// updater's threads may still be using `current` and the embedded tree, and
// nothing needs saving.
[[noreturn]] void end() {
  std::fflush(stderr);
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (uninstallRequested(std::vector<std::string>(argv, argv + argc))) {
    uninstall();
    end();
  }
  if (offerInstall()) end();
  // From here this copy holds its executable and may serve: an update or an
  // uninstall asks it to quit. Ending the process stops the server with it.
  plat::watchQuit(end);

  lastRequest.store(nowSeconds());
  plat::raiseFileLimit();
  const PortClaim port = claimPort();
  if (port.url.empty()) {
    plat::warn(std::string(msg::kPortsBusy) + port.status.text());
    end();
  }
  const bool startedHere = port.listener != nullptr;
  if (startedHere) {
    initRoot();
    startUpdater();
    serve(port.listener);
  }

  if (std::string browser = findBrowser(); !browser.empty()) {
    const std::string profile = plat::join(plat::dataDir(), "browser");
    std::error_code ec;
    std::filesystem::create_directories(plat::pathOf(profile), ec);
    const std::vector<std::string> args = {
        "--app=" + port.url,
        "--user-data-dir=" + profile,
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-background-mode",
        "--autoplay-policy=no-user-gesture-required",
        "--disable-background-timer-throttling",
        "--disable-renderer-backgrounding",
        "--disable-backgrounding-occluded-windows",
    };
    const auto opened = std::chrono::steady_clock::now();
    if (plat::runAndWait(browser, args)) {
      // A window handed to an already running browser returns at once; the
      // server then stays until the front end goes quiet.
      if (waitsAfterWindow(startedHere, std::chrono::steady_clock::now() - opened)) waitIdle(kIdleLimit);
      end();
    }
  }
  plat::openDefault(port.url);
  if (startedHere) waitIdle(kIdleLimit);
  end();
}
