// The program's entry point: picks the platform and runs the game from the program's folder.
#include <filesystem>
#include <memory>
#include <system_error>

#include "core/game_context.h"
#include "core/main_loop.h"
#include "platform/sdl/sdl_backend.h"

namespace {
// The assets sit next to the program, so its folder becomes the working folder.
void EnterProgramFolder() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) std::filesystem::current_path(program.parent_path(), error);
}
}  // namespace

int main() {
  EnterProgramFolder();
  std::unique_ptr<PlatformBackend> backend = MakeSdlBackend();
  UseBackend(backend.get());
  int result = RunGame(gGame);
  UseBackend(nullptr);
  return result;
}
