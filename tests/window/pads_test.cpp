// Joypads through SDL's virtual joysticks in the real backend: a pad with a mapping (from
// SDL_GAMECONTROLLERCONFIG or the player's mapping file) is read by its layout, any other as
// raw buttons and axes; pads come and go; and a mapped pad plays the game.
#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/main_loop.h"
#include "game/game_context.h"
#include "input/input.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_backend_internal.h"
#include "player/player.h"
#include "tests/window/sdl_fixture.h"

namespace {
constexpr Uint16 kMappedProduct = 0x4b31, kRawProduct = 0x4b32;
constexpr char kMappedName[] = "Kelvaro test pad";
constexpr char kRawName[] = "Kelvaro raw stick";

// Raw layout of the mapped pad, on purpose unlike the order the game counts raw buttons in:
// south face button on raw button 3, Start on raw button 0, the d-pad on 4..7.
constexpr int kSouth = 3, kStart = 0, kEast = 1, kBack = 2, kDpadUp = 4, kDpadDown = 5,
              kDpadLeft = 6, kDpadRight = 7;
// SDL takes a line from a mapping file only if it names its platform.
std::string MappingFor(const std::string& guid) {
  return guid + "," + kMappedName +
         ",a:b3,b:b1,back:b2,start:b0,dpup:b4,dpdown:b5,dpleft:b6,dpright:b7,"
         "leftx:a0,lefty:a1,rightx:a2,righty:a3,platform:Linux,";
}

// One virtual device: 6 axes, 16 buttons, 1 hat. SDL makes up a layout for a device that
// calls itself a game controller, so the raw one calls itself a joystick of no known kind.
struct VirtualPad {
  SDL_JoystickID id = -1;
  SDL_Joystick* handle = nullptr;

  static VirtualPad Attach(const char* name, Uint16 product) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type =
        product == kMappedProduct ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = 6;
    desc.nbuttons = 16;
    desc.nhats = 1;
    desc.vendor_id = 0x1209;
    desc.product_id = product;
    desc.name = name;
    VirtualPad pad;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return pad;
    pad.handle = SDL_JoystickOpen(index);
    pad.id = SDL_JoystickInstanceID(pad.handle);
    return pad;
  }
  void Detach() {
    SDL_JoystickClose(handle);
    handle = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
  }
  void Button(int button, bool down) {
    SDL_JoystickSetVirtualButton(handle, button, down ? SDL_PRESSED : SDL_RELEASED);
  }
  void Axis(int axis, Sint16 value) { SDL_JoystickSetVirtualAxis(handle, axis, value); }
  void Hat(Uint8 value) { SDL_JoystickSetVirtualHat(handle, 0, value); }
  void Release() {
    for (int b = 0; b < 16; ++b) Button(b, false);
    for (int a = 0; a < 6; ++a) Axis(a, 0);
    Hat(SDL_HAT_CENTERED);
  }
};

// The GUID SDL gives the mapped test pad, found on a joystick subsystem of its own before the
// backend starts (the mappings are read when SDL's game controller part starts).
std::string MappedPadGuid() {
  if (SDL_Init(SDL_INIT_JOYSTICK) != 0) return {};
  VirtualPad pad = VirtualPad::Attach(kMappedName, kMappedProduct);
  char text[64] = {};
  SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(pad.handle), text, sizeof text);
  pad.Detach();
  SDL_Quit();
  return text;
}

enum class MappingSource { Environment, PlayerFile };

class PadFixture : public SdlFixture {
 protected:
  void BeforeStartup() override {
    std::string mapping = MappingFor(MappedPadGuid());
    if (source_ == MappingSource::Environment) {
      setenv("SDL_GAMECONTROLLERCONFIG", mapping.c_str(), 1);
    } else {
      std::filesystem::create_directories(folder_ / "kelvaro");
      std::ofstream(folder_ / "kelvaro" / "gamecontrollerdb.txt") << "# the player's own pads\n"
                                                                  << mapping << "\n";
      setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    }
  }
  void TearDown() override {
    for (VirtualPad& pad : attached_) {
      if (pad.handle != nullptr) pad.Detach();
    }
    SdlFixture::TearDown();
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    unsetenv("XDG_CONFIG_HOME");
  }
  VirtualPad& Plug(const char* name, Uint16 product) {
    attached_.push_back(VirtualPad::Attach(name, product));
    Settle();
    return attached_.back();
  }
  // SDL applies a virtual device's new state, and reports devices coming and going, when the
  // window's events are pumped.
  static void Settle() {
    for (int i = 0; i < 3; ++i) ProcessMessage();
  }

