#!/usr/bin/env python3
"""Checks one screenshot of the real window against what the screen should show.

usage: shot_check.py WHAT SHOT [TITLE_TGA]

  menu      SHOT            a menu covers the field (the continue prompt, the pause menu)
  title     SHOT TITLE_TGA  the title picture, and nothing over it
  result    SHOT TITLE_TGA  the title picture with the practice result's band over its middle
  options   SHOT TITLE_TGA  the options screen: the title round an opaque night-blue panel of
                            lines, none of the title showing through it
  play      SHOT TITLE_TGA  a game in play: the field shows no title picture
  replays   SHOT TITLE_TGA  the replay list: the title darkened nearly to black, a highlighted
                            line near the top and lines of text
  watch     SHOT TITLE_TGA  a replay watched: the field in play, and the bar along the foot
                            lit part way
  continue  SHOT            the continue prompt's highlighted answer: prints yes or no

Exit status 0 when the screenshot shows it. The comparisons use averages with tolerances, as
the end-to-end check does: renderers differ in their last bits.
"""
import sys

from e2e_check import brightness, inside_field, mean_difference, read_bmp, read_tga

EVERYWHERE = [(x, y) for y in range(0, 480, 9) for x in range(0, 640, 9)]
FIELD = [(x, y) for (x, y) in EVERYWHERE if inside_field(x, y)]
BAND = [(x, y) for (x, y) in EVERYWHERE if 136 <= x < 504 and 204 <= y < 276]
PANEL = (40, 14, 600, 466)
# The panel's night blue (menus/options.cpp).
PANEL_BLUE = (10, 15, 41)


def in_panel(x, y):
    return PANEL[0] <= x < PANEL[2] and PANEL[1] <= y < PANEL[3]


def check(what, shot, title):
    if what == "menu":
        quiet = [(x, y) for (x, y) in FIELD if y < 190 or y > 300]
        brightest = max(brightness(shot[y][x]) for x, y in quiet)
        print(f"menu: brightest field pixel away from the lines {brightest:.0f}")
        return brightest <= 10
    if what == "title":
        d = mean_difference(shot, title, EVERYWHERE)
        print(f"title: mean difference from the title picture {d:.1f}")
        return d <= 12
    if what == "result":
        band = set(BAND)
        away = [(x, y) for (x, y) in EVERYWHERE if (x, y) not in band]
        d_away = mean_difference(shot, title, away)
        d_band = mean_difference(shot, title, BAND)
        print(f"result: difference from the title {d_away:.1f} away from the band, {d_band:.1f} on it")
        return d_away <= 12 and d_band >= 20
    if what == "options":
        edges = [(x, y) for (x, y) in EVERYWHERE if not in_panel(x, y)]
        d = mean_difference(shot, title, edges)
        inside = [(x, y) for y in range(PANEL[1] + 1, PANEL[3] - 1, 3)
                  for x in range(PANEL[0] + 1, PANEL[2] - 1, 3)]
        like = sum(1 for x, y in inside
                   if max(abs(shot[y][x][c] - PANEL_BLUE[c]) for c in range(3)) <= 8)
        like /= len(inside)
        lit = sum(1 for x, y in inside if brightness(shot[y][x]) > 150) / len(inside)
        print(f"options: edges vs the title {d:.1f}; panel {like:.0%} its plain blue, "
              f"{lit:.1%} lit")
        return d <= 12 and like >= 0.75 and lit >= 0.002
    if what == "continue":
        # The highlighted line is drawn bright; the other at half strength.
        def lit(top):
            return sum(1 for y in range(top, top + 22) for x in range(270, 370)
                       if brightness(shot[y][x]) > 200)
        yes, no = lit(240), lit(264)
        print("yes" if yes > no else "no")
        return max(yes, no) > 20
    if what == "replays":
        d = mean_difference(shot, title, EVERYWHERE)
        inside = [(x, y) for y in range(16, 464, 3) for x in range(16, 624, 3)]
        dark = sum(1 for x, y in inside if brightness(shot[y][x]) < 60) / len(inside)
        # The chosen line's blue band, under the first line of the list.
        band = [(x, y) for y in range(52, 66, 2) for x in range(20, 620, 4)]
        blue = sum(1 for x, y in band if shot[y][x][2] > shot[y][x][0] + 20) / len(band)
        print(f"replays: difference from the title {d:.1f}; {dark:.0%} dark; chosen line {blue:.0%} blue")
        return d >= 20 and dark >= 0.7 and blue >= 0.3
    if what == "watch":
        d = mean_difference(shot, title, FIELD)
        bar = [shot[477][x] for x in range(0, 640, 2)]
        gold = sum(1 for r, g, b in bar if r > 150 and g > 120 and b < 140) / len(bar)
        print(f"watch: field's difference from the title picture {d:.1f}; bar {gold:.0%} lit")
        return d >= 20 and 0 < gold < 1
    if what == "play":
        d = mean_difference(shot, title, FIELD)
        print(f"play: field's difference from the title picture {d:.1f}")
        return d >= 20
    sys.exit(__doc__)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    what = sys.argv[1]
    shot = read_bmp(sys.argv[2])[2]
    title = read_tga(sys.argv[3])[2] if len(sys.argv) > 3 else None
    sys.exit(0 if check(what, shot, title) else 1)


if __name__ == "__main__":
    main()
