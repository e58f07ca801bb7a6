// Windows side of the platform layer.
#include "platform.h"
#include "release.h"

#include <winsock2.h>
#include <windows.h>
#include <bcrypt.h>
#include <shlobj.h>
#include <winhttp.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "handles_windows.h"
#include "system_windows.h"

namespace plat {
namespace {

using win::bindProc;
using win::Handle;
using win::systemDir;
using win::systemLibrary;
using win::utf8;
using win::wide;

// The system's text for an error code, from `module` when given, formatted
// through the wide-character API so that it survives any code page.
std::string formatError(DWORD code, HMODULE module = nullptr) {
  wchar_t* raw = nullptr;
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                (module ? FORMAT_MESSAGE_FROM_HMODULE : FORMAT_MESSAGE_FROM_SYSTEM);
  DWORD n = FormatMessageW(flags, module, code, 0, reinterpret_cast<wchar_t*>(&raw), 0, nullptr);
  const win::LocalBuffer<wchar_t> msg(raw);
  std::string s = n ? utf8(std::wstring(msg.get(), n)) : "error " + std::to_string(code);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.')) s.pop_back();
  return s;
}

// One argument quoted by the usual rules of a process command line.
std::wstring quoteArg(const std::wstring& a) {
  if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos) return a;
  std::wstring out = L"\"";
  for (std::size_t i = 0;; ++i) {
    std::size_t slashes = 0;
    while (i < a.size() && a[i] == L'\\') ++i, ++slashes;
    if (i == a.size()) {
      out.append(slashes * 2, L'\\');
      break;
    }
    if (a[i] == L'"') {
      out.append(slashes * 2 + 1, L'\\');
    } else {
      out.append(slashes, L'\\');
    }
    out += a[i];
  }
  return out + L"\"";
}

// This process's environment with `vars` set, as a block for CreateProcessW.
std::wstring environmentWith(const std::vector<std::pair<std::string, std::string>>& vars) {
  std::wstring block;
  const std::unique_ptr<wchar_t, decltype(&FreeEnvironmentStringsW)> env(GetEnvironmentStringsW(),
                                                                         &FreeEnvironmentStringsW);
  if (env) {
    for (const wchar_t* e = env.get(); *e; e += wcslen(e) + 1) {
      std::wstring entry(e);
      bool replaced = false;
      for (const auto& [k, v] : vars) {
        std::wstring wk = wide(k) + L"=";
        replaced |= entry.size() >= wk.size() &&
                    CompareStringOrdinal(entry.c_str(), static_cast<int>(wk.size()), wk.c_str(), static_cast<int>(wk.size()), TRUE) == CSTR_EQUAL;
      }
      if (!replaced) block += entry + L'\0';
    }
  }
  for (const auto& [k, v] : vars) block += wide(k) + L"=" + wide(v) + L'\0';
  return block + L'\0';
}

// Starts a process from a command line that is passed on exactly as given.
// `hidden` asks for no window at all (consoles included).
Handle startRaw(const std::wstring& app, std::wstring cmd, bool hidden, const std::wstring* envBlock = nullptr,
                const wchar_t* workDir = nullptr) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  DWORD flags = envBlock ? CREATE_UNICODE_ENVIRONMENT : 0;
  if (hidden) {
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    flags |= CREATE_NO_WINDOW;
  }
  PROCESS_INFORMATION pi{};
  void* envp = envBlock ? const_cast<wchar_t*>(envBlock->c_str()) : nullptr;
  if (!CreateProcessW(app.c_str(), cmd.data(), nullptr, nullptr, FALSE, flags, envp, workDir, &si, &pi))
    return nullptr;
  Handle thread(pi.hThread);
  return Handle(pi.hProcess);
}

Handle startProcess(const std::string& exe, const std::vector<std::string>& args, bool hidden,
                    const std::wstring* envBlock = nullptr) {
  std::wstring cmd = quoteArg(wide(exe));
  for (const auto& a : args) cmd += L" " + quoteArg(wide(a));
  return startRaw(wide(exe), std::move(cmd), hidden, envBlock);
}

