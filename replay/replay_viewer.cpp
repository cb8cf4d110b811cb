#include "replay/replay_viewer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/bgm.h"
#include "audio/sound.h"
#include "core/helpers.h"
#include "core/texts.h"
#include "game/game_context.h"
#include "menus/key_hints.h"
#include "menus/replay_list.h"
#include "player/player.h"
#include "practice/practice.h"
#include "profile/apply_settings.h"
#include "replay/replay_keeper.h"
#include "replay/run_state.h"
#include "replay/state_digest.h"

namespace {
constexpr int kMenuLines = 3;
constexpr TextId kMenuItems[kMenuLines] = {TextViewerWatchOn, TextViewerFromStart,
                                           TextViewerBackToList};
constexpr int kBarTop = 474;
// The bar leaves room at its right for the run's time, on a box of its own.
constexpr int kBarRight = 548;
constexpr int kTimeRight = 636;

// Updates as minutes and seconds.
void FormatRunTime(size_t updates, char* text, size_t room) {
  size_t seconds = updates / 60;
  std::snprintf(text, room, "%zu:%02zu", seconds / 60, seconds % 60);
}

// The viewer's line, centred in the room the time's box leaves it.
void DrawCentredLeftOfTime(const char* text, FontHandle font, int y, uint32_t colour) {
  int width = MeasureTextWithFont(text, static_cast<int>(std::strlen(text)), font);
  DrawTextWithFont((kBarRight - width) / 2, y, text, colour, font, 0);
}

// The viewer's line (its keys, the end, a note) on an opaque band over the field's foot, clear of
// whatever the run shows above it: the practice result's panel ends at y 452.
constexpr int kLineTop = kBarTop - 20;
// The menu's box, opaque, with a faint rim as the practice result's.
constexpr int kMenuLeft = 160, kMenuTop = 180, kMenuRight = 480, kMenuBottom = 300;
constexpr int kKeysShownFrames = 240;
}  // namespace

ReplayViewer::ReplayViewer() = default;
ReplayViewer::~ReplayViewer() = default;

void ReplayViewer::Reserve(size_t passes) {
  own_.passes.reserve(passes);
  own_.digests.reserve(passes / kDigestInterval + 1);
  own_.origin.build.reserve(256);
  // Counted in 64 bits as the files are; where addresses have 32 (the browser), a room beyond
  // them is asked for as the most there is, which fails as any too large a room does.
  uint64_t room = kKeptHeaderMaxBytes + BodyBytesFor(passes) + kKeptTrailerBytes;
  bytes_.reserve(static_cast<size_t>(std::min<uint64_t>(room, bytes_.max_size())));
}

bool ReplayViewer::Watch(GameContext& game, RunState& loop, const char* path) {
  std::string error;
  if (!LoadRunRecording(path, own_, error, &bytes_) || !own_.Kept()) return false;
  fromList_ = true;
  recording_ = &own_;
  savedUpdates_ = loop.updates;
  historyBefore_ = game.profile.history;
  // Practices open as the run's did while it is watched; the player's own setting, saved first
  // if a change of it waits, comes back after.
  game.profile.SaveAll();
  openingBefore_ = game.profile.settings.practiceOpening;
  game.profile.settings.practiceOpening =
      own_.shortOpening ? PracticeOpening::Short : PracticeOpening::Full;
  loop.replay = recording_;
  Begin(game, loop);
  Restart(game, loop);
  return true;
}

void ReplayViewer::WatchGiven(GameContext& game, RunState& loop) {
  fromList_ = false;
  recording_ = loop.replay;
  Begin(game, loop);
}

void ReplayViewer::Begin(GameContext& game, RunState& loop) {
  if (font_ < 0) font_ = CreateFontToHandle("Georgia", 13, 4, kFontTypeAntialiasedEdge);
  controls_.ControlSetup();
  BindControls(game.profile.settings, controls_);
  watching_ = true;
  paused = false;
  menuOpen = false;
  menuCursor = 0;
  differsAt_ = -1;
  printedUpTo_ = loop.updates;
  endFrames_ = 0;
  shownFrames_ = 0;
  noteFrames_ = 0;
  offSpeed_ = false;
}

