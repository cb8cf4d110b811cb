/*
 * Writes a run to its own replay file as it is played, and puts a game back into the state such a
 * run began in. In each pass AfterUpdate writes the buttons and counts the tally, then AfterDraw
 * ends or begins a run and See notes the values the next pass is compared with. Begin writes the
 * header; Finish adds the trailer and hands the complete file to the shelf. While fd_ is negative
 * no run is being written and writes do nothing, which is also how a failed run stops. Use must
 * come before a run begins, since Begin needs its shelf and clock.
 */
#include "replay/replay_keeper.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "boss/boss.h"
#include "game/game_context.h"
#include "input/input.h"
#include "menus/menu.h"
#include "platform/quote_for_report.h"
#include "platform/system/folder_files.h"
#include "player/player.h"
#include "practice/practice.h"
#include "replay/files/replay_shelf.h"
#include "replay/files/run_recording.h"
#include "replay/state_digest.h"

namespace {
int64_t SystemClock() { return static_cast<int64_t>(std::time(nullptr)); }

// Every carried value in one order, for both directions: the boss's, then the player's.
template <class Visit>
void VisitCarried(Boss& b, Player& p, Visit&& visit) {
  // The stored bytes carry no names, so a value is known only by its place: changing this order or
  // a field's size makes states already stored read wrongly.
  b.CarriedFields(visit);
  p.CarriedFields(visit);
}

template <class T>
uint32_t Bits(const T& value) {
  // Zero first, so the bytes a narrower value does not fill stay 0. A value may have at most four
  // bytes, or the copy runs past `bits`.
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof value);
  return bits;
}
}  // namespace

size_t CaptureCarriedState(const GameContext& game, uint8_t* out, size_t room) {
  size_t at = 0;
  bool fits = true;
  auto put = [&](uint32_t value, size_t bytes) {
    if (at + bytes > room) {
      fits = false;
      return;
    }
    for (size_t i = 0; i < bytes; ++i) out[at++] = static_cast<uint8_t>(value >> (8 * i));
  };
  VisitCarried(*game.boss, *game.player,
               [&](const auto& value) { put(Bits(value), sizeof value); });
  // The attacks' scratch, up to its last value in use.
  const Boss& boss = *game.boss;
  // Trailing zeros are not stored: scratch of 7, 0, 3 and then only zeros gives used = 3, so two
  // bytes of count and twelve of values follow the fields.
  int used = kAttackScratch;
  while (used > 0 && boss.attackScratch[used - 1] == 0) --used;
  put(static_cast<uint32_t>(used), 2);
  for (int i = 0; i < used; ++i) put(Bits(boss.attackScratch[i]), 4);
  // A state cut short is never returned: 0 stands for one that did not fit, and ApplyCarriedState
  // refuses that size.
  return fits ? at : 0;
}

bool ApplyCarriedState(GameContext& game, const uint8_t* bytes, size_t size) {
  size_t at = 0;
  auto get = [&](size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count && at < size; ++i) value |= uint32_t{bytes[at++]} << (8 * i);
    return value;
  };
  // The sizes first: bytes that do not fit change nothing.
  size_t fixed = 0;
  VisitCarried(*game.boss, *game.player, [&](const auto& value) { fixed += sizeof value; });
  if (size < fixed + 2) return false;
  at = fixed;
  size_t used = get(2);
  // The size must match exactly: with used = 3 it is fixed + 2 + 12 bytes.
  if (used > static_cast<size_t>(kAttackScratch) || size != fixed + 2 + 4 * used) return false;
  at = 0;
  VisitCarried(*game.boss, *game.player, [&](auto& value) {
    uint32_t bits = get(sizeof value);
    std::memcpy(&value, &bits, sizeof value);
  });
  get(2);
  Boss& boss = *game.boss;
  for (size_t i = 0; i < static_cast<size_t>(kAttackScratch); ++i) {
    // Values beyond the stored ones are set to 0, since Capture left them out as zeros and the
    // game may hold others from before.
    boss.attackScratch[i] = i < used ? static_cast<int>(get(4)) : 0;
  }
  return true;
}

ReplayKeeper::ReplayKeeper() = default;

ReplayKeeper::~ReplayKeeper() {
  // A run still open here gets no trailer and is not listed; Close has to come first for that.
  if (fd_ >= 0) CloseFile(fd_);
}

