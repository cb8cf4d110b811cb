/*
 * Volumes take effect through a platform call made here, while the display's choices are only
 * built and returned, so the caller must hand them on.
 */
#include "profile/apply_settings.h"

#include "platform/platform.h"

void ApplyVolumes(const Settings& settings) {
  SetMasterVolume(settings.musicVolume, settings.effectVolume);
}

DisplayPreferences DisplayFromSettings(const Settings& settings) {
  DisplayPreferences display;
  display.windowScale = settings.windowScale;
  // Whatever is neither Sharp nor Smooth becomes Automatic, so a picture mode added later lands
  // there silently until it is given a case here.
  display.scaling = settings.picture == Picture::Sharp    ? ScalingChoice::Sharp
                    : settings.picture == Picture::Smooth ? ScalingChoice::Smooth
                                                          : ScalingChoice::Automatic;
  display.vsync = settings.vsync;
  // Falls back to Automatic in the same way.
  display.present = settings.present == PresentPath::Gpu        ? PresentChoice::Gpu
                    : settings.present == PresentPath::Software ? PresentChoice::Software
                                                                : PresentChoice::Automatic;
  return display;
}
