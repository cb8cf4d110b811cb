#include "platform/sdl/sdl_backend.h"

#include "platform/recording_backend.h"

// Placeholder until the window exists: a platform that fails to start.
std::unique_ptr<PlatformBackend> MakeSdlBackend() {
  auto backend = std::make_unique<RecordingBackend>();
  backend->startupResult = -1;
  return backend;
}