void StartKeptRun(GameContext& game, const RunStart& start) {
  game.randomSeed = start.seed;
  // The practice result shows the history as it was then.
  if (start.historyKnown) game.profile.history = start.history;
  Input& input = *game.input;
  for (int b = 0; b < kButtonsPerPad && b < kStartButtons; ++b) {
    bool held = (start.buttons >> b & 1u) != 0;
    // Each held button is given as just pressed, with no press in the pass before. Buttons 5
    // (binary 101) holds buttons 0 and 2.
    input.previous[0][b] = false;
    input.pressed[0][b] = held;
    input.heldFrames[0][b] = held ? start.heldFrames[b] : 0;
  }
  if (start.practiceSpell != 0) {
    game.practice->Start(game, start.practiceSpell);
  } else {
    game.StartGame();
  }
  // The rest of the update the run began in, unless it began before the first, and what its
  // picture left.
  if (!start.beforeUpdates) {
    game.practice->Update(game);
    ++game.frameCount;
  }
  // These come last, so that nothing the start or the update above sets can replace the recorded
  // values.
  game.whiteFade = start.whiteFade;
  game.menu->cursor = start.menuCursor;
  ApplyCarriedState(game, start.carried, start.carriedBytes);
}

void ReplayKeeper::Use(ReplayShelf* shelf, const char* build, uint64_t assetsSize,
                       uint64_t assetsHash) {
  // A shelf whose folder could not be opened said so once: nothing is tried in play.
  shelf_ = shelf != nullptr && shelf->usable() ? shelf : nullptr;
  std::snprintf(start_.build, sizeof start_.build, "%s", build);
  start_.assetsSize = assetsSize;
  start_.assetsHash = assetsHash;
  if (clock == nullptr) clock = SystemClock;
  if (shelf != nullptr) shelf->SetHere(build, assetsSize, assetsHash);
}

void ReplayKeeper::AfterUpdate(const GameContext& game, uint16_t buttons) {
  // Noted even when no run is being written: a run that begins in this pass's AfterDraw puts these
  // buttons in its header, not among its passes.
  buttons_ = buttons;
  if (fd_ < 0) return;
  uint8_t bytes[2] = {static_cast<uint8_t>(buttons), static_cast<uint8_t>(buttons >> 8)};
  Write(bytes, sizeof bytes);
  ++passes_;
  if (game.lives < seenLives_ && game.scene != SceneTitle)
    tally_.livesLost += seenLives_ - game.lives;
  // Only a rise counts, so a counter set back to 0 by a new game takes nothing off the tally.
  if (game.grazeCount > seenGrazes_) tally_.grazes += game.grazeCount - seenGrazes_;
  if (seenScene_ == SceneContinue && game.scene == ScenePlay) ++tally_.continues;
  if (game.practice->captures != seenCaptures_ && game.practice->lastCaptured >= 1 &&
      game.practice->lastCaptured <= 5) {
    // Spell n sets bit n - 1: spell 3 sets the value 4. Capturing it again changes nothing.
    tally_.captured =
        static_cast<uint8_t>(tally_.captured | 1u << (game.practice->lastCaptured - 1));
  }
  if (passes_ % kDigestInterval == 0) {
    uint64_t digest = DigestGameState(game);
    uint8_t stored[8];
    for (int i = 0; i < 8; ++i) stored[i] = static_cast<uint8_t>(digest >> (8 * i));
    Write(stored, sizeof stored);
    Flush();
  }
}

void ReplayKeeper::AfterDraw(const GameContext& game) {
  if (shelf_ != nullptr) {
    bool started = game.gamesStarted != seenGames_;
    bool inGame = game.InAGame();
    if (fd_ >= 0 && (started || !inGame)) {
      // Left from the pause menu (to the title, or to start over), or from the continue prompt
      // by declining it; otherwise the fight or the practice came to its end.
      RunEnd end = seenScene_ == ScenePause      ? RunEnd::GivenUp
                   : seenScene_ == SceneContinue ? RunEnd::GameOver
                                                 : RunEnd::Cleared;
      // The old run ends before Begin, which overwrites the start, tally and name that Finish
      // still uses. Starting over does both in one pass.
      Finish(game, end);
    }
    if (started && inGame) Begin(game, false);
  }
  See(game);
}

void ReplayKeeper::BeforeFirstPass(const GameContext& game) {
  // For a game already going before the main loop. See then notes its number, so the first
  // AfterDraw does not take it for a new one.
  if (shelf_ != nullptr && fd_ < 0 && game.InAGame()) Begin(game, true);
  See(game);
}

void ReplayKeeper::See(const GameContext& game) {
  seenGames_ = game.gamesStarted;
  seenScene_ = game.scene;
  seenLives_ = game.lives;
  seenGrazes_ = game.grazeCount;
  seenCaptures_ = game.practice->captures;
}

void ReplayKeeper::Close(const GameContext& game) {
  if (fd_ >= 0) Finish(game, RunEnd::Cut);
}

