#include "app/game_assets.h"

#include <future>

#include "app/main_loop.h"
#include "platform/platform.h"

const char* const kGamePictures[] = {
    "zelvor\\loading.tga", "zelvor\\spell.tga",
    "zelvor\\other.tga",   "zelvor\\zako.tga",
    "zelvor\\player.tga",  "zelvor\\title.tga",
    "zelvor\\bullet.tga",  "zelvor\\item.tga",
    "zelvor\\boss.tga",    "zelvor\\background_frame.tga",
    "zelvor\\back1.tga",
};
const size_t kGamePictureCount = sizeof kGamePictures / sizeof kGamePictures[0];

const char* const kGameEffects[] = {
    "zelvor\\shot.wav",      "zelvor\\shot2.wav",   "zelvor\\ok.wav",    "zelvor\\cancel.wav",
    "zelvor\\cursor.wav",    "zelvor\\bonus.wav",   "zelvor\\power.wav", "zelvor\\power_max.wav",
    "zelvor\\extend.wav",    "zelvor\\item.wav",    "zelvor\\miss.wav",  "zelvor\\dead.wav",
    "zelvor\\dead_boss.wav", "zelvor\\timeout.wav", "zelvor\\cutin.wav", "zelvor\\pause.wav",
    "zelvor\\hit.wav",       "zelvor\\hit2.wav",    "zelvor\\graze.wav", "zelvor\\meitei.wav",
};
const size_t kGameEffectCount = sizeof kGameEffects / sizeof kGameEffects[0];

void UseGameArchive() {
  EnableArchiveLookup(1);
  SetArchiveExtension("dat");
  SetArchiveKey(KELVARO_ARCHIVE_KEY);
}

const char* FindUnreadableAsset(bool keepPictures) {
  UseGameArchive();
  for (size_t i = 0; i < kGamePictureCount; ++i) {
    if (CheckAssetFile(kGamePictures[i], keepPictures ? 1 : 0) != 0) return kGamePictures[i];
  }
  for (size_t i = 0; i < kGameEffectCount; ++i) {
    if (CheckAssetFile(kGameEffects[i]) != 0) return kGameEffects[i];
  }
  return nullptr;
}

const char* CheckAssetsWhilePlatformWarmsUp(std::string& reason) {
  std::future<const char*> check = std::async(std::launch::async, [&reason] {
    const char* unreadable = FindUnreadableAsset(true);
    if (unreadable != nullptr) reason = LastPlatformError();  // the reason is the thread's own
    return unreadable;
  });
  PlatformWarmUp();
  const char* unreadable = check.get();
  if (unreadable != nullptr) ForgetCheckedAssets();
  return unreadable;
}
