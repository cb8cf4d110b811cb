#include "platform/sdl/sdl_pads.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <vector>

#include "platform/quote_for_report.h"
#include "platform/system/bounded_file.h"
#include "platform/system/environment.h"
#ifdef _WIN32
#include "platform/system/windows/wide.h"
#endif

namespace {
constexpr Sint16 kStickThreshold = 16384;  // half way: a resting stick never counts
constexpr int kDown = 1, kLeft = 2, kRight = 4, kUp = 8;
// A known pad's buttons as the game's pad buttons, counted from 0 (bit 16 << k): the south
// face button is the second (focus), Start the ninth (pause), Back the tenth (the options);
// the rest are there for the player's own bindings.
constexpr SDL_GameControllerButton kButtonOrder[] = {
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_GUIDE,
    SDL_CONTROLLER_BUTTON_MISC1,
    SDL_CONTROLLER_BUTTON_PADDLE1,
    SDL_CONTROLLER_BUTTON_PADDLE2,
    SDL_CONTROLLER_BUTTON_PADDLE3,
    SDL_CONTROLLER_BUTTON_PADDLE4,
    SDL_CONTROLLER_BUTTON_TOUCHPAD,
};
// The triggers pressed past half count as the two buttons after those.
constexpr int kLeftTriggerButton = 17, kRightTriggerButton = 18;

int StickBits(Sint16 x, Sint16 y) {
  int bits = 0;
  if (y >= kStickThreshold) bits |= kDown;
  if (x <= -kStickThreshold) bits |= kLeft;
  if (x >= kStickThreshold) bits |= kRight;
  if (y <= -kStickThreshold) bits |= kUp;
  return bits;
}
}  // namespace

std::string SdlPads::UserMappingPath() {
#ifdef _WIN32
  // Beside the settings, in %APPDATA%\kelvaro, where Windows programs keep their players' files.
  std::string appData = EnvironmentUtf8(L"APPDATA");
  if (appData.size() <= 2 || appData[1] != ':') return {};
  return appData + "\\kelvaro\\gamecontrollerdb.txt";
#else
  // Only absolute folders count, as the XDG rules say.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path folder;
  if (config != nullptr && config[0] == '/') {
    folder = config;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    folder = std::filesystem::path(home) / ".config";
  } else {
    return {};
  }
  return (folder / "kelvaro" / "gamecontrollerdb.txt").string();
#endif
}

void SdlPads::DropOverlongMappingVariable() {
  if (const char* value = SDL_getenv("SDL_GAMECONTROLLERCONFIG"); value != nullptr) {
    size_t length = std::strlen(value);
    if (length > kMaxMappingBytes) {
      std::fprintf(stderr,
                   "kelvaro: SDL_GAMECONTROLLERCONFIG is %zu bytes long, too long to hold pad "
                   "mappings (%zu MB at most): it is ignored\n",
                   length, kMaxMappingBytes >> 20);
      UnsetEnvironment("SDL_GAMECONTROLLERCONFIG");
    }
  }
  // SDL would read the file this one names whole, and wait on a FIFO: only a regular file up
  // to the same size reaches it.
  if (const char* path = SDL_getenv("SDL_GAMECONTROLLERCONFIG_FILE"); path != nullptr) {
    struct stat info {};
    const char* why = nullptr;
    if (stat(path, &info) != 0) {
      why = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
      why = "not a regular file";
    } else if (info.st_size > static_cast<off_t>(kMaxMappingBytes)) {
      why = "too large to be a pad mapping file (4 MB at most)";
    }
    if (why != nullptr) {
      char quoted[48];
      QuoteForReport(path, quoted, sizeof quoted);
      std::fprintf(stderr, "kelvaro: SDL_GAMECONTROLLERCONFIG_FILE \"%s\": %s: it is ignored\n",
                   quoted, why);
      UnsetEnvironment("SDL_GAMECONTROLLERCONFIG_FILE");
    }
  }
}

