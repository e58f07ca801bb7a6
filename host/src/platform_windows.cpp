// Windows side of the platform layer.
#include "platform.h"

#include <winsock2.h>
#include <windows.h>
#include <bcrypt.h>
#include <shlobj.h>
#include <winhttp.h>

#include <chrono>

namespace plat {
namespace {

std::wstring wide(const std::string& s) {
  if (s.empty()) return L"";
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string utf8(const std::wstring& w) {
  if (w.empty()) return "";
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::string env(const wchar_t* name) {
  wchar_t buf[32768];
  DWORD n = GetEnvironmentVariableW(name, buf, 32768);
  return n > 0 && n < 32768 ? utf8(std::wstring(buf, n)) : "";
}

// The system's text for an error code, from `module` when given.
std::string errorText(DWORD code, HMODULE module = nullptr) {
  wchar_t* msg = nullptr;
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                (module ? FORMAT_MESSAGE_FROM_HMODULE : FORMAT_MESSAGE_FROM_SYSTEM);
  DWORD n = FormatMessageW(flags, module, code, 0, reinterpret_cast<wchar_t*>(&msg), 0, nullptr);
  std::string s = n ? utf8(std::wstring(msg, n)) : "error " + std::to_string(code);
  if (msg) LocalFree(msg);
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

HANDLE startProcess(const std::string& exe, const std::vector<std::string>& args, DWORD flags) {
  std::wstring cmd = quoteArg(wide(exe));
  for (const auto& a : args) cmd += L" " + quoteArg(wide(a));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::wstring app = wide(exe);
  if (!CreateProcessW(app.c_str(), cmd.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &si, &pi))
    return nullptr;
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

const wchar_t* kCaption = L"\u0641\u0627\u0631\u0633\u0644";  // فارسل

}  // namespace

std::string join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  return (a.back() == '\\' || a.back() == '/') ? a + b : a + "\\" + b;
}

std::string dataDir() {
  if (std::string l = env(L"LOCALAPPDATA"); !l.empty()) return join(l, "FarselApp");
  wchar_t* path = nullptr;
  std::string base;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path))) base = utf8(path);
  if (path) CoTaskMemFree(path);
  return base.empty() ? "FarselApp" : join(base, "FarselApp");
}

bool isFile(const std::string& p) {
  DWORD a = GetFileAttributesW(wide(p).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string env(const char* name) { return env(wide(name).c_str()); }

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
    return Status::fail(errorText(static_cast<DWORD>(WSAGetLastError())));
  return {};
}

int box(const std::string& text, unsigned flags) {
  return MessageBoxW(nullptr, wide(text).c_str(), kCaption, flags | 0x92000);
}

void message(const std::string& text) { MessageBoxW(nullptr, wide(text).c_str(), kCaption, 0x92030); }

bool runAndWait(const std::string& exe, const std::vector<std::string>& args) {
  HANDLE h = startProcess(exe, args, 0);
  if (!h) return false;
  WaitForSingleObject(h, INFINITE);
  CloseHandle(h);
  return true;
}

void openDefault(const std::string& url) {
  wchar_t sys[MAX_PATH];
  UINT n = GetSystemDirectoryW(sys, MAX_PATH);
  std::string rundll = n ? join(utf8(std::wstring(sys, n)), "rundll32.exe") : "rundll32.exe";
  if (HANDLE h = startProcess(rundll, {"url.dll,FileProtocolHandler", url}, CREATE_NO_WINDOW)) CloseHandle(h);
}

HttpSession::HttpSession() = default;
HttpSession::~HttpSession() = default;

HttpReply httpGet(const std::string& url, std::size_t maxBytes, int timeoutSec) {
  HttpReply r;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSec);
  auto remainingMs = [&]() -> int {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
  };
  HMODULE winhttp = GetModuleHandleW(L"winhttp.dll");
  auto fail = [&](HINTERNET a, HINTERNET b, HINTERNET c) {
    DWORD e = GetLastError();
    r.err = e == ERROR_WINHTTP_TIMEOUT || remainingMs() == 0 ? "the operation timed out" : errorText(e, winhttp);
    if (c) WinHttpCloseHandle(c);
    if (b) WinHttpCloseHandle(b);
    if (a) WinHttpCloseHandle(a);
    return r;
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
  if (!WinHttpCrackUrl(wurl.c_str(), 0, 0, &uc)) return fail(nullptr, nullptr, nullptr);
  std::wstring target(uc.lpszUrlPath, uc.dwUrlPathLength);
  if (uc.lpszExtraInfo) target.append(uc.lpszExtraInfo, uc.dwExtraInfoLength);

  HINTERNET s = WinHttpOpen(L"FarselApp/2.6.0", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, nullptr, nullptr, 0);
  if (!s) s = WinHttpOpen(L"FarselApp/2.6.0", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, nullptr, nullptr, 0);
  if (!s) return fail(nullptr, nullptr, nullptr);
  auto limit = [&](HINTERNET h) {
    int ms = remainingMs();
    WinHttpSetTimeouts(h, ms, ms, ms, ms);
  };
  limit(s);
  HINTERNET c = WinHttpConnect(s, std::wstring(uc.lpszHostName, uc.dwHostNameLength).c_str(), uc.nPort, 0);
  if (!c) return fail(s, nullptr, nullptr);
  HINTERNET q = WinHttpOpenRequest(c, L"GET", target.c_str(), nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                   uc.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0);
  if (!q) return fail(s, c, nullptr);
  limit(q);
  if (!WinHttpSendRequest(q, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !WinHttpReceiveResponse(q, nullptr))
    return fail(s, c, q);
  DWORD code = 0, len = sizeof code;
  WinHttpQueryHeaders(q, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX, &code, &len,
                      WINHTTP_NO_HEADER_INDEX);
  wchar_t reason[256] = {0};
  len = sizeof reason;
  WinHttpQueryHeaders(q, WINHTTP_QUERY_STATUS_TEXT, WINHTTP_HEADER_NAME_BY_INDEX, reason, &len, WINHTTP_NO_HEADER_INDEX);
  r.status = static_cast<int>(code);
  r.statusLine = std::to_string(code);
  if (reason[0]) r.statusLine += " " + utf8(reason);
  while (r.body.size() < maxBytes) {
    if (remainingMs() == 0) {
      SetLastError(ERROR_WINHTTP_TIMEOUT);
      return fail(s, c, q);
    }
    limit(q);
    char buf[65536];
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(sizeof buf, maxBytes - r.body.size())), got = 0;
    if (!WinHttpReadData(q, buf, want, &got)) return fail(s, c, q);
    if (got == 0) break;
    r.body.append(buf, got);
  }
  WinHttpCloseHandle(q);
  WinHttpCloseHandle(c);
  WinHttpCloseHandle(s);
  return r;
}

std::string sha256hex(const std::vector<std::string_view>& parts) {
  BCRYPT_ALG_HANDLE alg = nullptr;
  BCRYPT_HASH_HANDLE h = nullptr;
  unsigned char md[32] = {0};
  if (BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0) == 0) {
    if (BCryptCreateHash(alg, &h, nullptr, 0, nullptr, 0, 0) == 0) {
      for (auto p : parts) {
        // BCrypt takes at most 4 GiB per call.
        for (std::size_t off = 0; off < p.size(); off += 1u << 30) {
          ULONG n = static_cast<ULONG>(std::min<std::size_t>(p.size() - off, 1u << 30));
          BCryptHashData(h, reinterpret_cast<PUCHAR>(const_cast<char*>(p.data() + off)), n, 0);
        }
      }
      BCryptFinishHash(h, md, sizeof md, 0);
      BCryptDestroyHash(h);
    }
    BCryptCloseAlgorithmProvider(alg, 0);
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
  HANDLE f = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return Status::fail("open " + path + ": " + errorText(GetLastError()));
  std::size_t off = 0;
  while (off < data.size()) {
    DWORD n = static_cast<DWORD>(std::min<std::size_t>(data.size() - off, 1u << 30)), wrote = 0;
    if (!WriteFile(f, data.data() + off, n, &wrote, nullptr)) {
      Status e = Status::fail("write " + path + ": " + errorText(GetLastError()));
      CloseHandle(f);
      return e;
    }
    off += wrote;
  }
  if (!FlushFileBuffers(f)) {
    Status e = Status::fail("sync " + path + ": " + errorText(GetLastError()));
    CloseHandle(f);
    return e;
  }
  CloseHandle(f);
  return {};
}

// NTFS journals its folder entries; nothing to flush by hand.
void syncDir(const std::string&) {}

Status renameReplace(const std::string& from, const std::string& to) {
  if (!MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return Status::fail("rename " + from + " " + to + ": " + errorText(GetLastError()));
  return {};
}

}  // namespace plat
