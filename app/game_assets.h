// The pictures and effects the game cannot be played without. All of them come out of the
// asset archive zelvor.dat; the two music files beside the program are not among them (without
// them the game plays on in silence). Both lists come from their manifests,
// app/picture_manifest.h and audio/effect_manifest.h, in the manifests' order.
#pragma once

#include <cstddef>
#include <string>

extern const char* const kGamePictures[];
extern const size_t kGamePictureCount;
extern const char* const kGameEffects[];
extern const size_t kGameEffectCount;

// Points the platform's file access at the game's archive: from now on every asset path that
// begins with the folder name zelvor is read out of zelvor.dat.
void UseGameArchive();

// Which pictures the check keeps in memory for their loads: none, all, or those of the first
// screens (the loading picture and the title's), the others left to be read again later.
enum class KeptPictures { None, All, FirstScreens };

// Reads every picture and effect whole and checks it, before anything is shown. nullptr if all
// are sound; otherwise the path of the first that is not, with the file and the reason as
// LastPlatformError().
const char* FindUnreadableAsset(KeptPictures kept = KeptPictures::None);

// The same check as the game starts: on a thread of its own while the platform warms up (which
// shows nothing), the pictures kept for StartUp's loads. The answer is FindUnreadableAsset's,
// with the reason in `reason`.
const char* CheckAssetsWhilePlatformWarmsUp(std::string& reason);