void SdlPads::Open() {
  mappingPath_ = UserMappingPath();
  mappingFile_ = MappingFile::Absent;
  mappingsAdded_ = 0;
  if (!mappingPath_.empty()) ReadMappingFile();
  for (int i = 0; i < SDL_NumJoysticks(); ++i) Add(i);
}

// Read here rather than by SDL, which would take a file of any size whole and wait forever on a
// FIFO: only a regular file, and only up to kMaxMappingBytes.
void SdlPads::ReadMappingFile() {
  const char* path = mappingPath_.c_str();
  auto unreadable = [&](const char* why) {
    mappingFile_ = MappingFile::Unreadable;
    std::fprintf(stderr, "kelvaro: the pad mappings in %s could not be read: %s\n",
                 PrintablePath(path).text, why);
  };
  BoundedFile file(path, kMaxMappingBytes);
  if (file.status == BoundedFile::Status::CannotOpen) {
    if (file.error != ENOENT && file.error != ENOTDIR) unreadable(std::strerror(file.error));
    return;
  }
  if (file.status == BoundedFile::Status::NotAFile) {
    unreadable("it is not a regular file");
    return;
  }
  if (file.status == BoundedFile::Status::TooLarge) {
    mappingFile_ = MappingFile::TooLarge;
    std::fprintf(stderr,
                 "kelvaro: %s is too large to be a pad mapping file (%zu bytes; %zu MB at "
                 "most): it is ignored\n",
                 PrintablePath(path).text, file.size, kMaxMappingBytes >> 20);
    return;
  }
  // A file that grows or shrinks meanwhile is read as far as it went when it was looked at.
  std::vector<char> bytes(file.size);
  size_t got = file.ReadAll(bytes.data());
  if (file.error != 0) {
    unreadable(std::strerror(file.error));
    return;
  }
  // SDL refuses a view of no bytes at all; an empty file simply adds nothing.
  int added = got == 0 ? 0
                       : SDL_GameControllerAddMappingsFromRW(
                             SDL_RWFromConstMem(bytes.data(), static_cast<int>(got)), 1);
  if (added < 0) {
    unreadable(SDL_GetError());
    return;
  }
  mappingFile_ = MappingFile::Read;
  mappingsAdded_ = added;
}

void SdlPads::Close() {
  for (Pad& pad : pads_) {
    if (pad.controller != nullptr) {
      SDL_GameControllerClose(pad.controller);
    } else if (pad.joystick != nullptr) {
      SDL_JoystickClose(pad.joystick);
    }
    pad = Pad{};
  }
}

void SdlPads::HandleEvent(const SDL_Event& event) {
  // Mapped pads also send controller events; the joystick ones cover every device once.
  if (event.type == SDL_JOYDEVICEADDED) Add(event.jdevice.which);
  if (event.type == SDL_JOYDEVICEREMOVED) Remove(event.jdevice.which);
}

// A pad that arrives takes the lowest free number; the others keep theirs.
void SdlPads::Add(int deviceIndex) {
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (const Pad& pad : pads_) {
    if (pad.joystick != nullptr && SDL_JoystickInstanceID(pad.joystick) == id) return;
  }
  auto free = std::find_if(pads_.begin(), pads_.end(),
                           [](const Pad& pad) { return pad.joystick == nullptr; });
  if (free == pads_.end()) return;
  if (SDL_IsGameController(deviceIndex)) {
    free->controller = SDL_GameControllerOpen(deviceIndex);
    if (free->controller != nullptr) {
      free->joystick = SDL_GameControllerGetJoystick(free->controller);
      return;
    }
  }
  free->joystick = SDL_JoystickOpen(deviceIndex);
}

void SdlPads::Remove(SDL_JoystickID id) {
  for (Pad& pad : pads_) {
    if (pad.joystick == nullptr || SDL_JoystickInstanceID(pad.joystick) != id) continue;
    if (pad.controller != nullptr) {
      SDL_GameControllerClose(pad.controller);
    } else {
      SDL_JoystickClose(pad.joystick);
    }
    pad = Pad{};
  }
}