  MappingSource source_ = MappingSource::Environment;
  std::vector<VirtualPad> attached_;
};

struct ReadCase {
  const char* name;
  bool mapped;
  int button = -1;   // raw button held
  int axis = -1;     // raw axis moved
  Sint16 value = 0;  // to this value
  Uint8 hat = SDL_HAT_CENTERED;
  int bits;
};
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class PadReadTest : public PadFixture, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(PadReadTest, ReadsTheLayoutOfAMappedPadAndTheRawStateOfAnyOther) {
  const ReadCase& c = GetParam();
  VirtualPad& pad = c.mapped ? Plug(kMappedName, kMappedProduct) : Plug(kRawName, kRawProduct);
  ASSERT_NE(pad.handle, nullptr) << SDL_GetError();
  EXPECT_EQ(ReadPadState(1), 0);
  if (c.button >= 0) pad.Button(c.button, true);
  if (c.axis >= 0) pad.Axis(c.axis, c.value);
  pad.Hat(c.hat);
  Settle();
  EXPECT_EQ(ReadPadState(1), c.bits);
  EXPECT_EQ(ReadPadState(2), 0);
  pad.Release();
  Settle();
  EXPECT_EQ(ReadPadState(1), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, PadReadTest,
    ::testing::Values(
        ReadCase{"MappedSouthIsTheSecondButton", true, kSouth, -1, 0, SDL_HAT_CENTERED, 32},
        ReadCase{"MappedStartIsTheNinthButton", true, kStart, -1, 0, SDL_HAT_CENTERED, 4096},
        ReadCase{"MappedEastIsTheThirdButton", true, kEast, -1, 0, SDL_HAT_CENTERED, 16 << 2},
        ReadCase{"MappedBackIsTheTenthButton", true, kBack, -1, 0, SDL_HAT_CENTERED, 16 << 9},
        ReadCase{"MappedDpadUp", true, kDpadUp, -1, 0, SDL_HAT_CENTERED, 8},
        ReadCase{"MappedDpadDown", true, kDpadDown, -1, 0, SDL_HAT_CENTERED, 1},
        ReadCase{"MappedDpadLeft", true, kDpadLeft, -1, 0, SDL_HAT_CENTERED, 2},
        ReadCase{"MappedDpadRight", true, kDpadRight, -1, 0, SDL_HAT_CENTERED, 4},
        ReadCase{"MappedStickLeft", true, -1, 0, -32768, SDL_HAT_CENTERED, 2},
        ReadCase{"MappedStickRight", true, -1, 0, 32767, SDL_HAT_CENTERED, 4},
        ReadCase{"MappedStickUp", true, -1, 1, -32768, SDL_HAT_CENTERED, 8},
        ReadCase{"MappedStickDown", true, -1, 1, 32767, SDL_HAT_CENTERED, 1},
        ReadCase{"MappedStickBarelyMoved", true, -1, 0, -10000, SDL_HAT_CENTERED, 0},
        ReadCase{"MappedRightStickIsNoDirection", true, -1, 2, -32768, SDL_HAT_CENTERED, 0},
        ReadCase{"RawButton0", false, 0, -1, 0, SDL_HAT_CENTERED, 16},
        ReadCase{"RawButton1IsFocus", false, 1, -1, 0, SDL_HAT_CENTERED, 32},
        ReadCase{"RawButton3", false, 3, -1, 0, SDL_HAT_CENTERED, 128},
        ReadCase{"RawButton8IsPause", false, 8, -1, 0, SDL_HAT_CENTERED, 4096},
        ReadCase{"RawAxis0Left", false, -1, 0, -32768, SDL_HAT_CENTERED, 2},
        ReadCase{"RawAxis1Down", false, -1, 1, 32767, SDL_HAT_CENTERED, 1},
        ReadCase{"RawHatDown", false, -1, -1, 0, SDL_HAT_DOWN, 1},
        ReadCase{"RawHatLeftUp", false, -1, -1, 0, SDL_HAT_LEFTUP, 2 | 8}),
    [](const ::testing::TestParamInfo<ReadCase>& testInfo) { return testInfo.param.name; });

// The player's mapping file serves as well as the environment.
class PlayerMappingFileTest : public PadFixture {
 protected:
  void SetUp() override {
    source_ = MappingSource::PlayerFile;
    PadFixture::SetUp();
  }
};

TEST_F(PlayerMappingFileTest, MapsThePadItNames) {
  VirtualPad& pad = Plug(kMappedName, kMappedProduct);
  pad.Button(kSouth, true);
  Settle();
  EXPECT_EQ(ReadPadState(1), 32);
  pad.Button(kSouth, false);
  pad.Button(kStart, true);
  Settle();
  EXPECT_EQ(ReadPadState(1), 4096);
}

// The mappings the player supplies are taken up to 4 MB, from the file or the variable; above
// that, or from a FIFO in the file's place, they are refused in one line and the game starts
// without them. Each case starts the platform anew, the mapping line last in what is offered.
class MappingLimitTest : public PadFixture {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/kelvaro_pad_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    std::filesystem::create_directories(folder_ / "kelvaro");
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
  }
};