// The libraries of message boxes, shell links and the update client are
// loaded on first use, from the system folder only: importing them would load
// them (and under Wine start its window system) at every start, for a host
// that mostly only serves. They stay loaded for the life of the process: a
// download given up at its deadline may still be inside WinHTTP as the
// process ends.
struct ShellApi {
  decltype(&::MessageBoxW) messageBox;
  decltype(&::SHGetKnownFolderPath) knownFolderPath;
  decltype(&::CoTaskMemFree) taskMemFree;
  decltype(&::CoInitializeEx) initializeCom;
  decltype(&::CoUninitialize) uninitializeCom;
  decltype(&::CoCreateInstance) createInstance;
};

const ShellApi& shellApi() {
  static const ShellApi api = [] {
    ShellApi a{};
    HMODULE user = systemLibrary(L"user32.dll"), shell = systemLibrary(L"shell32.dll"), ole = systemLibrary(L"ole32.dll");
    bindProc(a.messageBox, user, "MessageBoxW");
    bindProc(a.knownFolderPath, shell, "SHGetKnownFolderPath");
    bindProc(a.taskMemFree, ole, "CoTaskMemFree");
    bindProc(a.initializeCom, ole, "CoInitializeEx");
    bindProc(a.uninitializeCom, ole, "CoUninitialize");
    bindProc(a.createInstance, ole, "CoCreateInstance");
    return a;
  }();
  return api;
}

struct WinHttpApi {
  HMODULE module;
  decltype(&::WinHttpOpen) open;
  decltype(&::WinHttpCloseHandle) closeHandle;
  decltype(&::WinHttpCrackUrl) crackUrl;
  decltype(&::WinHttpConnect) connect;
  decltype(&::WinHttpOpenRequest) openRequest;
  decltype(&::WinHttpSetTimeouts) setTimeouts;
  decltype(&::WinHttpSendRequest) sendRequest;
  decltype(&::WinHttpReceiveResponse) receiveResponse;
  decltype(&::WinHttpQueryHeaders) queryHeaders;
  decltype(&::WinHttpReadData) readData;
  bool ok() const {
    return open && closeHandle && crackUrl && connect && openRequest && setTimeouts && sendRequest && receiveResponse &&
           queryHeaders && readData;
  }
};

const WinHttpApi& winHttp() {
  static const WinHttpApi api = [] {
    WinHttpApi a{};
    a.module = systemLibrary(L"winhttp.dll");
    bindProc(a.open, a.module, "WinHttpOpen");
    bindProc(a.closeHandle, a.module, "WinHttpCloseHandle");
    bindProc(a.crackUrl, a.module, "WinHttpCrackUrl");
    bindProc(a.connect, a.module, "WinHttpConnect");
    bindProc(a.openRequest, a.module, "WinHttpOpenRequest");
    bindProc(a.setTimeouts, a.module, "WinHttpSetTimeouts");
    bindProc(a.sendRequest, a.module, "WinHttpSendRequest");
    bindProc(a.receiveResponse, a.module, "WinHttpReceiveResponse");
    bindProc(a.queryHeaders, a.module, "WinHttpQueryHeaders");
    bindProc(a.readData, a.module, "WinHttpReadData");
    return a;
  }();
  return api;
}

std::string knownFolder(REFKNOWNFOLDERID id) {
  const ShellApi& api = shellApi();
  if (!api.knownFolderPath || !api.taskMemFree) return "";
  wchar_t* raw = nullptr;
  const HRESULT hr = api.knownFolderPath(id, 0, nullptr, &raw);
  const std::unique_ptr<wchar_t, decltype(api.taskMemFree)> path(raw, api.taskMemFree);
  return SUCCEEDED(hr) && path ? utf8(path.get()) : "";
}

const wchar_t* kCaption = L"\u0641\u0627\u0631\u0633\u0644";  // فارسل

}  // namespace

