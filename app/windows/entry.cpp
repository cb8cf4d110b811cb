// The Windows entry point. kelvaro.exe is a window program, so a double click opens no console
// window; started from a console it writes its lines there; a failure with nowhere to write
// (started from Explorer) shows its first line in a message box. The exit status is the same
// as on Linux either way.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/program_main.h"
#include "platform/system/windows/wide.h"

namespace {
bool Usable(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The first line written into `file`, from its start.
std::string FirstLine(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  char line[1024];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!text.empty()) return text;
  }
  return std::string();
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8FromWide(argv[i]));
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  // Handles given by whoever started the program (a pipe, a file, a terminal under Wine) are
  // used as they are; otherwise the console of the program that started this one, if any.
  bool outputSeen = Usable(STD_OUTPUT_HANDLE) || Usable(STD_ERROR_HANDLE);
  if (!outputSeen && AttachConsole(ATTACH_PARENT_PROCESS)) {
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
    outputSeen = true;
  }
  // Nowhere to write: what goes to the standard error is kept for the message box.
  std::wstring kept;
  if (!outputSeen) {
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    if (GetTempPathW(MAX_PATH + 1, folder) != 0 && GetTempFileNameW(folder, L"kel", 0, name) != 0 &&
        _wfreopen(name, L"w+", stderr) != nullptr) {
      kept = name;
    }
  }

  int status = KelvaroMain(argc, pointers.data());

  if (!kept.empty()) {
    std::string line = FirstLine(stderr);
    std::fclose(stderr);
    DeleteFileW(kept.c_str());
    if (status != 0 && !line.empty()) {
      MessageBoxW(nullptr, WideFromUtf8(line).c_str(), L"Kelvaro", MB_OK | MB_ICONERROR);
    }
  }
  return status;
}
