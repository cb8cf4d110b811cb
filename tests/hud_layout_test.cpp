// The HUD as it lands on the canvas: each element's ink, read from the generated sheets at the
// positions the game draws them, keeps clear of every other element and of the canvas's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "boss/boss.h"
#include "bullets/bullet.h"
#include "player/player.h"
#include "stage/background_frame.h"
#include "tests/game_fixture.h"
#include "tests/layout_box.h"
#include "tests/sheet_picture.h"

namespace {
// The recording backend draws no text, so the counter's ink is bounded by its font: the large
// font is 24 pixels, and the desktop draws a one-pixel edge round it, reaching one row past the
// size below and one pixel beyond the text on every other side.
constexpr int kLargeFontSize = 24;
constexpr int kTextEdge = 1;
// Wider than the desktop's face sets these digits (128 pixels for nine characters).
constexpr int kTextWidthPerByte = 15;
// The frame rate sits in the corner of the window, where ink one pixel from the edge reads as
// touching it: its ink keeps at least this far from the window's right and bottom edges.
constexpr int kCornerMargin = 6;
constexpr int kFrameRateDraws = 5;  // two digits and "fps", drawn last

struct Ink {
  std::string element;
  Box box;
};

struct LayoutCase {
  int spellNumber, hitPoints, maxHitPoints;
  float timer;
  int fps, bullets, grazes, lives, attacksLeft;
};

class HudLayoutTest : public GameFixture {
 protected:
  void BeforeStartUp() override { platform.textWidthPerByte = kTextWidthPerByte; }

  const Picture& Sheet(const std::string& path) {
    auto found = sheets_.find(path);
    if (found == sheets_.end()) found = sheets_.emplace(path, LoadPicture(path.substr(7))).first;
    return found->second;
  }

  // Pixels with any alpha in the rectangle of the sheet; false when there are none.
  bool InkIn(const Picture& sheet, int x, int y, int w, int h, Box& box) {
    box = {w, h, -1, -1};
    for (int sy = 0; sy < h; ++sy) {
      for (int sx = 0; sx < w; ++sx) {
        if (sheet.Alpha(x + sx, y + sy) == 0) continue;
        box = {std::min(box.left, sx), std::min(box.top, sy), std::max(box.right, sx),
               std::max(box.bottom, sy)};
      }
    }
    return box.right >= 0;
  }

  // Which element a draw belongs to: numbers and rows of icons by the row they are drawn on.
  std::string ElementOf(const DrawCall& call) const {
    const BackgroundFrame& frame = *game.backgroundFrame;
    if (call.op == DrawOp::Text) return "damage counter";
    if (call.image == frame.bossNameStrips[0]) return "boss name";
    if (call.image == frame.spellNameLine) return "spell-name underline";
    if (call.image == frame.enemyMarker) return "enemy marker";
    if (call.image == frame.lifeIcon) return "icons at y " + std::to_string(call.y);
    for (ImageHandle strip : frame.spellNameStrips) {
      if (call.image == strip) return "spell name";
    }
    for (ImageHandle glyph : frame.glyphs) {
      if (call.image == glyph) return "glyphs at y " + std::to_string(call.y);
    }
    return "";
  }

  std::vector<Ink> InkOfHud() {
    const BackgroundFrame& frame = *game.backgroundFrame;
    std::vector<Ink> inks;
    for (const DrawCall& call : platform.draws) {
      // The frame is the backdrop everything sits on, and the cut-in band sweeps across the
      // field under the HUD on purpose.
      if (call.image == frame.frameImage || call.image == frame.cutInBand) continue;
      const std::string element = ElementOf(call);
      EXPECT_NE(element, "") << "a HUD draw this test does not know, image " << call.image;
      if (call.op == DrawOp::Text) {
        const int width = static_cast<int>(call.text.size()) * kTextWidthPerByte;
        inks.push_back({element,
                        {call.x - kTextEdge, call.y - kTextEdge, call.x + width - 1 + kTextEdge,
                         call.y + kLargeFontSize + kTextEdge}});
        continue;
      }
      EXPECT_TRUE(call.op == DrawOp::Image || call.op == DrawOp::ImageRotated) << element;
      const RecordingBackend::ImageInfo* cut = platform.Image(call.image);
      if (cut == nullptr) continue;
      int x = call.x, y = call.y;
      if (call.op == DrawOp::ImageRotated) {
        EXPECT_DOUBLE_EQ(call.angle, 0.0) << element;
        EXPECT_DOUBLE_EQ(call.scale, 1.0) << element;
        x -= cut->width / 2;
        y -= cut->height / 2;
      }
      Box box;
      if (!InkIn(Sheet(cut->path), cut->x, cut->y, cut->width, cut->height, box)) continue;
      inks.push_back({element, {x + box.left, y + box.top, x + box.right, y + box.bottom}});
    }
    return inks;
  }

 private:
  std::map<std::string, Picture> sheets_;
};
}  // namespace

TEST_F(HudLayoutTest, NoElementTouchesAnotherOrTheCanvasEdge) {
  const LayoutCase cases[] = {
      {1, 500, 500, 99.0f, 60, 0, 0, 2, 5},      {2, 377, 500, 57.9f, 88, 2048, 9999, 2, 4},
      {3, 1, 1200, 11.0f, 99, 1111, 4567, 1, 3}, {4, 250, 900, 0.5f, 47, 333, 1234, 0, 2},
      {5, 9, 9999, 23.0f, 5, 1999, 8888, 2, 1},
  };
  Boss& boss = *game.boss;
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.spellNumber);
    boss.active = 1;
    boss.spellNumber = c.spellNumber;
    boss.hitPoints = c.hitPoints;
    boss.maxHitPoints = c.maxHitPoints;
    boss.timer = c.timer;
    boss.cutInTimer = 0;
    boss.x = 320.0f;
    boss.attacksLeft = c.attacksLeft;
    game.player->x = 320.0f;
    game.player->y = 420.0f;
    game.framesPerSecond = c.fps;
    game.grazeCount = c.grazes;
    game.lives = c.lives;
    game.bullet->Reset();
    for (int i = 0; i < c.bullets; ++i) game.bullet->slots[i].active = 1;
    platform.draws.clear();
    game.backgroundFrame->Draw(game);

    const std::vector<Ink> inks = InkOfHud();
    ASSERT_GE(inks.size(), static_cast<size_t>(kFrameRateDraws));
    for (size_t i = inks.size() - kFrameRateDraws; i < inks.size(); ++i) {
      EXPECT_LE(inks[i].box.right, kCanvasWidth - 1 - kCornerMargin)
          << "frame rate " << inks[i].box;
      EXPECT_LE(inks[i].box.bottom, kCanvasHeight - 1 - kCornerMargin)
          << "frame rate " << inks[i].box;
    }
    for (const Ink& ink : inks) {
      EXPECT_GT(ink.box.left, 0) << ink.element << " " << ink.box;
      EXPECT_GT(ink.box.top, 0) << ink.element << " " << ink.box;
      EXPECT_LT(ink.box.right, kCanvasWidth - 1) << ink.element << " " << ink.box;
      EXPECT_LT(ink.box.bottom, kCanvasHeight - 1) << ink.element << " " << ink.box;
    }
    for (size_t i = 0; i < inks.size(); ++i) {
      for (size_t j = i + 1; j < inks.size(); ++j) {
        if (inks[i].element == inks[j].element) continue;
        EXPECT_FALSE(inks[i].box.Meets(inks[j].box))
            << inks[i].element << " " << inks[i].box << " meets " << inks[j].element << " "
            << inks[j].box;
      }
    }
  }
}