TEST_F(MappingLimitTest, TakesUpTo4MegabytesAndRefusesMoreInOneLine) {
  constexpr size_t kLimit = size_t{4} << 20;
  enum class Offered { File, Variable, Fifo, NamedFile };
  struct Case {
    const char* name;
    Offered offered;
    size_t bytes;
    bool mapped;
    const char* told;  // what the one line says; null for nothing said
  };
  const Case cases[] = {
      {"file at the limit", Offered::File, kLimit, true, nullptr},
      {"file a byte over", Offered::File, kLimit + 1, false, "too large to be a pad mapping file"},
      {"variable at the limit", Offered::Variable, kLimit, true, nullptr},
      {"variable a byte over", Offered::Variable, kLimit + 1, false, "too long"},
      {"FIFO in the file's place", Offered::Fifo, 0, false, "not a regular file"},
      {"file named by the variable at the limit", Offered::NamedFile, kLimit, true, nullptr},
      {"file named by the variable a byte over", Offered::NamedFile, kLimit + 1, false,
       "too large to be a pad mapping file"},
  };
  const std::filesystem::path namedFile = folder_ / "named_mappings.txt";
  const std::filesystem::path file = folder_ / "kelvaro" / "gamecontrollerdb.txt";
  const std::string mapping = MappingFor(MappedPadGuid()) + "\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(file);
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    unsetenv("SDL_GAMECONTROLLERCONFIG_FILE");
    // Comment lines up to the size, then the mapping.
    std::string text;
    if (c.offered != Offered::Fifo) {
      const std::string comment = "# " + std::string(77, '-') + "\n";
      const size_t filled = c.bytes - mapping.size();
      while (text.size() + comment.size() <= filled) text += comment;
      if (text.size() < filled) text.append(filled - text.size() - 1, '#') += '\n';
      text += mapping;
      ASSERT_EQ(text.size(), c.bytes);
    }
    const char* variable = c.offered == Offered::NamedFile ? "SDL_GAMECONTROLLERCONFIG_FILE"
                                                           : "SDL_GAMECONTROLLERCONFIG";
    const std::string named = c.offered == Offered::Variable || c.offered == Offered::NamedFile
                                  ? std::string(variable)
                                  : file.string();
    if (c.offered == Offered::File) std::ofstream(file, std::ios::binary) << text;
    if (c.offered == Offered::NamedFile) {
      std::ofstream(namedFile, std::ios::binary) << text;
      setenv("SDL_GAMECONTROLLERCONFIG_FILE", namedFile.c_str(), 1);
    }
    if (c.offered == Offered::Variable) setenv("SDL_GAMECONTROLLERCONFIG", text.c_str(), 1);
    if (c.offered == Offered::Fifo) {
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    }

    backend_ = MakeSdlBackend({});
    UseBackend(backend_.get());
    ChangeWindowMode(1);
    SetScreenMode(640, 480, 32, 60);
    testing::internal::CaptureStderr();
    int started = PlatformStartup();
    std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(started, 0) << said;
    std::vector<std::string> lines;
    for (size_t at = 0, end = 0; at < said.size(); at = end + 1) {
      end = std::min(said.find('\n', at), said.size());
      if (said.find(named, at) < end) lines.push_back(said.substr(at, end - at));
    }
    if (c.told == nullptr) {
      EXPECT_TRUE(lines.empty()) << said;
    } else {
      EXPECT_EQ(lines.size(), 1u) << said;
      EXPECT_TRUE(!lines.empty() && lines[0].find(c.told) != std::string::npos) << said;
      EXPECT_EQ(getenv(variable), nullptr);
    }

    // South is raw button 3: the game's second button when mapped, its fourth when read raw.
    VirtualPad& pad = Plug(kMappedName, kMappedProduct);
    ASSERT_NE(pad.handle, nullptr) << SDL_GetError();
    pad.Button(kSouth, true);
    Settle();
    EXPECT_EQ(ReadPadState(1), c.mapped ? 32 : 16 << 3);
    pad.Detach();
    attached_.clear();
    PlatformShutdown();
    UseBackend(nullptr);
    backend_.reset();
  }
}

