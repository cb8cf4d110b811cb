// Sound effects with their spacing rule, and the music slots.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "audio/bgm.h"
#include "audio/sound.h"
#include "tests/game_fixture.h"
#include "tests/temp_folder.h"

namespace {
struct ManifestLine {
  int slot;
  std::string file;
  int spacing;
};

// The lines of audio/effect_manifest.h, in its order, each copy with the file it copies.
std::vector<ManifestLine> Manifest() {
  std::map<int, std::string> fileOfSlot = {
#define KELVARO_EFFECT(name, file, slot, spacing, ring) {slot, "zelvor\\" file ".wav"},
#include "audio/effect_manifest.h"
  };
  return {
#define KELVARO_EFFECT(name, file, slot, spacing, ring) {slot, fileOfSlot[slot], spacing},
#define KELVARO_EFFECT_COPY(name, of, slot, spacing) {slot, fileOfSlot[Effect##of], spacing},
#include "audio/effect_manifest.h"
  };
}

// A game whose sounds all load, from stand-in files in a folder of its own.
class AudioTest : public GameFixture {
 protected:
  // The sound files must be in the folder before the base set-up runs, because by its end the game
  // has done its loading and the first test reads those loads from the log.
  void SetUp() override {
    folder.TouchGameSounds();
    GameFixture::SetUp();
  }

  // Adds 0 or 1 per logged event, so an event counts only when both its operation and its handle
  // match.
  int Count(SoundOp op, SoundHandle handle) const {
    int count = 0;
    for (const SoundEvent& event : platform.sounds)
      count += event.op == op && event.sound == handle;
    return count;
  }

  TempWorkFolder folder;
};
}  // namespace

TEST_F(AudioTest, EffectsLoadDecodedInTheManifestsOrderThenTheTitleMusicStreams) {
  std::vector<std::string> expected;
  for (const ManifestLine& line : Manifest()) expected.push_back(line.file);
  expected.push_back("title.wav");
  std::vector<std::string> loaded;
  for (const SoundEvent& event : platform.sounds) {
    if (event.op != SoundOp::Load) continue;
    loaded.push_back(event.path);
    EXPECT_EQ(event.value, event.path == "title.wav" ? kSoundLoadStream : kSoundLoadDecode)
        << event.path;
    EXPECT_EQ(platform.Sound(event.sound)->buffers, 3);
  }
  EXPECT_EQ(loaded, expected);
  // The shot loads first, its second copy right after it, then the second shot.
  ASSERT_GE(loaded.size(), 3u);
  EXPECT_EQ(loaded[0], "zelvor\\shot.wav");
  EXPECT_EQ(loaded[1], "zelvor\\shot.wav");
  EXPECT_EQ(loaded[2], "zelvor\\shot2.wav");
  // Slot 20 holds the second load of the shot; slot 0 the first.
  EXPECT_EQ(platform.Sound(game.sound->effectHandles[0])->path, "zelvor\\shot.wav");
  EXPECT_EQ(platform.Sound(game.sound->effectHandles[20])->path, "zelvor\\shot.wav");
  EXPECT_NE(game.sound->effectHandles[0], game.sound->effectHandles[20]);
  EXPECT_EQ(EffectShotCopy, 20);
  EXPECT_EQ(platform.Sound(game.sound->effectHandles[EffectGraze])->path, "zelvor\\graze.wav");
}

// Each line of the manifest fills its slot with its file and spacing; the other slots stay
// empty, with the spacing of one frame.
TEST_F(AudioTest, EveryManifestLineFillsItsSlotWithItsFileAndSpacing) {
  bool listed[kEffectSlots] = {};
  for (const ManifestLine& line : Manifest()) {
    SCOPED_TRACE(line.file);
    ASSERT_GE(line.slot, 0);
    ASSERT_LT(line.slot, kEffectSlots);
    EXPECT_FALSE(listed[line.slot]) << "slot " << line.slot << " twice";
    listed[line.slot] = true;
    const SoundHandle handle = game.sound->effectHandles[line.slot];
    ASSERT_NE(platform.Sound(handle), nullptr) << "slot " << line.slot;
    EXPECT_EQ(platform.Sound(handle)->path, line.file);
    EXPECT_EQ(game.sound->minInterval[line.slot], line.spacing);
  }
  for (int slot = 0; slot < kEffectSlots; ++slot) {
    if (listed[slot]) continue;
    EXPECT_EQ(game.sound->effectHandles[slot], -1) << slot;
    EXPECT_EQ(game.sound->minInterval[slot], 1) << slot;
  }
  // The spacings the shots and hits are played under.
  EXPECT_EQ(game.sound->minInterval[EffectShot], 3);
  EXPECT_EQ(game.sound->minInterval[EffectShot2], 3);
  EXPECT_EQ(game.sound->minInterval[EffectHit], 4);
  EXPECT_EQ(game.sound->minInterval[EffectHit2], 4);
  EXPECT_EQ(game.sound->minInterval[EffectShotCopy], 1);
  EXPECT_EQ(game.sound->minInterval[EffectGraze], 1);
}

struct SpacingCase {
  const char* what;
  int effect;
  std::vector<int> requestFrames;
  std::vector<int> playedFrames;
};

