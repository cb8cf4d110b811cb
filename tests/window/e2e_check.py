#!/usr/bin/env python3
"""Checks the screenshots of the end-to-end run against the layout of the screen.

usage: e2e_check.py TITLE_SHOT PLAY_SHOT PAUSE_SHOT BACK_SHOT TITLE_TGA FRAME_TGA

Renderers differ in their last bits, so every check compares averages with tolerances at
places that the layout fixes: the frame around the field, the field, the menu's lines.
"""
import struct
import sys

FIELD = (128, 16, 512, 464)


def read_bmp(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        sys.exit(f"FAIL: {path} is not a BMP")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    compression = struct.unpack_from("<I", data, 30)[0]
    if bits not in (24, 32) or compression not in (0, 3):
        sys.exit(f"FAIL: {path}: unexpected BMP format ({bits} bits, compression {compression})")
    step = bits // 8
    stride = (width * step + 3) & ~3
    top_down = height < 0
    height = abs(height)
    pixels = []
    for y in range(height):
        row = y if top_down else height - 1 - y
        base = offset + row * stride
        line = []
        for x in range(width):
            b, g, r = data[base + x * step: base + x * step + 3]
            line.append((r, g, b))
        pixels.append(line)
    return width, height, pixels


def read_tga(path):
    with open(path, "rb") as f:
        data = f.read()
    width, height = struct.unpack_from("<HH", data, 12)
    if data[2] != 2 or data[16] != 32:
        sys.exit(f"FAIL: {path}: expected an uncompressed 32-bit TGA")
    top_down = data[17] & 0x20
    pixels = []
    for y in range(height):
        row = y if top_down else height - 1 - y
        base = 18 + (row * width) * 4
        line = []
        for x in range(width):
            b, g, r, a = data[base + x * 4: base + x * 4 + 4]
            line.append((r, g, b, a))
        pixels.append(line)
    return width, height, pixels


def brightness(p):
    return (p[0] + p[1] + p[2]) / 3


def inside_field(x, y):
    return FIELD[0] <= x < FIELD[2] and FIELD[1] <= y < FIELD[3]


def frame_points(frame):
    """Opaque frame pixels away from every number, icon and marker the HUD draws on it."""
    points = []
    for y in range(0, 480, 7):
        for x in range(0, 640, 7):
            if inside_field(x, y) or y >= 456:
                continue
            if x >= 520 and y < 160:  # the right-hand panel's numbers and icons
                continue
            if frame[y][x][3] == 255:
                points.append((x, y))
    return points


def mean_difference(a, b, points, scale=1.0):
    total = 0.0
    for x, y in points:
        pa, pb = a[y][x], b[y][x]
        total += sum(abs(pa[c] - pb[c] * scale) for c in range(3)) / 3
    return total / len(points)


def main():
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    shots = [read_bmp(path)[2] for path in sys.argv[1:5]]
    title_shot, play_shot, pause_shot, back_shot = shots
    _, _, title = read_tga(sys.argv[5])
    _, _, frame = read_tga(sys.argv[6])
    failures = []

    everywhere = [(x, y) for y in range(0, 480, 9) for x in range(0, 640, 9)]
    field = [(x, y) for (x, y) in everywhere if inside_field(x, y)]
    outside = frame_points(frame)

    for name, shot in (("first title", title_shot), ("title after the menu", back_shot)):
        d = mean_difference(shot, title, everywhere)
        print(f"{name} vs the title picture: mean difference {d:.1f}")
        if d > 12:
            failures.append(f"the {name} screenshot does not show the title picture")

    d = mean_difference(play_shot, frame, outside)
    print(f"play vs the frame picture, outside the field: mean difference {d:.1f}")
    if d > 12:
        failures.append("the play screenshot has no frame around the field")
    field_light = sum(brightness(play_shot[y][x]) for x, y in field) / len(field)
    field_vs_title = mean_difference(play_shot, title, field)
    print(f"play field: mean brightness {field_light:.1f}, difference from the title {field_vs_title:.1f}")
    if field_light < 8:
        failures.append("the play field is black")
    if field_vs_title < 20:
        failures.append("the play field shows the title picture")

    d = mean_difference(pause_shot, frame, outside, scale=128 / 255)
    print(f"pause vs the frame at half brightness: mean difference {d:.1f}")
    if d > 12:
        failures.append("the pause screenshot does not show the darkened frame")
    quiet_rows = [(x, y) for (x, y) in field if y < 200 or y > 300]
    quiet = max(brightness(pause_shot[y][x]) for x, y in quiet_rows)
    lit = sum(1 for y in range(210, 296) for x in range(200, 440) if brightness(pause_shot[y][x]) > 100)
    print(f"pause field: brightest pixel away from the menu {quiet:.0f}, lit pixels in the menu {lit}")
    if quiet > 10:
        failures.append("the field is not black under the pause menu")
    if lit < 200:
        failures.append("the pause menu's lines are missing")

    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