int SdlPads::ReadState(int pad) const {
  if (pad < 1 || pad > kMaxPads) return 0;
  const Pad& entry = pads_[static_cast<size_t>(pad - 1)];
  if (entry.controller != nullptr) return ReadController(entry.controller);
  if (entry.joystick != nullptr) return ReadRaw(entry.joystick);
  return 0;
}

int SdlPads::ReadController(SDL_GameController* controller) {
  int bits = StickBits(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX),
                       SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
  auto held = [&](SDL_GameControllerButton button) {
    return SDL_GameControllerGetButton(controller, button) != 0;
  };
  if (held(SDL_CONTROLLER_BUTTON_DPAD_DOWN)) bits |= kDown;
  if (held(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) bits |= kLeft;
  if (held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) bits |= kRight;
  if (held(SDL_CONTROLLER_BUTTON_DPAD_UP)) bits |= kUp;
  for (int k = 0; k < static_cast<int>(std::size(kButtonOrder)); ++k) {
    if (held(kButtonOrder[k])) bits |= 16 << k;
  }
  if (SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT) >= kStickThreshold) {
    bits |= 16 << kLeftTriggerButton;
  }
  if (SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) >= kStickThreshold) {
    bits |= 16 << kRightTriggerButton;
  }
  return bits;
}

int SdlPads::ReadRaw(SDL_Joystick* joystick) {
  int bits = StickBits(SDL_JoystickGetAxis(joystick, 0), SDL_JoystickGetAxis(joystick, 1));
  if (SDL_JoystickNumHats(joystick) > 0) {
    Uint8 hat = SDL_JoystickGetHat(joystick, 0);
    if ((hat & SDL_HAT_DOWN) != 0) bits |= kDown;
    if ((hat & SDL_HAT_LEFT) != 0) bits |= kLeft;
    if ((hat & SDL_HAT_RIGHT) != 0) bits |= kRight;
    if ((hat & SDL_HAT_UP) != 0) bits |= kUp;
  }
  // Buttons from bit 4 up, as far as an int holds them.
  constexpr int kMaxButtons = 27;
  int buttons = std::min(SDL_JoystickNumButtons(joystick), kMaxButtons);
  for (int k = 0; k < buttons; ++k) {
    if (SDL_JoystickGetButton(joystick, k) != 0) bits |= 16 << k;
  }
  return bits;
}

void SdlPads::Describe(std::FILE* out) const {
  const PrintablePath shown(mappingPath_.c_str());
  if (mappingPath_.empty()) {
#ifdef _WIN32
    std::fprintf(out, "pad mapping file: none (APPDATA names no folder)\n");
#else
    std::fprintf(out, "pad mapping file: none (neither XDG_CONFIG_HOME nor HOME is set)\n");
#endif
  } else if (mappingFile_ == MappingFile::Absent) {
    std::fprintf(out, "pad mapping file: %s (there is none)\n", shown.text);
  } else if (mappingFile_ == MappingFile::Unreadable) {
    std::fprintf(out, "pad mapping file: %s (could not be read)\n", shown.text);
  } else if (mappingFile_ == MappingFile::TooLarge) {
    std::fprintf(out, "pad mapping file: %s (too large: ignored)\n", shown.text);
  } else {
    std::fprintf(out, "pad mapping file: %s (%d new mappings)\n", shown.text, mappingsAdded_);
  }
  int count = 0;
  for (size_t i = 0; i < pads_.size(); ++i) {
    const Pad& pad = pads_[i];
    if (pad.joystick == nullptr) continue;
    ++count;
    const char* name = SDL_JoystickName(pad.joystick);
    std::fprintf(out, "pad %zu: %s, %s\n", i + 1, name != nullptr ? name : "(no name)",
                 pad.controller != nullptr ? "mapped (south = focus, Start = pause)"
                                           : "no mapping, read raw");
  }
  if (count == 0) std::fprintf(out, "pads: none plugged in\n");
}
