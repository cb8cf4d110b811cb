/*
 * Checks the game's pictures, then its effects, through the platform's file access and stops at
 * the first that fails. The picture manifest is expanded into two tables that share an index,
 * which tells the check which pictures to keep in memory. At startup the check runs on a second
 * thread while the calling thread warms up the platform.
 */
#include "app/game_assets.h"

#include <future>

#include "app/main_loop.h"
#include "platform/platform.h"

const char* const kGamePictures[] = {
#define KELVARO_PICTURE(file, ready) "zelvor\\" file ".tga",
#include "app/picture_manifest.h"
};
const size_t kGamePictureCount = sizeof kGamePictures / sizeof kGamePictures[0];

namespace {
enum PictureReady { FirstScreen, Later };
// Beside kGamePictures: which of them the game shows before the title is playable.
constexpr PictureReady kPictureReady[] = {
#define KELVARO_PICTURE(file, ready) ready,
#include "app/picture_manifest.h"
};
}  // namespace

// Each effect's file once (a copy loads a file that is already here).
const char* const kGameEffects[] = {
#define KELVARO_EFFECT(name, file, slot, spacing, ring) "zelvor\\" file ".wav",
#include "audio/effect_manifest.h"
};
const size_t kGameEffectCount = sizeof kGameEffects / sizeof kGameEffects[0];

void UseGameArchive() {
  EnableArchiveLookup(1);
  SetArchiveExtension("dat");
  SetArchiveKey(KELVARO_ARCHIVE_KEY);
}

const char* FindUnreadableAsset(KeptPictures kept) {
  UseGameArchive();
  for (size_t i = 0; i < kGamePictureCount; ++i) {
    const char* picture = kGamePictures[i];
    bool firstScreen = kPictureReady[i] == FirstScreen;
    // Under FirstScreens a picture marked Later is still checked, but with 0, so it isn't kept.
    bool keep = kept == KeptPictures::All || (kept == KeptPictures::FirstScreens && firstScreen);
    if (CheckAssetFile(picture, keep ? 1 : 0) != 0) return picture;
  }
  for (size_t i = 0; i < kGameEffectCount; ++i) {
    if (CheckAssetFile(kGameEffects[i]) != 0) return kGameEffects[i];
  }
  return nullptr;
}

const char* CheckAssetsWhilePlatformWarmsUp(std::string& reason) {
  std::future<const char*> check = std::async(std::launch::async, [&reason] {
    const char* unreadable = FindUnreadableAsset(KeptPictures::All);
    if (unreadable != nullptr) reason = LastPlatformError();  // the reason is the thread's own
    return unreadable;
  });
  PlatformWarmUp();
  // Waits for the thread, so its write to reason is finished before the caller reads it.
  const char* unreadable = check.get();
  // Pictures that passed before the failure were kept for loads that RunGame, which returns at
  // once, won't make.
  if (unreadable != nullptr) ForgetCheckedAssets();
  return unreadable;
}
