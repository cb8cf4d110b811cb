#!/usr/bin/python3
"""Packs the fonts the desktop draws the game's texts with into the web page's font folder.

usage: pack_fonts.py FACE SITE_FONT_FOLDER GAME_SOURCE...

For the face name the game asks for (FACE) and for the same face with Japanese glyphs, takes
the files fontconfig picks on this machine, as the desktop does, and writes match.txt, the
table the page's font lookup reads. Each face is cut down to the characters the game's texts
use (found in the Shift-JIS string literals of GAME_SOURCE files) plus what a name typed or
reported by a device may hold: the Latin face keeps the Latin letters and punctuation, the
Japanese face the kana and the Japanese punctuation. The page fetches its fonts before the game
starts, so every byte cut is time to the title. Glyphs keep their outlines and hints: the page
draws the same pixels as the desktop. As their licences ask of a changed font, each cut font
gets a name of its own, and its licence and the way back to the original go with it.
"""
import os
import re
import shutil
import subprocess
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# Per face pattern suffix: the cut's font name and file, and the character ranges kept whole.
CUTS = {
    "": ("Kelvaro Text Serif", "kelvaro-text-serif.ttf",
         # Basic Latin, Latin-1, Latin Extended-A and B, general punctuation, currency signs.
         [(0x20, 0x24F), (0x2000, 0x206F), (0x20A0, 0x20BF)]),
    ":lang=ja": ("Kelvaro Menu Mincho", "kelvaro-menu-mincho.ttf",
                 # Kana and the punctuation and full-width forms that Japanese texts draw from.
                 [(0x20, 0x7E), (0x3000, 0x303F), (0x3040, 0x309F), (0x30A0, 0x30FF),
                  (0xFF00, 0xFFEF)]),
}


def fc_match(pattern):
    out = subprocess.run(["fc-match", "-f", "%{file}\n%{index}", pattern], check=True,
                         capture_output=True, text=True).stdout.split("\n")
    return os.path.realpath(out[0]), int(out[1] or 0)


def game_characters(sources):
    """Every character of the Shift-JIS string literals with escaped bytes in the sources."""
    found = set()
    literal = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
    for path in sources:
        text = open(path, encoding="utf-8").read()
        for match in literal.finditer(text):
            body = match.group(1)
            if "\\x" not in body:
                continue
            raw = bytearray()
            i = 0
            while i < len(body):
                if body.startswith("\\x", i):
                    hex_digits = re.match(r"[0-9a-fA-F]{1,2}", body[i + 2:]).group(0)
                    raw.append(int(hex_digits, 16))
                    i += 2 + len(hex_digits)
                elif body[i] == "\\":
                    raw.extend(body[i + 1].encode())
                    i += 2
                else:
                    raw.extend(body[i].encode())
                    i += 1
            found.update(raw.decode("cp932", errors="ignore"))
    return found


def licence_files(font_path):
    """The Debian package's copyright file of the font, for the page's licence folder."""
    package = subprocess.run(["dpkg", "-S", font_path], capture_output=True, text=True).stdout
    name = package.split(":")[0].strip()
    copyright_file = f"/usr/share/doc/{name}/copyright"
    return name, copyright_file if os.path.exists(copyright_file) else None


def cut_font(source, index, target, characters, kept, cut_name):
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.glyph_names = False
    options.font_number = index
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    codes = {ord(c) for c in characters}
    for first, last in kept:
        codes.update(range(first, last + 1))
    subsetter.populate(unicodes=sorted(codes))
    subsetter.subset(font)
    # A changed font may not carry the original's name.
    for record in font["name"].names:
        if record.nameID in (1, 4, 16, 17, 18, 21, 22):
            record.string = cut_name if record.nameID != 17 else "Regular"
        elif record.nameID == 6:
            record.string = cut_name.replace(" ", "")
        elif record.nameID == 3:
            record.string = cut_name + " (cut for the Kelvaro web page)"
    subset.save_font(font, target, options)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    face, folder, sources = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(os.path.join(folder, "licences"), exist_ok=True)
    table = []
    notes = []
    characters = game_characters(sources)
    for suffix, (cut_name, name, kept) in CUTS.items():
        pattern = face + suffix
        path, index = fc_match(pattern)
        package, copyright_file = licence_files(path)
        cut_font(path, index, os.path.join(folder, name), characters, kept, cut_name)
        notes.append(
            f"{name} (font name \"{cut_name}\"): a cut of {path} of the Debian package "
            f"{package}, keeping only the characters this game's texts use, renamed as its "
            f"licence asks. It was made by platform/web/kit/pack_fonts.py "
            f"from the game's source; "
            f"to use the original instead, copy {os.path.basename(path)} from the package "
            f"over {name} and keep the name {name}.")
        if copyright_file:
            shutil.copyfile(copyright_file, os.path.join(folder, "licences", package + ".txt"))
        table.append(f"{pattern}\t{name}\n")
    with open(os.path.join(folder, "match.txt"), "w") as out:
        out.writelines(table)
    with open(os.path.join(folder, "licences", "README.txt"), "w") as out:
        out.write("Fonts of the Kelvaro web page\n\n" + "\n\n".join(notes) +
                  "\n\nEach font's licence is in the file named after its Debian package.\n")


if __name__ == "__main__":
    main()
