// Rotated sprites have their own drawing path: unturned and at scale 1 they must put exactly
// the pixels a plain image draw puts, under every blend, and they must clip at the canvas edge.
#include <cmath>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/window/sdl_fixture.h"

namespace {
struct SpriteCase {
  const char* name;
  int mode, value, transparent, mirrored, smooth;
  bool evenImage;  // bilinear sampling meets texel centres only on an even-sized image
};
void PrintTo(const SpriteCase& sprite, std::ostream* out) { *out << sprite.name; }

class RotatedSpriteTest : public SdlFixture, public ::testing::WithParamInterface<SpriteCase> {
 protected:
  void SetUp() override {
    SdlFixture::SetUp();
    if (HasFatalFailure()) return;
    odd_ = Load("odd.tga", 5, 3);
    even_ = Load("even.tga", 4, 2);
  }
  // Every texel a different colour, with alphas from clear to solid.
  ImageHandle Load(const std::string& name, int width, int height) {
    static constexpr uint32_t kAlphas[] = {0xff, 0x80, 0x00, 0x40, 0xc0, 0xff, 0x20};
    std::vector<uint32_t> pixels;
    for (int i = 0; i < width * height; ++i) {
      auto step = static_cast<uint32_t>(i);
      pixels.push_back(kAlphas[step % 7] << 24 | (40 + 13 * step) << 16 | (250 - 11 * step) << 8 |
                       (90 + 7 * step));
    }
    WriteFile(HostPath(name), MakeTga(width, height, pixels, false));
    ImageHandle image = LoadImageFile(GamePath(name).c_str());
    EXPECT_NE(image, -1);
    return image;
  }
  ImageHandle odd_ = -1, even_ = -1;
};

// Left: the plain draw at (100, 100). Right: the unturned sprite whose centre puts its
// top-left texel at (200, 100) (an odd size puts the centre half a pixel right). The two
// neighbourhoods must match pixel for pixel.
TEST_P(RotatedSpriteTest, UnturnedMatchesThePlainDraw) {
  const SpriteCase& sprite = GetParam();
  ImageHandle image = sprite.evenImage ? even_ : odd_;
  int width = 0, height = 0;
  ASSERT_EQ(GetImageSize(image, &width, &height), 0);
  Background({200, 100, 30});
  SetSmoothScaling(sprite.smooth);
  SetBlend(sprite.mode, sprite.value);
  DrawImageRect(100, 100, 0, 0, width, height, image, sprite.transparent, sprite.mirrored);
  DrawImageRotated(200 + (width + 1) / 2, 100 + (height + 1) / 2, 1.0, 0.0, image,
                   sprite.transparent, sprite.mirrored);
  SetBlend(kBlendNone, 255);
  SetSmoothScaling(0);
  Capture();
  for (int y = 98; y < 100 + height + 2; ++y) {
    for (int x = 98; x < 100 + width + 2; ++x) {
      EXPECT_TRUE(Near(Pixel(x + 100, y), Pixel(x, y))) << "at " << x - 100 << ", " << y - 100;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Blends, RotatedSpriteTest,
    ::testing::Values(SpriteCase{"Transparent", kBlendNone, 255, 1, 0, 0, false},
                      SpriteCase{"Opaque", kBlendNone, 255, 0, 0, 0, false},
                      SpriteCase{"TransparentAlpha127", kBlendAlpha, 127, 1, 0, 0, false},
                      SpriteCase{"OpaqueAlpha127", kBlendAlpha, 127, 0, 0, 0, false},
                      SpriteCase{"TransparentAdd", kBlendAdd, 255, 1, 0, 0, false},
                      SpriteCase{"OpaqueAddHalf", kBlendAdd, 128, 0, 0, 0, false},
                      SpriteCase{"MirroredOddWidth", kBlendNone, 255, 1, 1, 0, false},
                      SpriteCase{"SmoothAlpha200", kBlendAlpha, 200, 1, 0, 1, true},
                      SpriteCase{"SmoothMirrored", kBlendNone, 255, 0, 1, 1, true}),
    [](const ::testing::TestParamInfo<SpriteCase>& testInfo) { return testInfo.param.name; });

// Big turned sprites hanging over every edge draw what is inside and nothing wraps around.
TEST_F(RotatedSpriteTest, SpritesOverTheEdgesDrawOnlyTheirInsidePart) {
  std::vector<uint32_t> white(8 * 8, 0xffffffffu);
  WriteFile(HostPath("white.tga"), MakeTga(8, 8, white, false));
  ImageHandle block = LoadImageFile(GamePath("white.tga").c_str());
  ASSERT_NE(block, -1);
  Background({0, 0, 0});
  SetSmoothScaling(1);
  for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}, {-30, 240}, {700, 240}}) {
    DrawImageRotated(x, y, 6.0, 0.3, block, 0, 0);
  }
  SetSmoothScaling(0);
  Capture();
  for (auto [x, y] : {std::pair{1, 1}, {638, 1}, {1, 478}, {638, 478}}) {
    EXPECT_TRUE(Near(Pixel(x, y), {255, 255, 255})) << x << ", " << y;
  }
  // A 48-pixel block turned reaches under 34 pixels from its centre.
  for (auto [x, y] : {std::pair{320, 240}, {40, 120}, {600, 120}, {320, 40}, {320, 440}}) {
    EXPECT_TRUE(Near(Pixel(x, y), {0, 0, 0})) << x << ", " << y;
  }
}
}  // namespace
