// Pictures on the real SDL platform: a picture that declares more than its bytes hold, or a size
// past the limits, is refused with the file and the reason before its decoder is asked to make
// anything of it; pictures within the limits load at their size and draw, at once or, left
// waiting after the start-up check, at their first draw.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend_internal.h"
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

// However a picture's rows are stored (from the top or the bottom, after a text field of any
// length, raw or in runs), it draws the same pixels: the game's own raw pictures are used as
// they lie in memory, the rest go through the decoder.
TEST_F(PictureLoadTest, EveryStorageOfThePixelsDrawsTheSamePicture) {
  constexpr int kWidth = 5, kHeight = 3;
  std::vector<uint32_t> pixels;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      pixels.push_back(0xff000000u | static_cast<uint32_t>(40 * x) << 16 |
                       static_cast<uint32_t>(100 * y) << 8 | 0x30u);
    }
  }
  auto bottomUp = [&] {
    std::vector<uint8_t> bytes = MakeTga(kWidth, kHeight, pixels, false);
    bytes[17] = 0x08;  // rows from the bottom
    for (int y = 0; y < kHeight / 2; ++y) {
      std::swap_ranges(bytes.begin() + 18 + y * kWidth * 4,
                       bytes.begin() + 18 + (y + 1) * kWidth * 4,
                       bytes.begin() + 18 + (kHeight - 1 - y) * kWidth * 4);
    }
    return bytes;
  };
  auto withTextField = [&](std::vector<uint8_t> bytes) {
    bytes[0] = 3;  // three bytes of text before the pixels: they start at an odd offset
    bytes.insert(bytes.begin() + 18, {'a', 'b', 'c'});
    return bytes;
  };
  struct Case {
    const char* file;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"top_down.tga", MakeTga(kWidth, kHeight, pixels, false)},
      {"bottom_up.tga", bottomUp()},
      {"text_field.tga", withTextField(MakeTga(kWidth, kHeight, pixels, false))},
      {"bottom_up_text_field.tga", withTextField(bottomUp())},
      {"runs.tga", MakeTga(kWidth, kHeight, pixels, true)},
  };
  for (const Case& c : cases) {
    WriteFile(HostPath(c.file), c.bytes);
    ImageHandle image = LoadImageFile(GamePath(c.file).c_str());
    ASSERT_NE(image, -1) << c.file << ": " << LastPlatformError();
    Background(Rgb{0, 0, 0});
    DrawImage(200, 100, image, 0);
    Capture();
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        uint32_t expected = pixels[static_cast<size_t>(y * kWidth + x)];
        Rgb colour{static_cast<int>((expected >> 16) & 0xff),
                   static_cast<int>((expected >> 8) & 0xff), static_cast<int>(expected & 0xff)};
        EXPECT_TRUE(Near(Pixel(200 + x, 100 + y), colour, 0)) << c.file << " at " << x << ", " << y;
      }
    }
    ReleaseImage(image);
  }
}

// A picture the start-up check read without keeping it can load as a handle of its size, its
// pixels read at its first draw (plain, or as a quad through SDL's texture) or when asked for;
// it then draws as a picture loaded at once. One that changed after the check draws nothing.
TEST_F(PictureLoadTest, APictureLeftWaitingDrawsAsOneLoadedAtOnce) {
  const std::vector<uint32_t> green(6 * 4, 0xff00ff00u), blue(6 * 4, 0xff0000ffu);
  WriteFile(HostPath("plain.tga"), MakeTga(6, 4, green, false));
  WriteFile(HostPath("quad.tga"), MakeTga(6, 4, blue, false));
  WriteFile(HostPath("asked.tga"), MakeTga(6, 4, green, true));
  WriteFile(HostPath("changed.tga"), MakeTga(6, 4, green, false));
  for (const char* file : {"plain.tga", "quad.tga", "asked.tga", "changed.tga"}) {
    ASSERT_EQ(CheckAssetFile(GamePath(file).c_str()), 0) << file << ": " << LastPlatformError();
  }
  WriteFile(HostPath("unchecked.tga"), MakeTga(6, 4, blue, false));
  WriteFile(HostPath("changed.tga"),
            MakeTga(8, 4, std::vector<uint32_t>(8 * 4, 0xffff0000u), false));
  Sdl().LetPicturesWait();

  ImageHandle plain = LoadImageFile(GamePath("plain.tga").c_str());
  ImageHandle quad = LoadImageFile(GamePath("quad.tga").c_str());
  ImageHandle asked = LoadImageFile(GamePath("asked.tga").c_str());
  ImageHandle changed = LoadImageFile(GamePath("changed.tga").c_str());
  ImageHandle unchecked = LoadImageFile(GamePath("unchecked.tga").c_str());
  for (ImageHandle image : {plain, quad, asked, changed, unchecked}) {
    ASSERT_NE(image, -1) << LastPlatformError();
    int width = 0, height = 0;
    EXPECT_EQ(GetImageSize(image, &width, &height), 0);
    EXPECT_EQ(width, 6);
    EXPECT_EQ(height, 4);
  }
  EXPECT_EQ(Sdl().PicturesWaiting(), 4u) << "only the checked pictures wait";

  Background(Rgb{0, 0, 0});
  DrawImage(100, 100, plain, 0);
  DrawImageQuad(200, 100, 206, 100, 206, 104, 200, 104, quad, 0);
  DrawImage(300, 100, changed, 0);
  DrawImage(400, 100, unchecked, 0);
  Capture();
  EXPECT_TRUE(Near(Pixel(105, 103), Rgb{0, 255, 0}));
  EXPECT_TRUE(Near(Pixel(202, 102), Rgb{0, 0, 255}));
  EXPECT_TRUE(Near(Pixel(302, 102), Rgb{0, 0, 0})) << "a picture changed since the check";
  EXPECT_TRUE(Near(Pixel(402, 102), Rgb{0, 0, 255}));
  EXPECT_EQ(Sdl().PicturesWaiting(), 1u);

  EXPECT_TRUE(Sdl().ReadOneWaitingPicture());
  EXPECT_EQ(Sdl().PicturesWaiting(), 0u);
  EXPECT_FALSE(Sdl().ReadOneWaitingPicture());
  Background(Rgb{0, 0, 0});
  DrawImage(100, 100, asked, 0);
  Capture();
  EXPECT_TRUE(Near(Pixel(105, 103), Rgb{0, 255, 0}));
  ForgetCheckedAssets();
}
