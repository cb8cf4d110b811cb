#!/usr/bin/python3
"""Packs the fonts the desktop draws the game's texts with into the web page's font folder.

usage: pack_fonts.py FACE SITE_FONT_FOLDER GAME_SOURCE...

The faces are FACE and every face the GAME_SOURCE files ask for (the first argument of their
CreateFontToHandle calls). A face "LATIN/JAPANESE" draws its Latin letters with LATIN and its
Japanese with JAPANESE, as the desktop does (platform/sdl/sdl_text.cpp); a face alone draws its
Japanese with whatever fontconfig pairs with it. For each face's two patterns ("LATIN" and
"JAPANESE:lang=ja") this takes the file fontconfig picks on this machine, as the desktop does,
and writes match.txt, the table the page's font lookup reads. Each face is cut down to the
characters the game's texts use (found in the Shift-JIS string literals of GAME_SOURCE files)
plus what a name typed or reported by a device may hold: a Latin face keeps the Latin letters
and punctuation, a Japanese face the kana and the Japanese punctuation. The page fetches its
fonts before the game starts, so every byte cut is time to the title. Glyphs keep their outlines
and hints: the page draws the same pixels as the desktop. As their licences ask of a changed
font, each cut font gets a name of its own, and its licence and the way back to the original go
with it.
"""
import os
import re
import shutil
import subprocess
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# A cut face is named after its use and style: "Kelvaro Menu Mincho" in kelvaro-menu-mincho.ttf.
SUBSET_NAME = "Kelvaro {use} {style}"
SUBSET_FILE = "kelvaro-{use_lower}-{style_lower}.ttf"
# The characters kept whole, besides the game's own: for a Latin face, Basic Latin, Latin-1,
# Latin Extended-A and B, general punctuation and currency signs; for a Japanese face, kana and
# the punctuation and full-width forms that Japanese texts draw from.
LATIN_KEPT = [(0x20, 0x24F), (0x2000, 0x206F), (0x20A0, 0x20BF)]
JAPANESE_KEPT = [(0x20, 0x7E), (0x3000, 0x303F), (0x3040, 0x309F), (0x30A0, 0x30FF),
                 (0xFF00, 0xFFEF)]


def fc_match(pattern):
    out = subprocess.run(["fc-match", "-f", "%{file}\n%{index}\n%{family[0]}", pattern],
                         check=True, capture_output=True, text=True).stdout.split("\n")
    return os.path.realpath(out[0]), int(out[1] or 0), out[2]


def faces_asked_for(sources):
    """The face names of the CreateFontToHandle calls in the sources, in the order met."""
    call = re.compile(r'CreateFontToHandle\(\s*"([^"]+)"')
    return [face for path in sources for face in call.findall(open(path, encoding="utf-8").read())]


def patterns_of(face):
    """The two patterns the desktop matches for a face: its Latin one and its Japanese one."""
    latin, _, japanese = face.partition("/")
    return [latin, (japanese or latin) + ":lang=ja"]


def style_of(family, taken):
    """A word for a cut face's name: its style where the family says it, else a number."""
    for style in ("Mincho", "Gothic", "Serif", "Sans"):
        if style.lower() in family.lower() and style not in taken:
            return style
    return f"Face{len(taken) + 1}"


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


def cut_font(source, index, target, characters, kept, name):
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
            record.string = name if record.nameID != 17 else "Regular"
        elif record.nameID == 6:
            record.string = name.replace(" ", "")
        elif record.nameID == 3:
            record.string = name + " (cut for the Kelvaro web page)"
    subset.save_font(font, target, options)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    face, folder, sources = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(os.path.join(folder, "licences"), exist_ok=True)
    patterns = []
    for asked in [face] + faces_asked_for(sources):
        patterns += [p for p in patterns_of(asked) if p not in patterns]
    characters = game_characters(sources)
    table = []
    notes = []
    packed = {}  # (path, index) -> the file's name in the folder
    styles = []
    for pattern in patterns:
        path, index, family = fc_match(pattern)
        if (path, index) in packed:
            table.append(f"{pattern}\t{packed[(path, index)]}\n")
            continue
        package, copyright_file = licence_files(path)
        japanese = pattern.endswith(":lang=ja")
        style = style_of(family, styles)
        styles.append(style)
        use = "Menu" if japanese else "Text"
        cut_name = SUBSET_NAME.format(use=use, style=style)
        name = SUBSET_FILE.format(use_lower=use.lower(), style_lower=style.lower())
        cut_font(path, index, os.path.join(folder, name), characters,
                 JAPANESE_KEPT if japanese else LATIN_KEPT, cut_name)
        notes.append(
            f"{name} (font name \"{cut_name}\"): a cut of {path} of the Debian package "
            f"{package}, keeping only the characters this game's texts use, renamed as its "
            f"licence asks. It was made by tools/pack_fonts.py "
            f"from the game's source; "
            f"to use the original instead, copy {os.path.basename(path)} from the package "
            f"over {name} and keep the name {name}.")
        packed[(path, index)] = name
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
