// Windows side of the resident host's sounds and notices: the notification
// area's icon with its menu and balloon, and playback through MCI. All of it
// runs on one thread with a hidden window of its own, started on first use;
// user32, shell32, winmm and ole32 are loaded then, not at every start.
#include "platform.h"

#include <winsock2.h>
#include <windows.h>
#include <mmsystem.h>
#include <objbase.h>
#include <shellapi.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "system_windows.h"

namespace plat {
namespace {

using win::bindProc;
using win::systemLibrary;
using win::wide;

template <std::size_t N>
void copyTo(wchar_t (&dst)[N], const std::string& text) {
  const std::wstring w = wide(text);
  const std::size_t n = std::min(w.size(), N - 1);
  w.copy(dst, n);
  dst[n] = L'\0';
}

struct Api {
  decltype(&::RegisterClassExW) registerClass;
  decltype(&::CreateWindowExW) createWindow;
  decltype(&::DefWindowProcW) defWindowProc;
  decltype(&::GetMessageW) getMessage;
  decltype(&::TranslateMessage) translateMessage;
  decltype(&::DispatchMessageW) dispatchMessage;
  decltype(&::PostMessageW) postMessage;
  decltype(&::CreatePopupMenu) createPopupMenu;
  decltype(&::AppendMenuW) appendMenu;
  decltype(&::TrackPopupMenu) trackPopupMenu;
  decltype(&::DestroyMenu) destroyMenu;
  decltype(&::SetForegroundWindow) setForegroundWindow;
  decltype(&::GetCursorPos) getCursorPos;
  decltype(&::LoadImageW) loadImage;
  decltype(&::GetSystemMetrics) getSystemMetrics;
  decltype(&::RegisterWindowMessageW) registerWindowMessage;
  decltype(&::Shell_NotifyIconW) notifyIcon;
  decltype(&::mciSendStringW) mci;
  decltype(&::CoInitializeEx) initializeCom;
  bool windows = false;  // the window functions are all there
};

const Api& api() {
  static const Api a = [] {
    Api x{};
    HMODULE user = systemLibrary(L"user32.dll"), shell = systemLibrary(L"shell32.dll"), mm = systemLibrary(L"winmm.dll"),
            ole = systemLibrary(L"ole32.dll");
    x.windows = bindProc(x.registerClass, user, "RegisterClassExW") & bindProc(x.createWindow, user, "CreateWindowExW") &
                bindProc(x.defWindowProc, user, "DefWindowProcW") & bindProc(x.getMessage, user, "GetMessageW") &
                bindProc(x.translateMessage, user, "TranslateMessage") & bindProc(x.dispatchMessage, user, "DispatchMessageW") &
                bindProc(x.postMessage, user, "PostMessageW") & bindProc(x.createPopupMenu, user, "CreatePopupMenu") &
                bindProc(x.appendMenu, user, "AppendMenuW") & bindProc(x.trackPopupMenu, user, "TrackPopupMenu") &
                bindProc(x.destroyMenu, user, "DestroyMenu") & bindProc(x.setForegroundWindow, user, "SetForegroundWindow") &
                bindProc(x.getCursorPos, user, "GetCursorPos") & bindProc(x.loadImage, user, "LoadImageW") &
                bindProc(x.getSystemMetrics, user, "GetSystemMetrics") &
                bindProc(x.registerWindowMessage, user, "RegisterWindowMessageW");
    bindProc(x.notifyIcon, shell, "Shell_NotifyIconW");
    bindProc(x.mci, mm, "mciSendStringW");
    bindProc(x.initializeCom, ole, "CoInitializeEx");
    return x;
  }();
  return a;
}

constexpr UINT kRunTasks = WM_APP + 1;
constexpr UINT kTrayEvent = WM_APP + 2;
constexpr UINT kIconId = 1;
enum MenuId : UINT { kOpen = 1, kStop, kQuit };
const wchar_t* kAlias = L"farsel_alert";

// The alert thread's state; touched only on that thread, but for `tasks`.
struct Ui {
  std::mutex mu;
  std::deque<std::function<void()>> tasks;
  HWND window = nullptr;
  bool started = false;
  UINT taskbarCreated = 0;
  bool iconShown = false;
  TrayMenu menu;
  TrayActions actions;
  std::function<void()> onBalloonClick;
  bool soundOpen = false;
  std::function<void()> onSoundEnd;
};

Ui& ui() {
  static Ui* u = new Ui();  // its thread runs until the process ends
  return *u;
}

void detached(std::function<void()> f) {
  if (f) std::thread(std::move(f)).detach();
}

NOTIFYICONDATAW iconData() {
  NOTIFYICONDATAW d{};
  d.cbSize = sizeof d;
  d.hWnd = ui().window;
  d.uID = kIconId;
  return d;
}

void addIcon() {
  if (!api().notifyIcon) return;
  NOTIFYICONDATAW d = iconData();
  d.uFlags = NIF_MESSAGE | NIF_TIP | NIF_ICON;
  d.uCallbackMessage = kTrayEvent;
  // The executable's own icon (resource 1), at the small-icon size.
  d.hIcon = static_cast<HICON>(api().loadImage(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                               api().getSystemMetrics(SM_CXSMICON), api().getSystemMetrics(SM_CYSMICON), 0));
  copyTo(d.szTip, "فارسل");
  if (!api().notifyIcon(NIM_ADD, &d)) return;
  d.uVersion = NOTIFYICON_VERSION_4;
  api().notifyIcon(NIM_SETVERSION, &d);
  ui().iconShown = true;
}

void showMenu() {
  Ui& u = ui();
  HMENU m = api().createPopupMenu();
  if (!m) return;
  api().appendMenu(m, MF_STRING, kOpen, wide(u.menu.open).c_str());
  if (!u.menu.next.empty()) api().appendMenu(m, MF_STRING | MF_GRAYED, 0, wide(u.menu.next).c_str());
  if (!u.menu.stop.empty()) api().appendMenu(m, MF_STRING, kStop, wide(u.menu.stop).c_str());
  api().appendMenu(m, MF_SEPARATOR, 0, nullptr);
  api().appendMenu(m, MF_STRING, kQuit, wide(u.menu.quit).c_str());
  POINT at{};
  api().getCursorPos(&at);
  // The menu closes when the user clicks elsewhere only if its owner is in
  // front.
  api().setForegroundWindow(u.window);
  const UINT chosen = static_cast<UINT>(
      api().trackPopupMenu(m, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, u.window, nullptr));
  api().postMessage(u.window, WM_NULL, 0, 0);
  api().destroyMenu(m);
  if (chosen == kOpen) detached(u.actions.open);
  if (chosen == kStop) detached(u.actions.stop);
  if (chosen == kQuit) detached(u.actions.quit);
}

void closeSound(bool report) {
  Ui& u = ui();
  if (!u.soundOpen) return;
  api().mci((std::wstring(L"close ") + kAlias).c_str(), nullptr, 0, nullptr);
  u.soundOpen = false;
  auto done = std::move(u.onSoundEnd);
  u.onSoundEnd = nullptr;
  if (report) detached(std::move(done));
}

LRESULT CALLBACK windowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  Ui& u = ui();
  switch (msg) {
    case kRunTasks: {
      std::deque<std::function<void()>> now;
      {
        std::lock_guard lock(u.mu);
        now.swap(u.tasks);
      }
      for (auto& t : now) t();
      return 0;
    }
    case kTrayEvent:
      // Version 4: the event in the low word of lParam.
      switch (LOWORD(lp)) {
        case WM_CONTEXTMENU:
        case WM_RBUTTONUP:
          showMenu();
          break;
        case NIN_SELECT:
        case NIN_KEYSELECT:
          detached(u.actions.open);
          break;
        case NIN_BALLOONUSERCLICK:
          detached(u.onBalloonClick);
          break;
      }
      return 0;
    case MM_MCINOTIFY:
      closeSound(true);
      return 0;
    case WM_POWERBROADCAST:
      if (wp == PBT_APMRESUMEAUTOMATIC || wp == PBT_APMRESUMESUSPEND) detached(u.actions.resumed);
      return TRUE;
    case WM_TIMECHANGE:
      detached(u.actions.resumed);
      return 0;
  }
  if (msg == u.taskbarCreated && u.taskbarCreated && u.iconShown) {
    // Explorer restarted: the icon must be added again.
    u.iconShown = false;
    addIcon();
    return 0;
  }
  return api().defWindowProc(w, msg, wp, lp);
}

// Starts the alert thread once; false when the window system is missing.
bool startUi() {
  Ui& u = ui();
  std::unique_lock lock(u.mu);
  if (u.started) return u.window != nullptr;
  u.started = true;
  if (!api().windows) return false;
  std::promise<HWND> made;
  auto madeFuture = made.get_future();
  lock.unlock();
  std::thread([&made] {
    if (api().initializeCom) api().initializeCom(nullptr, COINIT_APARTMENTTHREADED);  // MCI's MP3 device uses COM
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = windowProc;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = L"FarselAlerts";
    api().registerClass(&cls);
    // A top-level window that is never shown: message-only windows miss the
    // broadcasts (resume from sleep, a restarted taskbar).
    HWND w = api().createWindow(0, cls.lpszClassName, L"Farsel", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                cls.hInstance, nullptr);
    ui().taskbarCreated = api().registerWindowMessage(L"TaskbarCreated");
    made.set_value(w);
    if (!w) return;
    MSG m;
    while (api().getMessage(&m, nullptr, 0, 0) > 0) {
      api().translateMessage(&m);
      api().dispatchMessage(&m);
    }
  }).detach();
  HWND w = madeFuture.get();
  lock.lock();
  u.window = w;
  return w != nullptr;
}

// Runs `task` on the alert thread.
bool post(std::function<void()> task) {
  if (!startUi()) return false;
  Ui& u = ui();
  std::lock_guard lock(u.mu);
  u.tasks.push_back(std::move(task));
  return api().postMessage(u.window, kRunTasks, 0, 0) != 0;
}

// Runs `task` on the alert thread and waits for its answer.
template <class T>
T ask(std::function<T()> task, T fallback) {
  auto p = std::make_shared<std::promise<T>>();
  auto f = p->get_future();
  if (!post([p, task = std::move(task)] { p->set_value(task()); })) return fallback;
  return f.get();
}

constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kRunValue = "FarselApp";

}  // namespace

