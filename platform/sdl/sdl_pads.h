// Up to four joypads, numbered 1..4 in the order they arrive; they come and go while the game
// runs. A pad SDL knows the layout of (its own database of pads, the SDL_GAMECONTROLLERCONFIG
// variable, or the player's mapping file) is read by that layout: its south face button
// (A, Cross) is the game's second pad button, Start the ninth, Back the tenth, the others in
// a fixed order for the player's own bindings, the d-pad and the left stick the four
// directions. Any other device is read raw: stick axes 0 and 1, the first hat and
// its buttons in their own order.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdio>
#include <string>

class SdlPads {
 public:
  static constexpr int kMaxPads = 4;

  SdlPads() = default;
  ~SdlPads() { Close(); }
  SdlPads(const SdlPads&) = delete;
  SdlPads& operator=(const SdlPads&) = delete;

  // Reads the player's mapping file (if there is one) and opens the pads already plugged in.
  // SDL's game controller part must be running.
  void Open();
  void Close();
  // Follows pads arriving and leaving.
  void HandleEvent(const SDL_Event& event);
  // The bits of pad 1..4: 1 down, 2 left, 4 right, 8 up, 16 << k for pad button k; 0 for no pad.
  int ReadState(int pad) const;
  // The pads plugged in, how each is read, and where mappings come from.
  void Describe(std::FILE* out) const;

  // $XDG_CONFIG_HOME/kelvaro/gamecontrollerdb.txt, or ~/.config/...; empty if neither is set.
  static std::string UserMappingPath();
  // The largest mapping file or SDL_GAMECONTROLLERCONFIG taken: SDL's whole database of pads
  // is a few hundred KB, so anything larger is not mappings and would only eat memory.
  static constexpr size_t kMaxMappingBytes = size_t{4} << 20;
  // SDL reads SDL_GAMECONTROLLERCONFIG and the file SDL_GAMECONTROLLERCONFIG_FILE names itself,
  // whole, when its pad support starts: a value longer than kMaxMappingBytes, or a file larger
  // or not a regular file, is said in one line and unset. Called before SDL starts.
  static void DropOverlongMappingVariable();

 private:
  struct Pad {
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* controller = nullptr;  // null: read raw
  };
  void Add(int deviceIndex);
  void Remove(SDL_JoystickID id);
  void ReadMappingFile();
  static int ReadController(SDL_GameController* controller);
  static int ReadRaw(SDL_Joystick* joystick);

  std::array<Pad, kMaxPads> pads_{};
  std::string mappingPath_;
  enum class MappingFile { Absent, Unreadable, TooLarge, Read } mappingFile_ = MappingFile::Absent;
  int mappingsAdded_ = 0;  // from the player's file
};
