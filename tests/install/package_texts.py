#!/usr/bin/env python3
"""What the package and the set-up scripts tell a player, held against the README and the game.

The manual page renders without warnings, tells of the kept runs in its DESCRIPTION and names
the viewer's keys under R; the AppStream metadata validates and its controls name every key and
pad button of the README's table by the README's names; the package's maintainer is a setting
of the build (a real default, a value of one's own taken, a malformed one refused); the README
installs the package both as root and with sudo; tools/play.sh installs only what playing
needs.

usage: package_texts.py SOURCE_DIR BUILD_DIR
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

source, build = sys.argv[1], sys.argv[2]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


readme = read(os.path.join(source, "README.md"))


def readme_table(heading_line):
    """The rows of the README's table that follows `heading_line`, as lists of cells."""
    lines = readme[readme.index(heading_line):].splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith("|"))
    rows = []
    for line in lines[start + 2:]:
        if not line.startswith("|"):
            break
        rows.append([cell.strip() for cell in line.strip("|").split("|")])
    return rows


def words(text):
    return set(re.findall(r"[a-z0-9+-]+", text.lower()))


# --- The manual page ---
page = os.path.join(source, "packaging", "kelvaro.6")
env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="200")
shown = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", page], env=env,
                       capture_output=True, text=True)
check(shown.returncode == 0 and shown.stderr == "", "man warns: " + shown.stderr.strip())
text = re.sub(r"\s+", " ", re.sub(r"\u2010 ?", "", shown.stdout))
description = text[text.index("DESCRIPTION"):text.index("OPTIONS")]
check("replay" in description.lower() and "kept" in description.lower(),
      "the manual's DESCRIPTION says nothing of the kept runs (replays)")
r_entry = text[text.index(" R At the title"):text.index("F11, Alt+Enter")]
watching = readme_table("| key | pad | while watching |")
check(len(watching) >= 5, "the README has no table of the viewer's keys")
for key, pad, does in watching:
    for word in words(key) - {"held"}:
        check(word in words(r_entry), f"the manual's R entry does not name the viewer's {word!r}"
              f" (README: {key}: {does})")
for phrase in ("half speed", "ten seconds", "from the start"):
    check(phrase in r_entry, f"the manual's R entry does not say {phrase!r}")

# --- The AppStream metadata ---
metadata = glob.glob(os.path.join(build, "packaging", "*.metainfo.xml"))
check(len(metadata) == 1, f"not one metadata file in {build}/packaging: {metadata}")
if metadata:
    valid = subprocess.run(["appstreamcli", "validate", "--no-net", metadata[0]],
                           capture_output=True, text=True)
    check(valid.returncode == 0, "appstreamcli refuses the metadata:\n" + valid.stdout)
    xml = read(metadata[0])
    items = [re.sub(r"\s+", " ", item) for item in re.findall(r"<li>(.*?)</li>", xml, re.S)]
    check(not any(re.search(r"button \d", item) for item in items),
          "the metadata's controls name pad buttons by number: " + repr(items))
    for key, pad, does in readme_table("| key | pad | does |"):
        # The line of the key's first name ("left Shift": shift; "arrows": arrow) names the rest.
        names = [one.split()[-1].lower().removesuffix("s") for one in key.split(" or ")]
        line = next((item for item in items if names[0] in words(item)), "")
        check(line != "", f"the metadata's controls leave out {key!r} ({does})")
        for name in names[1:]:
            check(name in words(line), f"the metadata's line {line!r} leaves out {name!r}")
        if pad:
            check(pad.lower() in line.lower(),
                  f"the metadata's line {line!r} does not call the pad's button {pad!r}")

# --- The package's maintainer ---
cpack = read(os.path.join(build, "CPackConfig.cmake"))
maintainer = re.search(r'CPACK_DEBIAN_PACKAGE_MAINTAINER "([^"]*)"', cpack).group(1)
check(re.fullmatch(r"[^<>]+ <[^<>@ ]+@[^<>@ ]+>", maintainer) is not None,
      f"the maintainer {maintainer!r} is no name and address")