// The run from its first update again, as the pass that began it left the game; a run that
// does not carry its history counts on the player's as it was before the watch, each time.
void ReplayViewer::Restart(GameContext& game, RunState& loop) {
  if (fromList_) game.profile.history = historyBefore_;
  StartKeptRun(game, recording_->start);
  loop.replayPass = 0;
  loop.updates = 0;
  differsAt_ = -1;
  endFrames_ = 0;
}

bool ReplayViewer::ended(const RunState& loop) const {
  return recording_ != nullptr && loop.replayPass >= recording_->passes.size();
}

bool ReplayViewer::StepOne(GameContext& game, RunState& loop, bool drawn) {
  if (differsAt_ >= 0 || ended(loop)) return false;
  ApplyRecordedButtons(*game.input, recording_->passes[loop.replayPass++]);
  game.Update();
  ++loop.updates;
  if (loop.updates % kDigestInterval == 0) {
    uint64_t digest = DigestGameState(game);
    if (loop.printDigests && loop.updates > printedUpTo_) {
      PrintStateDigest(digest, loop.updates);
      printedUpTo_ = loop.updates;
    }
    size_t stored = static_cast<size_t>(loop.updates / kDigestInterval) - 1;
    if (stored < recording_->digests.size() && recording_->digests[stored] != digest) {
      differsAt_ = loop.updates;
      if (!fromList_) {
        loop.outcome = RunOutcome::ReplayDiffers;
        loop.differsAt = loop.updates;
        loop.recordedDigest = recording_->digests[stored];
        loop.replayedDigest = digest;
      }
    }
  }
  if (!drawn) game.AdvanceFade();
  return true;
}

bool ReplayViewer::Advance(GameContext& game, RunState& loop, int count, bool drawLast) {
  for (int k = 0; k < count; ++k) {
    if (!StepOne(game, loop, drawLast && k == count - 1)) return false;
  }
  return differsAt_ < 0 && !ended(loop);
}

bool ReplayViewer::JumpTo(GameContext& game, RunState& loop, size_t update) {
  update = std::min(update, recording_->passes.size());
  if (update < loop.replayPass) {
    // Only a kept run can begin again without the program beginning again.
    if (!recording_->Kept()) return false;
    if (differsAt_ >= 0 && static_cast<size_t>(differsAt_) <= update) return true;
    Restart(game, loop);
  }
  game.sound->silent = true;
  while (loop.replayPass < update && StepOne(game, loop, false)) {
  }
  game.sound->silent = false;
  game.bgm->FollowTheGamesTime();
  return true;
}

void ReplayViewer::EndWithTheProgram(GameContext& game, RunState& loop) {
  if (watching_ && fromList_) Leave(game, loop);
}

void ReplayViewer::Leave(GameContext& game, RunState& loop) {
  watching_ = false;
  game.sound->silent = false;
  // What was watched leaves nothing behind: the history as it was, no practice result waiting
  // at the title.
  game.profile.history = historyBefore_;
  game.profile.settings.practiceOpening = openingBefore_;
  game.practice->spell = 0;
  game.practice->ended = false;
  game.practice->resultFrames = 0;
  loop.replay = nullptr;
  loop.replayPass = 0;
  loop.updates = savedUpdates_;
  recording_ = nullptr;
  // The game's buttons held the run's; now they hold the player's, so that a key still down
  // (fast forward held to the end, the menu's confirm) is no new press at the list.
  std::memcpy(game.input->pressed, controls_.pressed, sizeof controls_.pressed);
  std::memcpy(game.input->heldFrames, controls_.heldFrames, sizeof controls_.heldFrames);
  game.replayList->Reopen(game);
}