bool playSound(const std::string& path, std::function<void()> onEnd) {
  if (!api().mci) return false;
  return ask<bool>(
      [path, onEnd = std::move(onEnd)]() mutable {
        Ui& u = ui();
        closeSound(true);
        const std::wstring type = path.ends_with(".wav") ? L"waveaudio" : L"mpegvideo";
        const std::wstring open = L"open \"" + wide(path) + L"\" type " + type + L" alias " + kAlias;
        if (api().mci(open.c_str(), nullptr, 0, nullptr) != 0) return false;
        u.soundOpen = true;
        u.onSoundEnd = std::move(onEnd);
        if (api().mci((std::wstring(L"play ") + kAlias + L" notify").c_str(), nullptr, 0, u.window) != 0) {
          closeSound(false);
          return false;
        }
        return true;
      },
      false);
}

void stopSound() {
  if (!ui().started) return;
  ask<bool>([] {
    closeSound(true);
    return true;
  }, false);
}

void notify(const std::string& title, const std::string& body, std::function<void()> onClick) {
  post([title, body, onClick = std::move(onClick)] {
    Ui& u = ui();
    if (!u.iconShown) addIcon();
    if (!u.iconShown) return;
    u.onBalloonClick = onClick;
    NOTIFYICONDATAW d = iconData();
    d.uFlags = NIF_INFO;
    copyTo(d.szInfoTitle, title);
    copyTo(d.szInfo, body.empty() ? title : body);
    d.dwInfoFlags = NIIF_INFO;
    api().notifyIcon(NIM_MODIFY, &d);
  });
}

bool showTray(const TrayMenu& menu, TrayActions actions) {
  return ask<bool>(
      [menu, actions = std::move(actions)]() mutable {
        Ui& u = ui();
        u.menu = menu;
        u.actions = std::move(actions);
        if (!u.iconShown) addIcon();
        return u.iconShown;
      },
      false);
}

void updateTray(const TrayMenu& menu) {
  if (!ui().started) return;
  post([menu] { ui().menu = menu; });
}

void hideTray() {
  if (!ui().started) return;
  post([] {
    Ui& u = ui();
    if (!u.iconShown || !api().notifyIcon) return;
    NOTIFYICONDATAW d = iconData();
    api().notifyIcon(NIM_DELETE, &d);
    u.iconShown = false;
  });
}

Status startAtSignIn(bool on, const std::string& exe) {
  if (on) return writeUserKey(kRunKey, {{kRunValue, "\"" + exe + "\" --background"}});
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(kRunKey).c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return {};
  RegDeleteValueW(key, wide(kRunValue).c_str());
  RegCloseKey(key);
  return {};
}

}  // namespace plat