check(not re.search(r"@(.*\.)?(example\.(org|com|net)|localhost|invalid)>", maintainer),
      f"the maintainer {maintainer!r} is an example address")
changelog = read(os.path.join(build, "packaging", "changelog.Debian"))
check(f" -- {maintainer}  " in changelog, "the Debian changelog is signed by someone else")
with tempfile.TemporaryDirectory() as scratch:
    own = "Test Packager <packager@packages.test>"
    made = subprocess.run(["cmake", "-S", source, "-B", os.path.join(scratch, "own"),
                           "-DKELVARO_TESTS=OFF", "-DKELVARO_BENCH=OFF",
                           f"-DKELVARO_PACKAGE_MAINTAINER={own}"],
                          capture_output=True, text=True)
    check(made.returncode == 0, "a build with a maintainer of its own fails:\n" + made.stderr)
    if made.returncode == 0:
        check(f'CPACK_DEBIAN_PACKAGE_MAINTAINER "{own}"' in
              read(os.path.join(scratch, "own", "CPackConfig.cmake")),
              "the build's own maintainer does not reach the package")
    refused = subprocess.run(["cmake", "-S", source, "-B", os.path.join(scratch, "bad"),
                              "-DKELVARO_TESTS=OFF", "-DKELVARO_BENCH=OFF",
                              "-DKELVARO_PACKAGE_MAINTAINER=nobody"],
                             capture_output=True, text=True)
    check(refused.returncode != 0 and "KELVARO_PACKAGE_MAINTAINER" in refused.stderr,
          "a maintainer that is no name and address is taken")
build_deb = read(os.path.join(source, "packaging", "build_deb.sh"))
check("-DKELVARO_PACKAGE_MAINTAINER=$KELVARO_PACKAGE_MAINTAINER" in build_deb,
      "packaging/build_deb.sh does not pass KELVARO_PACKAGE_MAINTAINER on")
check("KELVARO_PACKAGE_MAINTAINER" in readme, "the README does not say how to name the maintainer")

# --- The README's install lines: as root and with sudo ---
install = readme[readme.index("## Install"):]
install = install[:install.index("\n## ", 1)]
deb_lines = re.findall(r"^    (.*apt-get install \./build/package/\S+\.deb)$", install, re.M)
check(any(not line.startswith("sudo ") for line in deb_lines),
      "the README installs the package only with sudo: " + repr(deb_lines))
check(any(line.startswith("sudo ") for line in deb_lines),
      "the README installs the package only as root: " + repr(deb_lines))

# --- What tools/play.sh installs ---
deps = os.path.join(source, "tools", "install_deps.sh")


def package_set(*options):
    listed = subprocess.run(["bash", deps, "--list", *options], capture_output=True, text=True)
    check(listed.returncode == 0, f"install_deps.sh --list {' '.join(options)}: {listed.stderr}")
    return set(listed.stdout.split())


play, everything = package_set("--play"), package_set()
check(play and play < everything, "the set for playing is not a part of the whole set")
for tool in ("libgtest-dev", "libbenchmark-dev", "clang", "xvfb", "xdotool", "imagemagick",
             "openbox", "lintian", "desktop-file-utils", "appstream", "dpkg-dev"):
    check(tool in everything, f"the whole set lacks {tool}")
    check(tool not in play, f"the set for playing installs {tool}, which playing does not need")
for need in ("cmake", "libsdl2-dev", "libsdl2-ttf-dev", "libinih-dev", "libfluidsynth-dev",
             "fluid-soundfont-gm", "fonts-ipaexfont-mincho"):
    check(need in play, f"the set for playing lacks {need}")
play_sh = read(os.path.join(source, "tools", "play.sh"))
check(re.search(r"^tools/install_deps\.sh --play$", play_sh, re.M) is not None,
      "tools/play.sh does not install the set for playing")

print("PASS" if not failures else f"FAIL: {len(failures)} of the checks")
sys.exit(1 if failures else 0)