void ReplayViewer::UpdateControls(GameContext& game, RunState& loop, int& count) {
  controls_.Poll();
  const Input& in = controls_;
  count = 0;
  if (menuOpen) {
    if (in.IsNewlyPressed(ButtonUp)) menuCursor = (menuCursor + kMenuLines - 1) % kMenuLines;
    if (in.IsNewlyPressed(ButtonDown)) menuCursor = (menuCursor + 1) % kMenuLines;
    if (in.IsNewlyPressed(ButtonUp) || in.IsNewlyPressed(ButtonDown)) {
      game.sound->PlayEffect(EffectCursor);
    }
    if (in.IsNewlyPressed(ButtonPause)) {
      game.sound->PlayEffect(EffectCancel);
      menuOpen = false;
    } else if (in.IsNewlyPressed(ButtonFocus)) {
      game.sound->PlayEffect(EffectOk);
      menuOpen = false;
      if (menuCursor == 1) {
        JumpTo(game, loop, 0);
        if (loop.replayPass != 0) noteFrames_ = kKeysShownFrames;
        paused = false;
      } else if (menuCursor == 2) {
        if (fromList_) {
          Leave(game, loop);
        } else {
          loop.stoppedBy = RunStop::LeftByWatcher;
          watching_ = false;
        }
      }
    }
    return;
  }
  if (in.IsNewlyPressed(ButtonPause)) {
    game.sound->PlayEffect(EffectOk);
    menuOpen = true;
    menuCursor = 0;
    return;
  }
  if (in.IsNewlyPressed(ButtonUp)) paused = !paused;
  if (in.IsNewlyPressed(ButtonLeft)) {
    size_t at = loop.replayPass;
    if (!JumpTo(game, loop, at > kJumpUpdates ? at - kJumpUpdates : 0))
      noteFrames_ = kKeysShownFrames;
  }
  if (in.IsNewlyPressed(ButtonRight)) JumpTo(game, loop, loop.replayPass + kJumpUpdates);
  if (paused) {
    count = in.IsNewlyPressed(ButtonFocus) ? 1 : 0;
  } else if (in.IsHeld(ButtonFocus)) {
    count = in.heldFrames[0][ButtonFocus] > kFastHoldFrames ? 16 : 4;
  } else if (in.IsHeld(ButtonDown)) {
    count = halfTick_++ % 2 == 0 ? 1 : 0;
  } else {
    count = 1;
  }
}

bool ReplayViewer::Frame(GameContext& game, RunState& loop) {
  if (loop.countFrame != nullptr) loop.countFrame(game, loop);

  int count = 0;
  UpdateControls(game, loop, count);
  if (!watching_) return fromList_;  // left for the list, or stopped from the command line
  if (count > 0) Advance(game, loop, count, true);
  // The music plays on at its own pace while the picture goes faster, slower or stands: back
  // at normal speed, it is moved to where the picture is.
  bool normalSpeed = count == 1 && !paused && !controls_.IsHeld(ButtonDown);
  if (normalSpeed && offSpeed_) game.bgm->FollowTheGamesTime();
  offSpeed_ = !normalSpeed;
  if (ended(loop) && differsAt_ < 0) ++endFrames_;
  // A frame without an update draws what is there and leaves the fade where it was.
  int fade = game.whiteFade;
  game.Draw();
  if (count == 0) game.whiteFade = fade;
  DrawOverlay(game, loop, paused ? 0 : count);
  if (loop.screenshotOnPress != nullptr) loop.screenshotOnPress(loop, controls_.ScreenshotHeld());
  PresentFrame();
  ++shownFrames_;
  if (noteFrames_ > 0) --noteFrames_;

  if (ProcessMessage() == -1) {
    loop.stoppedBy = RunStop::WindowClosed;
    return false;
  }
  if (loop.stopRequested != nullptr && loop.stopRequested()) {
    loop.stoppedBy = RunStop::StopAsked;
    return false;
  }
  // The end of the run: a run given on the command line ends the program as it always did; one
  // watched from the list rests a moment on its last picture, then the list returns.
  if (ended(loop) && differsAt_ < 0) {
    if (!fromList_) return false;
    if (endFrames_ > kEndFrames) Leave(game, loop);
  }
  return true;
}

