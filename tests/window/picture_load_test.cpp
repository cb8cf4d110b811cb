// Pictures on the real SDL platform: a picture that declares more than its bytes hold, or a size
// past the limits, is refused with the file and the reason before its decoder is asked to make
// anything of it; pictures within the limits load at their size and draw.
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/window/sdl_fixture.h"

namespace {
using PictureLoadTest = SdlFixture;

// A header declaring `width` x `height` 32-bit pixels, in 100 bytes in all.
std::vector<uint8_t> Crafted(int type, int width, int height) {
  std::vector<uint8_t> bytes = MakeTga(1, 1, {0xff000000u}, false);
  bytes[2] = static_cast<uint8_t>(type);
  bytes[12] = static_cast<uint8_t>(width);
  bytes[13] = static_cast<uint8_t>(width >> 8);
  bytes[14] = static_cast<uint8_t>(height);
  bytes[15] = static_cast<uint8_t>(height >> 8);
  bytes.resize(100, 0x33);
  return bytes;
}

// The 32-bit picture turned into 24 bits a pixel (its alpha dropped).
std::vector<uint8_t> WithoutAlpha(const std::vector<uint8_t>& tga) {
  std::vector<uint8_t> bytes(tga.begin(), tga.begin() + 18);
  bytes[16] = 24;
  bytes[17] = 0x20;  // rows from the top, no alpha bits
  for (size_t i = 18; i + 4 <= tga.size(); i += 4) bytes.insert(bytes.end(), &tga[i], &tga[i + 3]);
  return bytes;
}
}  // namespace

TEST_F(PictureLoadTest, RefusesWhatItsBytesCannotHoldAndLoadsTheRest) {
  const std::vector<uint32_t> green(6 * 4, 0xff00ff00u);
  std::vector<uint8_t> cut = MakeTga(6, 4, green, false);
  cut.pop_back();
  struct Case {
    const char* file;
    std::vector<uint8_t> bytes;
    const char* refusal;  // nullptr: loads at 6 x 4
  };
  const Case cases[] = {
      {"plain.tga", MakeTga(6, 4, green, false), nullptr},
      {"runs.tga", MakeTga(6, 4, green, true), nullptr},
      {"opaque.tga", WithoutAlpha(MakeTga(6, 4, green, false)), nullptr},
      {"huge.tga", Crafted(2, 16384, 16384), "declaring 16384 x 16384 pixels"},
      {"huger.tga", Crafted(10, 65535, 65535), "declaring 65535 x 65535 pixels"},
      {"cut.tga", cut, "truncated"},
  };
  for (const Case& c : cases) {
    WriteFile(HostPath(c.file), c.bytes);
    ImageHandle image = LoadImageFile(GamePath(c.file).c_str());
    if (c.refusal == nullptr) {
      ASSERT_NE(image, -1) << c.file << ": " << LastPlatformError();
      int width = 0, height = 0;
      EXPECT_EQ(GetImageSize(image, &width, &height), 0);
      EXPECT_EQ(width, 6);
      EXPECT_EQ(height, 4);
      Background(Rgb{0, 0, 0});
      DrawImage(100, 100, image, 0);
      Capture();
      EXPECT_TRUE(Near(Pixel(105, 103), Rgb{0, 255, 0})) << c.file;
      ReleaseImage(image);
    } else {
      EXPECT_EQ(image, -1) << c.file;
      std::string error = LastPlatformError();
      EXPECT_NE(error.find(HostPath(c.file).string()), std::string::npos) << error;
      EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    }
  }
}