std::string env(const char* name) {
  std::wstring w = wide(name);
  std::wstring buf(32768, L'\0');
  DWORD n = GetEnvironmentVariableW(w.c_str(), buf.data(), 32768);
  return n > 0 && n < 32768 ? utf8(buf.substr(0, n)) : "";
}

void setEnv(const std::string& name, const std::string& value) {
  // Through the C runtime, which also sets the process environment, so that
  // getenv and GetEnvironmentVariable agree.
  _wputenv_s(wide(name).c_str(), wide(value).c_str());
}

std::string errorText(int code) { return formatError(static_cast<DWORD>(code)); }

std::string errorText(const std::error_code& ec) {
  if (ec.category() == std::system_category()) return formatError(static_cast<DWORD>(ec.value()));
  return ec.message();
}

std::string_view pathSeparators() { return "\\/"; }

bool equalFold(std::string_view a, std::string_view b) {
  std::wstring x = wide(std::string(a)), y = wide(std::string(b));
  return CompareStringOrdinal(x.c_str(), static_cast<int>(x.size()), y.c_str(), static_cast<int>(y.size()), TRUE) ==
         CSTR_EQUAL;
}

std::string selfPath() {
  std::wstring buf(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  if (n == 0 || n >= buf.size()) return "";
  buf.resize(n);
  const Handle f = win::fileHandle(CreateFileW(buf.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return utf8(buf);
  std::wstring fin(32768, L'\0');
  DWORD m = GetFinalPathNameByHandleW(f.get(), fin.data(), static_cast<DWORD>(fin.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (m == 0 || m >= fin.size()) return utf8(buf);
  fin.resize(m);
  if (fin.starts_with(L"\\\\?\\UNC\\"))
    fin = L"\\\\" + fin.substr(8);
  else if (fin.starts_with(L"\\\\?\\"))
    fin = fin.substr(4);
  return utf8(fin);
}

std::string join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  return (a.back() == '\\' || a.back() == '/') ? a + b : a + "\\" + b;
}

std::string dataDir() {
  if (std::string l = env("LOCALAPPDATA"); !l.empty()) return join(l, "FarselApp");
  std::string base = knownFolder(FOLDERID_LocalAppData);
  return base.empty() ? "FarselApp" : join(base, "FarselApp");
}

bool isFile(const std::string& p) {
  DWORD a = GetFileAttributesW(wide(p).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Edge and Chrome are found through the environment's program folders only.
const std::vector<std::string>& systemBrowsers() {
  static const std::vector<std::string> none;
  return none;
}

std::string nativeName(std::string_view name) {
  std::string p(name);
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

Status mapFile(const std::string& path, std::shared_ptr<const std::string_view>& out) {
  // Deleting stays possible (the store removes old payloads), writing not.
  const Handle f = win::fileHandle(CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                               nullptr, OPEN_EXISTING,
                                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!f) return Status::fail("open " + path + ": " + errorText(GetLastError()));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(f.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
    return Status::fail("open " + path + ": not a plain file");
  const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  if (size == 0) {
    out = std::make_shared<const std::string_view>();
    return {};
  }
  // The view keeps the file and its mapping alive once both handles close.
  const Handle m(CreateFileMappingW(f.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (!m) return Status::fail("map " + path + ": " + errorText(GetLastError()));
  void* p = MapViewOfFile(m.get(), FILE_MAP_READ, 0, 0, 0);
  const DWORD viewErr = GetLastError();
  if (!p) return Status::fail("map " + path + ": " + errorText(viewErr));
  out = std::shared_ptr<const std::string_view>(
      new std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(size)),
      [](const std::string_view* v) {
        UnmapViewOfFile(v->data());
        delete v;
      });
  return {};
}

std::tm localTime(std::time_t t) {
  std::tm tm{};
  localtime_s(&tm, &t);
  return tm;
}

// Sockets are not bounded by a descriptor table here.
void raiseFileLimit() {}

Status prepareListener(std::uintptr_t socket) {
  BOOL one = TRUE;
  if (setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one),
                 sizeof one) != 0)
    return Status::fail(formatError(static_cast<DWORD>(WSAGetLastError())));
  return {};
}

DialogCall dialogCall(Dialog kind, const std::string& text) {
  // Every box: right-aligned, right-to-left reading, brought to the front,
  // task-modal.
  constexpr unsigned common = MB_RIGHT | MB_RTLREADING | MB_SETFOREGROUND | MB_TASKMODAL;
  const unsigned own = kind == Dialog::ask      ? MB_YESNO | MB_ICONQUESTION
                       : kind == Dialog::notice ? MB_ICONINFORMATION
                                                : MB_OK | MB_ICONWARNING;
  return {rightToLeft(text), common | own};
}

namespace {

int showDialog(Dialog kind, const std::string& text) {
  // Without the window system there is no way to ask: a question counts as No.
  if (!shellApi().messageBox) return IDNO;
  const DialogCall call = dialogCall(kind, text);
  return shellApi().messageBox(nullptr, wide(call.text).c_str(), kCaption, call.style);
}

}  // namespace

bool ask(const std::string& text) { return showDialog(Dialog::ask, text) == IDYES; }
void notice(const std::string& text) { showDialog(Dialog::notice, text); }
void warn(const std::string& text) { showDialog(Dialog::warn, text); }

namespace {

// Every running copy holds the first and waits on the second; a copy that
// asks the others to quit sets the event and waits until no copy holds the
// mutex (the name then no longer opens).
const wchar_t* kRunningName = L"Local\\FarselApp.running";
const wchar_t* kQuitName = L"Local\\FarselApp.quit";

}  // namespace

void watchQuit(std::function<void()> onQuit) {
  // Both handles live as long as the process.
  if (!CreateMutexW(nullptr, FALSE, kRunningName)) return;
  HANDLE quit = CreateEventW(nullptr, TRUE, FALSE, kQuitName);
  if (!quit) return;
  std::thread([quit, onQuit = std::move(onQuit)] {
    if (WaitForSingleObject(quit, INFINITE) == WAIT_OBJECT_0) onQuit();
  }).detach();
}

QuitResult requestQuit(std::chrono::milliseconds limit) {
  auto running = [] { return Handle(OpenMutexW(SYNCHRONIZE, FALSE, kRunningName)) != nullptr; };
  QuitResult r;
  if (!running()) return r;
  r.asked = true;
  const Handle quit(OpenEventW(EVENT_MODIFY_STATE, FALSE, kQuitName));
  if (quit) SetEvent(quit.get());
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while ((r.ended = !running()) == false && std::chrono::steady_clock::now() < deadline) Sleep(50);
  // A copy started from now on runs normally.
  if (quit) ResetEvent(quit.get());
  return r;
}

bool runAndWait(const std::string& exe, const std::vector<std::string>& args) {
  const Handle h = startProcess(exe, args, false);
  if (!h) return false;
  WaitForSingleObject(h.get(), INFINITE);
  return true;
}

bool startDetached(const std::string& exe, const std::vector<std::string>& args) {
  return startProcess(exe, args, false) != nullptr;
}

Child::~Child() { kill(); }

bool Child::start(const std::string& exe, const std::vector<std::string>& args,
                  const std::vector<std::pair<std::string, std::string>>& vars) {
  std::wstring block = environmentWith(vars);
  HANDLE h = startProcess(exe, args, true, &block).release();
  handle_ = h ? reinterpret_cast<std::intptr_t>(h) : -1;
  return h != nullptr;
}

void Child::kill() {
  if (handle_ == -1) return;
  TerminateProcess(reinterpret_cast<HANDLE>(handle_), 1);
  wait();
}

int Child::wait() {
  if (handle_ == -1) return -1;
  const Handle h(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
  WaitForSingleObject(h.get(), INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(h.get(), &code);
  return static_cast<int>(code);
}

void removeFoldersLater(const std::vector<std::string>& folders) {
  if (folders.empty()) return;
  const std::wstring sys = systemDir();
  const std::wstring cmdExe = sys.empty() ? L"cmd.exe" : sys + L"\\cmd.exe";
  // About three seconds (echo requests one second apart), then up to sixty
  // rounds of: remove each folder, wait a second, end once none is left (a
  // folder stays while its executable runs). The round is in parentheses:
  // without them Wine's interpreter ends a loop's body at the first "&".
  // The paths reach the interpreter as variables of its environment, each
  // expanded once between double quotes, so that no character of a folder's
  // name ("&", "^", "%") is read as part of the command. Backslashes only: a
  // slash may be read as a switch.
  std::vector<std::pair<std::string, std::string>> vars;
  std::wstring removeEach, whenAllGone;
  for (const auto& f : folders) {
    const std::string name = "FARSEL_REMOVE_" + std::to_string(vars.size() + 1);
    vars.emplace_back(name, nativeName(f));
    const std::wstring quoted = L"\"%" + wide(name) + L"%\"";
    removeEach += L"rmdir /s /q " + quoted + L" 2>nul & ";
    whenAllGone += L"if not exist " + quoted + L" ";
  }
  const std::wstring script = L"ping 127.0.0.1 -n 4 >nul & for /l %i in (1,1,60) do (" + removeEach +
                              L"ping 127.0.0.1 -n 2 >nul & " + whenAllGone + L"exit )";
  // The interpreter takes the rest of its command line verbatim. It runs
  // from the system folder so that its own working folder never keeps a
  // doomed folder alive.
  const std::wstring block = environmentWith(vars);
  startRaw(cmdExe, quoteArg(cmdExe) + L" /q /c " + script, true, &block, sys.empty() ? nullptr : sys.c_str());
}

std::vector<std::string> shortcutPaths(const std::string& name) {
  std::vector<std::string> out;
  for (REFKNOWNFOLDERID id : {FOLDERID_Desktop, FOLDERID_Programs}) {
    std::string dir = knownFolder(id);
    out.push_back(dir.empty() ? "" : join(dir, name + ".lnk"));
  }
  return out;
}

namespace {

// One shell link written through the shell's own object, as Explorer reads it.
Status saveShortcut(const std::string& path, const ShortcutFields& fields) {
  IShellLinkW* rawLink = nullptr;
  HRESULT hr = shellApi().createInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                         reinterpret_cast<void**>(&rawLink));
  if (FAILED(hr)) return Status::fail("shell link: " + formatError(static_cast<DWORD>(hr)));
  const win::ComRef<IShellLinkW> link(rawLink);
  IPersistFile* rawFile = nullptr;
  if (SUCCEEDED(hr)) hr = link->SetPath(wide(fields.target).c_str());
  if (SUCCEEDED(hr)) hr = link->SetWorkingDirectory(wide(fields.workDir).c_str());
  if (SUCCEEDED(hr)) hr = link->SetIconLocation(wide(fields.iconPath).c_str(), fields.iconIndex);
  if (SUCCEEDED(hr)) hr = link->SetDescription(wide(fields.description).c_str());
  if (SUCCEEDED(hr)) hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&rawFile));
  const win::ComRef<IPersistFile> file(SUCCEEDED(hr) ? rawFile : nullptr);
  if (SUCCEEDED(hr)) hr = file->Save(wide(path).c_str(), TRUE);
  if (FAILED(hr)) return Status::fail(path + ": " + formatError(static_cast<DWORD>(hr)));
  return {};
}

// COM on the calling thread while this lives. A thread that already has it
// (in either model) keeps it; each successful start is ended once.
class ComApartment {
 public:
  ComApartment() : init_(shellApi().initializeCom(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComApartment() {
    if (SUCCEEDED(init_)) shellApi().uninitializeCom();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  HRESULT init_;
};

}  // namespace

Status writeShortcuts(const std::string& name, const ShortcutFields& fields) {
  const ShellApi& api = shellApi();
  if (!api.initializeCom || !api.uninitializeCom || !api.createInstance)
    return Status::fail("shell link: " + formatError(ERROR_MOD_NOT_FOUND));
  const ComApartment com;
  for (const std::string& path : shortcutPaths(name))
    if (!path.empty())
      if (Status st = saveShortcut(path, fields); !st.ok()) return st;
  return {};
}

void removeShortcuts(const std::string& name) {
  for (const std::string& path : shortcutPaths(name))
    if (!path.empty()) DeleteFileW(wide(path).c_str());
}

Status writeUserKey(const std::string& subKey, const std::vector<RegValue>& values) {
  HKEY rawKey = nullptr;
  LSTATUS rc =
      RegCreateKeyExW(HKEY_CURRENT_USER, wide(subKey).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &rawKey, nullptr);
  if (rc != ERROR_SUCCESS) return Status::fail("HKCU\\" + subKey + ": " + formatError(static_cast<DWORD>(rc)));
  const win::RegKey key(rawKey);
  for (const auto& v : values) {
    if (v.isNumber) {
      DWORD n = v.number;
      rc = RegSetValueExW(key.get(), wide(v.name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), sizeof n);
    } else {
      std::wstring text = wide(v.text);
      rc = RegSetValueExW(key.get(), wide(v.name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    if (rc != ERROR_SUCCESS) return Status::fail(v.name + ": " + formatError(static_cast<DWORD>(rc)));
  }
  return {};
}

void removeUserKey(const std::string& subKey) {
  std::wstring w = wide(subKey);
  RegDeleteTreeW(HKEY_CURRENT_USER, w.c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, w.c_str());
}

void openDefault(const std::string& url) {
  const std::wstring sys = systemDir();
  std::string rundll = sys.empty() ? "rundll32.exe" : join(utf8(sys), "rundll32.exe");
  startProcess(rundll, {"url.dll,FileProtocolHandler", url}, true);
}

// One WinHTTP session serves every exchange of an update pass (its
// connections are kept alive between files); outside a pass each exchange
// opens its own.
namespace {

struct InternetCloser {
  void operator()(HINTERNET h) const { winHttp().closeHandle(h); }
};
using InternetHandle = std::unique_ptr<void, InternetCloser>;

std::mutex sessionMu;
HINTERNET sessionHandle = nullptr;
int sessionUsers = 0;

HINTERNET openSession() {
  const WinHttpApi& api = winHttp();
  if (!api.ok()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  const std::wstring agent = wide(std::string("FarselApp/") + kHostVersion);
  HINTERNET s = api.open(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, nullptr, nullptr, 0);
  if (!s) s = api.open(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, nullptr, nullptr, 0);
  return s;
}

// One exchange, run on a worker thread so that the caller can give up at the
// deadline: WinHTTP's own time-outs count per step and per packet, so a peer
// that trickles bytes would otherwise hold the exchange (and the update lock)
// for ever. At the deadline the request handle is closed, which cancels the
// blocked call on Windows; the caller returns without waiting for that.
struct Exchange {
  std::mutex mu;
  std::condition_variable cv;
  bool done = false, abandoned = false;
  HINTERNET request = nullptr;
  HttpReply reply;
};

void runExchange(const std::shared_ptr<Exchange>& x, HINTERNET session, const std::string& url, std::size_t maxBytes,
                 int ms) {
  HttpReply r;
  HMODULE winhttp = winHttp().module;
  // The connection is this worker's alone; the request is handed to the
  // waiting caller, which closes it at the deadline, so it is closed by hand
  // under the lock by whichever side comes first.
  InternetHandle c;
  HINTERNET q = nullptr;
  auto finish = [&](bool failed) {
    if (failed) {
      const DWORD e = GetLastError();
      r.err = e == ERROR_WINHTTP_TIMEOUT ? "the operation timed out" : formatError(e, winhttp);
      r.body.clear();
    }
    std::lock_guard lock(x->mu);
    if (q && x->request) winHttp().closeHandle(q);
    x->request = nullptr;
    x->reply = std::move(r);
    x->done = true;
    x->cv.notify_all();
  };

  std::wstring wurl = wide(url);
  URL_COMPONENTS uc{};
  uc.dwStructSize = sizeof uc;
  wchar_t host[256], path[4096];
  uc.lpszHostName = host;
  uc.dwHostNameLength = 256;
  uc.lpszUrlPath = path;
  uc.dwUrlPathLength = 4096;
  uc.dwExtraInfoLength = 1;  // keep the query with the path
  if (!winHttp().crackUrl(wurl.c_str(), 0, 0, &uc)) return finish(true);
  std::wstring target(uc.lpszUrlPath, uc.dwUrlPathLength);
  if (uc.lpszExtraInfo) target.append(uc.lpszExtraInfo, uc.dwExtraInfoLength);

  c.reset(winHttp().connect(session, std::wstring(uc.lpszHostName, uc.dwHostNameLength).c_str(), uc.nPort, 0));
  if (!c) return finish(true);
  q = winHttp().openRequest(c.get(), L"GET", target.c_str(), nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                         uc.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0);
  if (!q) return finish(true);
  winHttp().setTimeouts(q, ms, ms, ms, ms);
  {
    std::lock_guard lock(x->mu);
    if (x->abandoned) {
      winHttp().closeHandle(q);
      q = nullptr;
      SetLastError(ERROR_WINHTTP_TIMEOUT);
      return finish(true);
    }
    x->request = q;
  }
  if (!winHttp().sendRequest(q, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !winHttp().receiveResponse(q, nullptr))
    return finish(true);
  DWORD code = 0, len = sizeof code;
  winHttp().queryHeaders(q, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX, &code, &len,
                      WINHTTP_NO_HEADER_INDEX);
  wchar_t reason[256] = {0};
  len = sizeof reason;
  winHttp().queryHeaders(q, WINHTTP_QUERY_STATUS_TEXT, WINHTTP_HEADER_NAME_BY_INDEX, reason, &len, WINHTTP_NO_HEADER_INDEX);
  r.status = static_cast<int>(code);
  r.statusLine = std::to_string(code);
  if (reason[0]) r.statusLine += " " + utf8(reason);
  while (r.body.size() < maxBytes) {
    char buf[65536];
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(sizeof buf, maxBytes - r.body.size())), got = 0;
    if (!winHttp().readData(q, buf, want, &got)) return finish(true);
    if (got == 0) break;
    r.body.append(buf, got);
  }
  finish(false);
}

}  // namespace

HttpSession::HttpSession() {
  std::lock_guard lock(sessionMu);
  if (sessionUsers++ == 0) sessionHandle = openSession();
  ok_ = sessionHandle != nullptr;
}

HttpSession::~HttpSession() {
  std::lock_guard lock(sessionMu);
  if (--sessionUsers == 0 && sessionHandle) winHttp().closeHandle(sessionHandle), sessionHandle = nullptr;
}

HttpReply httpGet(const std::string& url, std::size_t maxBytes, int timeoutSec) {
  // The worker keeps the session (the pass's one, or its own) open until it ends.
  auto session = std::make_shared<HttpSession>();
  if (!session->ok()) {
    HttpReply r;
    r.err = formatError(GetLastError(), winHttp().module);
    return r;
  }
  HINTERNET s;
  {
    std::lock_guard lock(sessionMu);
    s = sessionHandle;
  }
  const int ms = timeoutSec * 1000;
  auto x = std::make_shared<Exchange>();
  try {
    std::thread([x, session, s, url, maxBytes, ms] { runExchange(x, s, url, maxBytes, ms); }).detach();
  } catch (const std::system_error& e) {
    HttpReply r;
    r.err = "cannot start the download: " + errorText(e.code());
    return r;
  }
  std::unique_lock lock(x->mu);
  if (!x->cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return x->done; })) {
    x->abandoned = true;
    if (x->request) winHttp().closeHandle(x->request), x->request = nullptr;
    HttpReply r;
    r.err = "the operation timed out";
    return r;
  }
  return std::move(x->reply);
}

namespace {

struct AlgorithmCloser {
  void operator()(BCRYPT_ALG_HANDLE a) const { BCryptCloseAlgorithmProvider(a, 0); }
};
struct HashDestroyer {
  void operator()(BCRYPT_HASH_HANDLE h) const { BCryptDestroyHash(h); }
};

}  // namespace

std::string sha256hex(const std::vector<std::string_view>& parts) {
  unsigned char md[32] = {0};
  BCRYPT_ALG_HANDLE rawAlg = nullptr;
  BCRYPT_HASH_HANDLE rawHash = nullptr;
  const bool opened = BCryptOpenAlgorithmProvider(&rawAlg, BCRYPT_SHA256_ALGORITHM, nullptr, 0) == 0;
  const std::unique_ptr<void, AlgorithmCloser> alg(opened ? rawAlg : nullptr);
  const bool created = alg && BCryptCreateHash(alg.get(), &rawHash, nullptr, 0, nullptr, 0, 0) == 0;
  const std::unique_ptr<void, HashDestroyer> hash(created ? rawHash : nullptr);
  if (hash) {
    for (auto p : parts) {
      // BCrypt takes at most 4 GiB per call.
      for (std::size_t off = 0; off < p.size(); off += 1u << 30) {
        ULONG n = static_cast<ULONG>(std::min<std::size_t>(p.size() - off, 1u << 30));
        BCryptHashData(hash.get(), reinterpret_cast<PUCHAR>(const_cast<char*>(p.data() + off)), n, 0);
      }
    }
    BCryptFinishHash(hash.get(), md, sizeof md, 0);
  }
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : md) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

Status writeFileSynced(const std::string& path, std::string_view data) {
  const Handle f = win::fileHandle(
      CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return Status::fail("open " + path + ": " + formatError(GetLastError()));
  std::size_t off = 0;
  while (off < data.size()) {
    DWORD n = static_cast<DWORD>(std::min<std::size_t>(data.size() - off, 1u << 30)), wrote = 0;
    if (!WriteFile(f.get(), data.data() + off, n, &wrote, nullptr))
      return Status::fail("write " + path + ": " + formatError(GetLastError()));
    off += wrote;
  }
  if (!FlushFileBuffers(f.get())) return Status::fail("sync " + path + ": " + formatError(GetLastError()));
  return {};
}

// NTFS journals its folder entries; nothing to flush by hand.
void syncDir(const std::string&) {}

std::error_code renameOver(const std::string& from, const std::string& to) {
  if (!MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return {static_cast<int>(GetLastError()), std::system_category()};
  return {};
}

std::error_code copyOver(const std::string& from, const std::string& to) {
  if (!CopyFileW(wide(from).c_str(), wide(to).c_str(), FALSE)) return {static_cast<int>(GetLastError()), std::system_category()};
  return {};
}

Status renameReplace(const std::string& from, const std::string& to) {
  if (std::error_code ec = renameOver(from, to)) return Status::fail("rename " + from + " " + to + ": " + errorText(ec));
  return {};
}

Status renameFolder(const std::string& from, const std::string& to) {
  const std::wstring a = wide(from), b = wide(to);
  // A virus scanner opens new files without sharing for a moment; the
  // rename then fails with a denial that passes by itself.
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_WRITE_THROUGH)) return {};
    DWORD e = GetLastError();
    if ((e != ERROR_ACCESS_DENIED && e != ERROR_SHARING_VIOLATION && e != ERROR_LOCK_VIOLATION) || attempt == 20)
      return Status::fail("rename " + from + " " + to + ": " + formatError(e));
    Sleep(100);
  }
}

}  // namespace plat
