// Reads back what the installer wrote, through the same system objects a
// user's Windows would use.
#include <windows.h>
#include <shlobj.h>

#include "helpers.h"
#include "system_windows.h"

using plat::win::utf8;
using plat::win::wide;

ShortcutRead readShortcut(const std::string& path) {
  ShortcutRead r;
  // COM is set up for this thread. CoUninitialize runs only when this call succeeded, which
  // includes the already-initialised result, so the thread's COM count stays balanced.
  HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellLinkW* link = nullptr;
  IPersistFile* file = nullptr;
  // Each step runs only if the one before succeeded; if any fails, r comes back as
  // default-constructed.
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link))) &&
      SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
      SUCCEEDED(file->Load(wide(path).c_str(), STGM_READ))) {
    wchar_t buf[MAX_PATH * 2];
    // ok follows GetPath alone. SLGP_RAWPATH returns the target as stored, without expanding
    // environment variables.
    r.ok = SUCCEEDED(link->GetPath(buf, MAX_PATH * 2, nullptr, SLGP_RAWPATH));
    r.target = utf8(buf);
    // buf is cleared before each getter, so a getter that writes nothing yields an empty field
    // instead of the previous one.
    buf[0] = 0;
    link->GetWorkingDirectory(buf, MAX_PATH * 2);
    r.workDir = utf8(buf);
    buf[0] = 0;
    link->GetIconLocation(buf, MAX_PATH * 2, &r.iconIndex);
    r.iconPath = utf8(buf);
    buf[0] = 0;
    link->GetDescription(buf, MAX_PATH * 2);
    r.description = utf8(buf);
  }
  // Released in reverse order of acquisition; the null checks cover interfaces never obtained.
  if (file) file->Release();
  if (link) link->Release();
  if (SUCCEEDED(init)) CoUninitialize();
  return r;
}

std::optional<std::string> readUserText(const std::string& subKey, const std::string& name) {
  wchar_t buf[4096];
  // RegGetValueW takes the size in bytes. RRF_RT_REG_SZ limits the type, so a value stored as
  // another type fails and gives nullopt.
  DWORD size = sizeof buf;
  if (RegGetValueW(HKEY_CURRENT_USER, wide(subKey).c_str(), wide(name).c_str(), RRF_RT_REG_SZ, nullptr, buf, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return utf8(buf);
}

std::optional<std::uint32_t> readUserNumber(const std::string& subKey, const std::string& name) {
  DWORD v = 0, size = sizeof v;
  if (RegGetValueW(HKEY_CURRENT_USER, wide(subKey).c_str(), wide(name).c_str(), RRF_RT_REG_DWORD, nullptr, &v, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return v;
}

std::shared_ptr<void> holdExclusive(const std::string& path) {
  // Backup semantics let the same call hold a folder.
  HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  // Share mode 0 keeps every other opener out while the handle lives; the last copy of the
  // shared_ptr closes it.
  return std::shared_ptr<void>(h, [](void* p) { CloseHandle(p); });
}

std::optional<std::string> readSignInEntry() {
  // The sign-in entry is the FarselApp value under the current user's Run key.
  return readUserText("Software\\Microsoft\\Windows\\CurrentVersion\\Run", "FarselApp");
}
