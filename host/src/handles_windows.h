// Owners of what Windows hands out, for the Windows files of the platform
// layer: each gives its object back to the system when it goes.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <memory>
#include <type_traits>

namespace plat::win {

struct HandleCloser {
  void operator()(HANDLE h) const { CloseHandle(h); }
};
// A kernel object: a process, a file, a mapping, an event, a mutex.
using Handle = std::unique_ptr<void, HandleCloser>;

// CreateFileW reports failure as INVALID_HANDLE_VALUE rather than null.
inline Handle fileHandle(HANDLE h) { return Handle(h == INVALID_HANDLE_VALUE ? nullptr : h); }

struct KeyCloser {
  void operator()(HKEY k) const { RegCloseKey(k); }
};
using RegKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

struct LocalFreer {
  void operator()(void* p) const { LocalFree(p); }
};
// A buffer the system allocated with LocalAlloc (FormatMessageW's text).
template <class T>
using LocalBuffer = std::unique_ptr<T, LocalFreer>;

struct Releaser {
  void operator()(IUnknown* p) const { p->Release(); }
};
// One reference to a COM object.
template <class T>
using ComRef = std::unique_ptr<T, Releaser>;

}  // namespace plat::win