void ReplayViewer::DrawOverlay(GameContext& game, const RunState& loop, int speed) {
  Language language = game.profile.settings.language;
  uint32_t white = PackColor(255, 255, 255);
  uint32_t gold = PackColor(255, 224, 128);
  char text[256];

  // The mark and the speed, at the top left of the frame beside the field.
  SetBlend(kBlendAlpha, 200);
  DrawTextWithFont(8, 4, GameText(language, TextViewerMark), gold, font_, PackColor(0, 0, 0));
  // Any speed but 1x says so, each frame it is in force.
  const char* state = nullptr;
  if (paused) {
    state = GameText(language, TextViewerPaused);
  } else if (speed > 1) {
    std::snprintf(text, sizeof text, GameText(language, TextViewerFast), speed);
    state = text;
  } else if (controls_.IsHeld(ButtonDown)) {
    state = GameText(language, TextViewerHalf);
  }
  if (state != nullptr) DrawTextWithFont(8, 22, state, white, font_, PackColor(0, 0, 0));
  SetBlend(kBlendNone, 255);

  // Where the run is: a bar across the foot, and the time there of the run's whole time.
  size_t total = std::max<size_t>(recording_->passes.size(), 1);
  int filled = static_cast<int>(kBarRight * std::min(loop.replayPass, total) / total);
  FillBox(0, kBarTop, kBarRight, kCanvasHeight, PackColor(20, 24, 40), 1);
  FillBox(0, kBarTop, filled, kCanvasHeight, PackColor(255, 224, 128), 1);

  // One line above the bar: what stopped or ended the run, or else the controls for a while
  // after the start and whenever paused.
  const char* line = nullptr;
  if (differsAt_ >= 0) {
    std::snprintf(text, sizeof text, GameText(language, TextViewerDiffers), differsAt_);
    line = text;
  } else if (ended(loop)) {
    line = GameText(language, TextViewerEnded);
  } else if (noteFrames_ > 0) {
    line = GameText(language, TextViewerNoJumpBack);
  }
  bool pad = controls_.padUsedLast;
  if (line != nullptr) {
    FillBox(0, kLineTop, kCanvasWidth, kBarTop, PackColor(0, 0, 0), 1);
    DrawCentredLeftOfTime(line, font_, kLineTop + 2, differsAt_ >= 0 ? PackColor(255, 140, 120) : white);
  } else if (shownFrames_ < kKeysShownFrames || paused) {
    char fast[32], slow[32], pause[32], step[32], back[32], forward[32];
    const Settings& s = game.profile.settings;
    NameActionControl(s, ActionFocus, pad, fast, sizeof fast);
    NameActionControl(s, ActionDown, pad, slow, sizeof slow);
    NameActionControl(s, ActionUp, pad, pause, sizeof pause);
    NameActionControl(s, ActionFocus, pad, step, sizeof step);
    NameActionControl(s, ActionLeft, pad, back, sizeof back);
    NameActionControl(s, ActionRight, pad, forward, sizeof forward);
    std::snprintf(text, sizeof text, GameText(language, TextViewerKeys), fast, slow, pause, step,
                  back, forward);
    FillBox(0, kLineTop, kCanvasWidth, kBarTop, PackColor(0, 0, 0), 1);
    DrawCentredLeftOfTime(text, font_, kLineTop + 2, white);
  }

  // The time, on its box beside the bar, over the line's band where there is one.
  FillBox(kBarRight, kLineTop, kCanvasWidth, kCanvasHeight, PackColor(0, 0, 0), 1);
  char now[24], whole[24];
  FormatRunTime(loop.replayPass, now, sizeof now);
  FormatRunTime(recording_->passes.size(), whole, sizeof whole);
  std::snprintf(text, sizeof text, "%s / %s", now, whole);
  int width = MeasureTextWithFont(text, static_cast<int>(std::strlen(text)), font_);
  DrawTextWithFont(kTimeRight - width, kLineTop + 8, text, white, font_, PackColor(0, 0, 0));

  if (menuOpen) {
    FillBox(kMenuLeft, kMenuTop, kMenuRight, kMenuBottom, PackColor(0, 0, 0), 1);
    SetBlend(kBlendAlpha, 96);
    FillBox(kMenuLeft, kMenuTop, kMenuRight, kMenuBottom, white, 0);
    for (int i = 0; i < kMenuLines; ++i) {
      // A run given on the command line has no list to go back to: its way out closes.
      TextId item = i == kMenuLines - 1 && !fromList_ ? TextViewerClose : kMenuItems[i];
      SetBlend(i == menuCursor ? kBlendNone : kBlendAlpha, i == menuCursor ? 255 : 127);
      DrawCentredText(GameText(language, item), game.fontLarge, 192 + 34 * i, white);
    }
    SetBlend(kBlendNone, 255);
  }
}