// Four pads at most, numbered in the order they arrive; a pad that leaves frees its number
// for the next one, and the others keep theirs.
TEST_F(PadFixture, PadsComeAndGoAndKeepTheirNumbers) {
  for (int i = 0; i < 5; ++i) Plug(kRawName, static_cast<Uint16>(kRawProduct + i));
  // Each pad holds a different raw button: pad n shows bit 16 << n.
  for (int i = 0; i < 5; ++i) attached_[static_cast<size_t>(i)].Button(i, true);
  Settle();
  for (int pad = 1; pad <= 4; ++pad) EXPECT_EQ(ReadPadState(pad), 16 << (pad - 1)) << pad;
  EXPECT_EQ(ReadPadState(5), 0);

  attached_[1].Detach();
  Settle();
  EXPECT_EQ(ReadPadState(2), 0);
  EXPECT_EQ(ReadPadState(3), 16 << 2);
  VirtualPad& next = Plug(kMappedName, kMappedProduct);
  next.Button(kSouth, true);
  Settle();
  EXPECT_EQ(ReadPadState(2), 32);
  EXPECT_EQ(ReadPadState(1), 16);
  EXPECT_EQ(ReadPadState(4), 16 << 3);
}

// The whole game in the real window, played with a mapped pad: the south button starts the
// game and focuses, Start pauses and resumes, the d-pad and the stick move.
class GameOnPadTest : public PadFixture {
 protected:
  class Backend : public SdlBackend {
   public:
    bool AskYesNo(const char*, const char*) override { return false; }  // windowed
  };
  void SetUp() override {
    char folder[] = "/tmp/kelvaro_pad_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    BeforeStartup();
    ASSERT_EQ(chdir(KELVARO_RUN_DIR), 0);
    backend_ = std::make_unique<Backend>();
    UseBackend(backend_.get());
    gGame = GameContext{};
    ASSERT_TRUE(StartUp(gGame)) << "the game needs an X display (xvfb-run)";
    Sdl().SetPacing(false);
    BeginRun(gGame, loop_);
  }
  void TearDown() override {
    for (VirtualPad& pad : attached_) {
      if (pad.handle != nullptr) pad.Detach();
    }
    attached_.clear();
    ShutDown(gGame);
    UseBackend(nullptr);
    backend_.reset();
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  void Passes(int count) {
    for (int i = 0; i < count; ++i) ASSERT_TRUE(RunMainLoopPass(gGame, loop_));
  }
  MainLoopState loop_;
};

TEST_F(GameOnPadTest, StartsFocusesPausesAndMoves) {
  VirtualPad& pad = Plug(kMappedName, kMappedProduct);
  ASSERT_NE(pad.handle, nullptr) << SDL_GetError();
  Passes(10);
  ASSERT_EQ(gGame.scene, SceneTitle);

  pad.Button(kSouth, true);
  Passes(3);
  EXPECT_EQ(gGame.scene, ScenePlay);
  EXPECT_EQ(gGame.player->focused, 1);
  pad.Button(kSouth, false);
  Passes(3);
  EXPECT_EQ(gGame.player->focused, 0);

  float startX = gGame.player->x;
  pad.Button(kDpadRight, true);
  Passes(20);
  pad.Button(kDpadRight, false);
  float afterRight = gGame.player->x;
  EXPECT_GT(afterRight, startX + 20);
  pad.Axis(0, -32768);
  Passes(20);
  pad.Axis(0, 0);
  EXPECT_LT(gGame.player->x, afterRight - 20);
  float startY = gGame.player->y;
  pad.Button(kDpadUp, true);
  Passes(10);
  pad.Button(kDpadUp, false);
  EXPECT_LT(gGame.player->y, startY - 10);

  pad.Button(kStart, true);
  Passes(3);
  EXPECT_EQ(gGame.scene, ScenePause);
  pad.Button(kStart, false);
  Passes(3);
  pad.Button(kStart, true);
  Passes(3);
  EXPECT_EQ(gGame.scene, ScenePlay);
}
}  // namespace