void ReplayKeeper::Begin(const GameContext& game, bool beforeUpdates) {
  failed_ = false;
  passes_ = 0;
  written_ = 0;
  buffered_ = 0;
  tally_ = RunTally{};
  start_.seed = game.randomSeed;
  start_.practiceSpell = game.practice->spell;
  start_.shortOpening = game.profile.settings.practiceOpening == PracticeOpening::Short;
  start_.beforeUpdates = beforeUpdates;
  start_.history = game.profile.history;
  start_.startTime = clock();
  start_.buttons = buttons_;
  for (int b = 0; b < kStartButtons; ++b) {
    // The file has 16 bits for each count: 70000 frames are stored as 65535.
    start_.heldFrames[b] =
        static_cast<uint16_t>(std::clamp(game.input->heldFrames[0][b], 0, 65535));
  }
  start_.whiteFade = game.whiteFade;
  start_.menuCursor = game.menu->cursor;
  start_.carriedBytes =
      static_cast<uint16_t>(CaptureCarriedState(game, start_.carried, sizeof start_.carried));
  if (!shelf_->NameNewRun(start_.startTime, stem_, sizeof stem_)) {
    // Fail removes the file path_ names. Left as it was, that could be the previous run's finished
    // replay.
    path_[0] = '\0';
    Fail("no name is free in", errno);
    return;
  }
  std::snprintf(path_, sizeof path_, "%s/%s.krec", shelf_->folder(), stem_);
  fd_ = CreateNewFile(path_);
  if (fd_ < 0) {
    int cause = errno;
    // Emptied so that Fail removes no file this run did not make; the cause is saved first.
    path_[0] = '\0';
    Fail("cannot make", cause);
    return;
  }
  uint8_t header[kKeptHeaderMaxBytes];
  size_t length = ComposeKeptHeader(start_, header);
  Write(header, length);
  // The header reaches the file at once: a run killed in its first seconds still shows.
  Flush();
}

void ReplayKeeper::Finish(const GameContext& game, RunEnd end) {
  tally_.end = end;
  uint8_t trailer[kKeptTrailerBytes];
  ComposeKeptTrailer(passes_, DigestGameState(game), tally_, trailer);
  // The trailer goes in a write of its own: a kill leaves all of it or none.
  Flush();
  Write(trailer, sizeof trailer);
  Flush();
  // The whole file on the disk before it is listed.
  if (int error = fd_ >= 0 ? SyncFile(fd_) : 0; error != 0 && error != EINVAL && error != EROFS) {
    Fail("cannot write", error);
  }
  // After any failure the file is already removed, so it must not be listed.
  if (fd_ < 0) return;
  if (int error = CloseFile(fd_)) {
    // Cleared before Fail, which would otherwise close the same descriptor again; it still removes
    // the file.
    fd_ = -1;
    Fail("cannot write", error);
    return;
  }
  fd_ = -1;
  RunSummary summary;
  summary.start = start_;
  summary.tally = tally_;
  summary.passes = passes_;
  summary.whole = true;
  shelf_->Added(stem_, summary, written_);
}

void ReplayKeeper::Write(const void* bytes, size_t size) {
  if (fd_ < 0) return;
  const auto* from = static_cast<const uint8_t*>(bytes);
  while (size > 0) {
    // A full buffer is flushed only when more bytes come. That flush can fail and end the run,
    // hence the second look at fd_.
    if (buffered_ == sizeof buffer_) {
      Flush();
      if (fd_ < 0) return;
    }
    size_t n = std::min(size, sizeof buffer_ - buffered_);
    std::memcpy(buffer_ + buffered_, from, n);
    buffered_ += n;
    from += n;
    size -= n;
  }
}

void ReplayKeeper::Flush() {
  size_t at = 0;
  while (fd_ >= 0 && at < buffered_) {
    // A write may take only part of the bytes, so the loop goes on from where it stopped. A result
    // of 0 sets no errno and is reported as a full disk.
    long n = WriteToFile(fd_, buffer_ + at, buffered_ - at);
    if (n <= 0) {
      Fail("cannot write", n < 0 ? errno : ENOSPC);
      break;
    }
    at += static_cast<size_t>(n);
    written_ += static_cast<uint64_t>(n);
  }
  buffered_ = 0;
}

// The run is lost, the game plays on: one line, and no half file left to be listed.
void ReplayKeeper::Fail(const char* what, int cause) {
  // No new file is tried for this run: AfterDraw begins one only when another game starts.
  if (fd_ >= 0) CloseFile(fd_);
  fd_ = -1;
  if (path_[0] != '\0') RemoveFile(path_);
  if (!failed_ && messages != nullptr) {
    std::fprintf(messages, "kelvaro: this run's replay is not kept: %s %s: %s\n", what,
                 PrintablePath(path_[0] != '\0' ? path_ : shelf_->folder()).text,
                 std::strerror(cause));
  }
  failed_ = true;
}
