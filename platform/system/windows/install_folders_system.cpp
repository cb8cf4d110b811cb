// Where the running program is and where its screenshots go, on Windows.
#include <system_error>

#include "platform/system/install_folders.h"
#include "platform/system/windows/wide.h"

namespace fs = std::filesystem;

namespace {
// Windows decides by the folder's access list, which no attribute shows: the test is to make a
// file there, one that goes as its handle closes.
bool IsWritableFolder(const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return false;
  fs::path probe = folder / L".kelvaro-write-test";
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}
}  // namespace

bool FindProgramFolder(fs::path& folder, std::string& error) {
  std::wstring program(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
  if (length == 0 || length >= program.size()) {
    error = "cannot tell where the program is (GetModuleFileNameW failed)";
    return false;
  }
  program.resize(length);
  folder = fs::path(program).parent_path();
  return true;
}

// Beside the program when it may write there (an unpacked zip), else under the player's
// %APPDATA%\kelvaro\snapshot (a copy under Program Files); with no APPDATA, the program's own.
fs::path ScreenshotFolderFor(const fs::path& programFolder, bool dataBesideProgram) {
  std::error_code error;
  fs::path besideProgram = programFolder / "snapshot";
  bool writable = fs::exists(besideProgram, error) ? IsWritableFolder(besideProgram)
                                                   : IsWritableFolder(programFolder);
  if (dataBesideProgram && writable) return besideProgram;
  const wchar_t* appData = _wgetenv(L"APPDATA");
  if (appData == nullptr || !fs::path(appData).is_absolute()) return besideProgram;
  return fs::path(appData) / L"kelvaro" / L"snapshot";
}
