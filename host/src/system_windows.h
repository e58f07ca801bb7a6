// UTF-16 texts and the system's own libraries, for the Windows files of the
// platform layer.
#pragma once

#include <windows.h>

#include <string>

namespace plat::win {

// UTF-8 to the UTF-16 the wide API takes, and back.
inline std::wstring wide(const std::string& s) {
  if (s.empty()) return L"";
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

inline std::string utf8(const std::wstring& w) {
  if (w.empty()) return "";
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// The system folder ("...\System32"); empty when the system will not say.
inline std::wstring systemDir() {
  wchar_t sys[MAX_PATH];
  const UINT n = GetSystemDirectoryW(sys, MAX_PATH);
  return n && n < MAX_PATH ? std::wstring(sys, n) : L"";
}

// A library of the system folder only (never one found elsewhere on the
// search path), loaded for the life of the process; null when it fails.
inline HMODULE systemLibrary(const wchar_t* name) {
  const std::wstring sys = systemDir();
  return sys.empty() ? nullptr : LoadLibraryW((sys + L"\\" + name).c_str());
}

// Points `f` at the library's function `name`; false (and null) when the
// library or the function is missing.
template <class F>
bool bindProc(F& f, HMODULE module, const char* name) {
  f = module ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name))) : nullptr;
  return f != nullptr;
}

}  // namespace plat::win
