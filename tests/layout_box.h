// A drawn element's rectangle for the layout tests: what no two elements' boxes may share.
#pragma once

#include <ostream>

struct Box {
  int left, top, right, bottom;  // inclusive
  bool Meets(const Box& o) const {
    return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
  }
};
inline std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
}