// A request plays only if enough frames have passed since the effect last started: 2 for graze and
// ok, 4 for the shot, 5 for the hit. Shots asked for at 10, 12 and 14 play at 10 and at 14, as 12
// is only 2 frames after the first. A refused request does not restart the wait.
TEST_F(AudioTest, EffectsAreSpacedByTheirInterval) {
  const SpacingCase cases[] = {
      {"graze in consecutive frames", EffectGraze, {5, 6, 7}, {5, 7}},
      {"shot at 10, 12, 14", EffectShot, {10, 12, 14}, {10, 14}},
      {"shot every frame", EffectShot, {20, 21, 22, 23, 24, 25}, {20, 24}},
      {"hit every frame", EffectHit, {20, 21, 22, 23, 24, 25}, {20, 25}},
      {"ok right after a reset", EffectOk, {0, 1, 2}, {2}},
      {"shot right after a reset", EffectShot, {0, 1, 2, 3, 4}, {4}},
  };
  for (const SpacingCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts every last start back to 0, so frame 0 counts as a start and ok is first heard at frame
    // 2. Without it the final case would measure its frames 0 to 4 against the shot played at
    // frame 24.
    game.ResetStage();
    std::vector<int> played;
    for (int frame : c.requestFrames) {
      game.frameCount = frame;
      // Whether a request was honoured is read from the rise in the number of starts, since
      // refused requests are part of what each case expects.
      int before = EffectStarts(c.effect);
      game.sound->PlayEffect(c.effect);
      if (EffectStarts(c.effect) > before) played.push_back(frame);
    }
    EXPECT_EQ(played, c.playedFrames);
  }
}

TEST_F(AudioTest, ResetStageRestoresEffectVolumeAndSpacing) {
  game.frameCount = 500;
  game.sound->PlayEffect(EffectGraze);
  game.ResetStage();
  EXPECT_EQ(game.sound->lastStart[EffectGraze], 0);
  for (const ManifestLine& line : Manifest()) {
    EXPECT_EQ(platform.Sound(game.sound->effectHandles[line.slot])->volume, 255) << line.slot;
  }
}

TEST_F(AudioTest, TitleMusicLoopsFromStartUpAndAskingAgainChangesNothing) {
  SoundHandle title = game.bgm->musicSlots[MusicTitle];
  ASSERT_NE(title, -1);
  EXPECT_EQ(platform.Sound(title)->loadMode, kSoundLoadStream);
  EXPECT_EQ(IsSoundPlaying(title), 1);
  EXPECT_EQ(platform.Sound(title)->playType, kPlayLoop);
  // With the log emptied here, any stop, start or volume change made by the two calls below would
  // show up as an event.
  platform.ClearLog();
  game.bgm->PlayMusic(MusicTitle);  // the playing slot
  game.bgm->PlayMusic(1);           // an empty slot
  EXPECT_TRUE(platform.sounds.empty());
  EXPECT_EQ(IsSoundPlaying(title), 1);
}

TEST_F(AudioTest, StageMusicReplacesTheTitleMusicAndReturningToTheTitleStartsItAfresh) {
  SoundHandle title = game.bgm->musicSlots[MusicTitle];
  StartGame();
  SoundHandle stage = game.bgm->musicSlots[MusicStage];
  ASSERT_NE(stage, -1);
  // The stage music is loaded by now but has to be asked for; starting it is also what silences
  // the title music.
  game.bgm->PlayMusic(MusicStage);
  EXPECT_EQ(IsSoundPlaying(stage), 1);
  EXPECT_EQ(IsSoundPlaying(title), 0);
  game.bgm->PlayMusic(5);  // an empty slot leaves the stage music alone
  EXPECT_EQ(IsSoundPlaying(stage), 1);

  // Clearing the log limits the counts below to the return itself, so the title's start at game
  // launch is not counted.
  platform.ClearLog();
  game.ReturnToTitle();
  EXPECT_EQ(game.scene, SceneTitle);
  EXPECT_EQ(IsSoundPlaying(stage), 0);
  EXPECT_EQ(IsSoundPlaying(title), 1);
  EXPECT_EQ(Count(SoundOp::Stop, stage), 1);
  // Every start is a start from the beginning.
  EXPECT_EQ(Count(SoundOp::Start, title), 1);
}

TEST_F(AudioTest, RestartReloadsTheStageMusic) {
  StartGame();
  SoundHandle first = game.bgm->musicSlots[MusicStage];
  game.bgm->PlayMusic(MusicStage);
  platform.ClearLog();
  game.ResetStage();
  SoundHandle second = game.bgm->musicSlots[MusicStage];
  // The reset must give the old handle back exactly once before its slot takes the new one, or
  // each restart would keep another stream loaded.
  EXPECT_EQ(Count(SoundOp::Release, first), 1);
  ASSERT_NE(second, -1);
  EXPECT_EQ(platform.Sound(second)->path, "bgm.wav");
  EXPECT_EQ(platform.Sound(second)->loadMode, kSoundLoadStream);
  // Released with it, the old stage music has stopped; the new one waits for the stage.
  EXPECT_EQ(IsSoundPlaying(second), 0);
  EXPECT_EQ(IsSoundPlaying(game.bgm->musicSlots[MusicTitle]), 0);
  game.bgm->PlayMusic(MusicStage);
  EXPECT_EQ(IsSoundPlaying(second), 1);
}

TEST_F(AudioTest, MissingStageMusicLeavesTheTitleMusicPlaying) {
  // Removed after start-up and before the reset, which loads the stage music again and now finds
  // no file. The slot then holds -1, and asking for it behaves like asking for an empty slot:
  // nothing is stopped, so the title music plays on.
  std::filesystem::remove(folder.path / "bgm.wav");
  game.ResetStage();
  EXPECT_EQ(game.bgm->musicSlots[MusicStage], -1);
  game.bgm->PlayMusic(MusicStage);
  EXPECT_EQ(IsSoundPlaying(game.bgm->musicSlots[MusicTitle]), 1);
}
