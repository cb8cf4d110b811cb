// Where every bullet kind sits in "zelvor\\bullet.tga", how large its hit circle is and how it
// is drawn. Kinds below 170 come in shape groups of ten colours.
#include <array>

#include "bullets/bullet.h"

namespace {

enum class Row { Single, Split };

struct ShapeGroup {
  int width, height;
  int x0, xStep;  // x of colour 0 and the step to the next colour
  int y0, y1;     // y of colours 0-4 and, for split groups, of colours 5-9
  Row row;
  int radius;
  bool fixedAngle, additive;
};

// One entry per group of ten kinds (kinds 10g .. 10g + 9).
constexpr ShapeGroup kGroups[17] = {
    {8, 8, 0, 16, 0, 0, Row::Single, 3, true, false},
    {16, 16, 0, 24, 16, 40, Row::Split, 4, true, false},
    {32, 32, 120, 40, 16, 56, Row::Split, 6, true, false},
    {8, 16, 328, 16, 0, 0, Row::Single, 2, false, false},
    {8, 16, 328, 16, 24, 24, Row::Single, 2, false, false},
    {8, 16, 328, 16, 48, 48, Row::Single, 2, false, false},
    {16, 16, 0, 24, 64, 88, Row::Split, 2, false, false},
    {64, 64, 160, 72, 376, 448, Row::Split, 16, true, true},
    {32, 32, 120, 40, 96, 136, Row::Split, 4, false, false},
    {8, 16, 328, 16, 72, 72, Row::Single, 2, false, false},
    {16, 32, 0, 24, 112, 152, Row::Split, 4, false, false},
    {16, 32, 0, 24, 192, 232, Row::Split, 3, false, false},
    {16, 16, 0, 24, 272, 296, Row::Split, 2, false, false},
    {32, 32, 120, 40, 176, 216, Row::Split, 4, true, true},
    {16, 16, 0, 24, 320, 344, Row::Split, 2, false, false},
    {32, 32, 120, 40, 256, 296, Row::Split, 4, false, false},
    {8, 16, 328, 16, 96, 96, Row::Single, 2, false, false},
};

constexpr std::array<BulletKind, kBulletCells> BuildKindTable() {
  std::array<BulletKind, kBulletCells> table{};
  for (int kind = 0; kind < 170; ++kind) {
    const ShapeGroup& group = kGroups[kind / 10];
    int colour = kind % 10;
    bool secondRow = group.row == Row::Split && colour >= 5;
    int column = secondRow ? colour - 5 : colour;
    table[kind] = BulletKind{group.x0 + group.xStep * column,
                             secondRow ? group.y1 : group.y0,
                             group.width,
                             group.height,
                             group.radius,
                             group.fixedAngle,
                             group.additive};
  }
  table[170] = BulletKind{320, 176, 192, 192, 80, false, false};
  table[171] = BulletKind{0, 392, 16, 64, 4, false, false};
  return table;
}

constexpr std::array<BulletKind, kBulletCells> kKindTable = BuildKindTable();
constexpr BulletKind kNoKind{};

}  // namespace

const BulletKind& BulletKindInfo(int kind) {
  if (kind < 0 || kind >= kBulletCells) return kNoKind;
  return kKindTable[kind];
}
