#!/usr/bin/env python3
"""The program's recording options seen from outside: which files it refuses, what it says, how
it ends on signals and on a closed standard output, its exit statuses, and what it says of a
damaged settings file. Runs with no display: nothing here may open a window.

usage: command_line_test.py PROGRAM KEPT_RECORDING
"""
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

PROGRAM = os.path.abspath(sys.argv[1])
KEPT = os.path.abspath(sys.argv[2])
ENV = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
ENV["SDL_AUDIODRIVER"] = "dummy"
INTERVAL = 300


def run(args, cwd, stdout=subprocess.PIPE, timeout=60, program=PROGRAM, env=None):
    return subprocess.run([program] + args, cwd=cwd, env=env or ENV, stdout=stdout,
                          stderr=subprocess.PIPE, timeout=timeout, text=True)


def old_recording(path, seed, passes):
    """A recording in the first format: magic, seed, one 16-bit button mask per pass."""
    with open(path, "wb") as f:
        f.write(b"KELVREC1" + struct.pack("<I", seed))
        f.write(b"".join(struct.pack("<H", p) for p in passes))


def read_kept(path):
    """The seed and the buttons of every pass of a recording begun at the title, in the first
    format or the current one (the kept recordings are remade in the current format)."""
    data = open(path, "rb").read()
    seed = struct.unpack_from("<I", data, 8)[0]
    if data[:8] == b"KELVREC1":
        return seed, list(struct.unpack_from("<%dH" % ((len(data) - 12) // 2), data, 12))
    assert data[:8] == b"KELVREC2", f"{path}: not a recording begun at the title"
    at = 12 + 16
    at += 1 + data[at]  # the build's identity
    end = len(data) - 20 if data[-20:-12] == b"KELVEND2" else len(data)
    passes = []
    while at < end:
        group = min(INTERVAL, (end - at) // 2)
        passes += struct.unpack_from("<%dH" % group, data, at)
        at += 2 * group + (8 if group == INTERVAL else 0)
    return seed, passes


def new_recording(path, seed, passes, digests, end_digest, trailer=True, build=b"test build",
                  assets=(0, 0)):
    """A recording in the current format: header, groups of 300 passes each followed by the
    state digest after it, trailer with the pass count and the final digest."""
    out = bytearray(b"KELVREC2" + struct.pack("<IQQ", seed, assets[0], assets[1]))
    out += bytes([len(build)]) + build
    for start in range(0, len(passes), INTERVAL):
        group = passes[start:start + INTERVAL]
        out += b"".join(struct.pack("<H", p) for p in group)
        if len(group) == INTERVAL:
            out += struct.pack("<Q", digests[start // INTERVAL])
    if trailer:
        out += b"KELVEND2" + struct.pack("<IQ", len(passes), end_digest)
    with open(path, "wb") as f:
        f.write(out)


def digests_of(lines):
    """The digests a run printed: every 300 updates, and the last one at the end."""
    every = [int(l.split()[-1], 16) for l in lines if l.startswith("update ")]
    end = [int(l.split()[-1], 16) for l in lines if l.startswith("end update ")]
    return every, end[0] if end else None


failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def test_record_never_overwrites_what_is_not_a_recording(work):
    precious = os.path.join(work, "zelvor.dat")
    with open(precious, "wb") as f:
        f.write(b"the game's archive")
    os.mkdir(os.path.join(work, "folder"))
    os.symlink(precious, os.path.join(work, "link.rec"))
    os.mkfifo(os.path.join(work, "fifo"))
    for name in ("zelvor.dat", "folder", "link.rec", "fifo"):
        result = run(["--record", name], work, timeout=20)
        check(result.returncode == 1, f"--record {name}: exit 1, got {result.returncode}")
        check(name in result.stderr, f"--record {name}: the file is named: {result.stderr!r}")
    check(open(precious, "rb").read() == b"the game's archive", "--record left the archive whole")


def test_replay_opens_regular_files_only(work):
    fifo = os.path.join(work, "replay.fifo")
    os.mkfifo(fifo)
    try:
        result = run(["--replay", fifo, "--headless"], work, timeout=10)
        check(result.returncode == 1, f"--replay FIFO: exit 1, got {result.returncode}")
        check("regular file" in result.stderr, f"--replay FIFO says why: {result.stderr!r}")
    except subprocess.TimeoutExpired:
        check(False, "--replay FIFO: the program hung on the FIFO")


def refused(work, args, why):
    """The command line is refused: exit 2, one line saying why, then the usage."""
    what = " ".join(args)
    result = run(args, work, timeout=20)
    lines = result.stderr.splitlines()
    check(result.returncode == 2, f"{what}: exit 2, got {result.returncode} {result.stderr!r}")
    check(len(lines) > 1 and lines[0].startswith("kelvaro: ") and why in lines[0]
          and lines[1].startswith("usage: "),
          f"{what}: one line saying {why!r}, then the usage: {result.stderr!r}")
    check(result.stdout == "", f"{what}: nothing on standard output: {result.stdout!r}")


def test_options_given_twice_are_refused(work):
    for option in ("--replay", "--record"):
        result = run([option, KEPT, option, KEPT, "--headless"], work, timeout=20)
        check(result.returncode == 2, f"{option} twice: exit 2, got {result.returncode}")
        check("twice" in result.stderr, f"{option} twice says so: {result.stderr!r}")
    for args in (["--practice", "1", "--practice", "2"],
                 ["--windowed", "--windowed"],
                 ["--fullscreen", "--practice", "4", "--fullscreen"],
                 ["--replay", KEPT, "--headless", "--headless"],
                 ["--info", "--info"],
                 ["--version", "--version"]):
        refused(work, args, "twice")


def test_info_and_version_stand_alone(work):
    for args in (["--info", "--windowed"],
                 ["--version", "--practice", "3"],
                 ["--info", "--version"],
                 ["--fullscreen", "--version"],
                 ["--replay", KEPT, "--headless", "--info"]):
        refused(work, args, "stands alone")
    # The refusals that were there before stay as they were.
    refused(work, ["--windowed", "--fullscreen"], "cannot be used together")
    refused(work, ["--headless"], "needs --replay")
    # An unknown option is quoted as the settings reports quote: nothing reaches the terminal raw.
    result = run(["--\x1b]0;owned\x07"], work, timeout=20)
    check(result.returncode == 2 and "\x1b" not in result.stderr and "\x07" not in result.stderr
          and 'unknown option "--?]0;owned?"' in result.stderr,
          f"an unknown option with control characters is quoted: {result.stderr!r}")
    # --help still answers whatever comes after it.
    result = run(["--help", "--info", "--windowed"], work, timeout=20)
    check(result.returncode == 0 and result.stdout.startswith("usage: "),
          f"--help first: the usage and exit 0, got {result.returncode} {result.stderr!r}")


def test_a_closed_standard_output_ends_the_run_as_sigterm_does(work):
    read_end, write_end = os.pipe()
    os.close(read_end)  # nobody will ever read: the first digest cannot be written
    result = subprocess.run([PROGRAM, "--replay", KEPT, "--headless"], cwd=work, env=ENV,
                            stdout=write_end, stderr=subprocess.PIPE, timeout=60, text=True)
    os.close(write_end)
    check(result.returncode == 0, f"closed standard output: exit 0, got {result.returncode}")
    check("standard output" in result.stderr, f"closed standard output is told: {result.stderr!r}")


def test_signals_end_a_replay_as_a_closed_window_does(work):
    long_run = os.path.join(work, "long.rec")
    old_recording(long_run, 7, [0] * 400000)  # about two hours at the title
    for sig in (signal.SIGHUP, signal.SIGTERM, signal.SIGINT):
        process = subprocess.Popen([PROGRAM, "--replay", long_run, "--headless"], cwd=work,
                                   env=ENV, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   text=True)
        first = process.stdout.readline()  # the loop runs: the first digest is out
        process.send_signal(sig)
        out, err = process.communicate(timeout=60)
        lines = [first] + out.splitlines()
        check(first.startswith("update 300 "), f"{sig.name}: digests are flushed as they come")
        check(process.returncode == 0, f"{sig.name}: exit 0, got {process.returncode} {err!r}")
        # Stopped where it stood, as a closed window stops it: no end digest, as if the run had
        # come to its end, but the verdict says where it stopped.
        check(not any(l.startswith("end update ") for l in lines),
              f"{sig.name}: no end digest for a stopped replay: {lines[-2:]!r}")
        check("replay stopped at update" in err and "it was asked to stop" in err,
              f"{sig.name}: the verdict says it stopped: {err!r}")


def test_a_replay_checks_itself(work):
    seed, passes = read_kept(KEPT)
    before = len(failures)
    result = run(["--replay", KEPT, "--headless"], work)
    check(result.returncode == 0, f"kept recording replays: {result.returncode} {result.stderr!r}")
    every, end = digests_of(result.stdout.splitlines())
    check(len(every) == len(passes) // INTERVAL and end is not None, "kept recording's digests")
    if len(failures) > before:
        return

    whole = os.path.join(work, "whole.rec")
    new_recording(whole, seed, passes, every, end)
    result = run(["--replay", whole, "--headless"], work)
    check(result.returncode == 0, f"whole recording: exit 0, got {result.returncode}")
    check(digests_of(result.stdout.splitlines()) == (every, end), "whole recording's digests")

    # A stored digest that the game does not reproduce stops the replay right there.
    changed = list(every)
    changed[1] ^= 1
    wrong = os.path.join(work, "wrong.rec")
    new_recording(wrong, seed, passes, changed, end)
    result = run(["--replay", wrong, "--headless"], work)
    check(result.returncode == 3, f"differing digest: exit 3, got {result.returncode}")
    check("update 600" in result.stderr and "%016x" % changed[1] in result.stderr
          and "%016x" % every[1] in result.stderr,
          f"differing digest names the update and both digests: {result.stderr!r}")
    check("update 900 " not in result.stdout, "the replay stopped at the first difference")

    wrong_end = os.path.join(work, "wrong_end.rec")
    new_recording(wrong_end, seed, passes, every, end ^ 1)
    result = run(["--replay", wrong_end, "--headless"], work)
    check(result.returncode == 3, f"differing end digest: exit 3, got {result.returncode}")
    check("update %d" % len(passes) in result.stderr, f"the end is named: {result.stderr!r}")

    # Cut inside the fourth group: three digests and 50 passes of it are there, no trailer.
    cut = os.path.join(work, "cut.rec")
    new_recording(cut, seed, passes, every, end, trailer=False)
    header = 8 + 4 + 8 + 8 + 1 + len(b"test build")
    with open(cut, "r+b") as f:
        f.truncate(header + 3 * (2 * INTERVAL + 8) + 2 * 50 + 1)
    result = run(["--replay", cut, "--headless"], work)
    check(result.returncode == 4, f"cut recording: exit 4, got {result.returncode}")
    check("update %d" % (3 * INTERVAL + 50) in result.stderr,
          f"cut recording says where it ends: {result.stderr!r}")
    check(digests_of(result.stdout.splitlines())[0] == every[:3], "cut recording replays its part")

    # A recording made with other assets says so before the replay starts.
    other = os.path.join(work, "other.rec")
    new_recording(other, seed, passes, every, end, assets=(12345, 0xDEADBEEF0BADF00D))
    result = run(["--replay", other, "--headless"], work)
    check("zelvor.dat" in result.stderr, f"other assets are told: {result.stderr!r}")


def test_a_recording_without_digests_says_nothing_can_be_checked(work):
    # The first format holds no digests: any bytes after its header replay as buttons (the
    # run's seed is one that start-up can draw).
    seed = int.from_bytes(os.urandom(4), "little")
    noise = random.Random(seed)
    path = os.path.join(work, "noise.rec")
    old_recording(path, noise.randrange(256), [noise.getrandbits(16) for _ in range(1000)])
    result = subprocess.run([PROGRAM, "--replay", path, "--headless"], cwd=work, env=ENV,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60,
                            text=True)
    lines = result.stdout.splitlines()
    told = [n for n, l in enumerate(lines) if "no digests" in l]
    first_update = next((n for n, l in enumerate(lines) if l.startswith("update ")), len(lines))
    check(result.returncode == 0, f"noise (seed {seed}): exit 0, got {result.returncode}")
    check(len(told) == 1 and told[0] < first_update,
          f"noise (seed {seed}): said once, before the replay: {lines[:5]!r}")


def this_build(work):
    """This build's identity as its recordings store it: a replay of another build's recording
    names both."""
    path = os.path.join(work, "other_build.rec")
    new_recording(path, 0, [0] * 10, [], 0, build=b"another build")
    result = run(["--replay", path, "--headless"], work)
    marker = "the recording was made by another build; this is "
    told = [l.split(marker, 1)[1] for l in result.stderr.splitlines() if marker in l]
    return told[0] if told else None


def test_version_names_the_build_as_recordings_do(work):
    build = this_build(work)
    check(build is not None and build.startswith("kelvaro ") and len(build) > len("kelvaro "),
          f"a replay names this build: {build!r}")
    result = run(["--version"], work, timeout=20)
    lines = result.stdout.splitlines()
    check(result.returncode == 0 and len(lines) == 2 and lines[0].startswith("Kelvaro")
          and lines[1] == f"build: {build}",
          f"--version: the version, then the build as recordings store it: {result.stdout!r}")


def link_or_copy(source, target):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    try:
        os.link(source, target)
    except OSError:
        shutil.copy2(source, target)


def test_info_says_where_the_files_are(work):
    run_folder = os.path.dirname(PROGRAM)
    prefix, home = os.path.join(work, "prefix"), os.path.join(work, "home")
    installed = os.path.join(prefix, "bin", "kelvaro")
    link_or_copy(PROGRAM, installed)
    link_or_copy(os.path.join(run_folder, "zelvor.dat"),
                 os.path.join(prefix, "share", "kelvaro", "zelvor.dat"))
    lonely = os.path.join(work, "lonely", "bin", "kelvaro")
    link_or_copy(PROGRAM, lonely)
    config, data = ENV["XDG_CONFIG_HOME"], ENV["XDG_DATA_HOME"]
    build = this_build(work)
    no_xdg = {"XDG_CONFIG_HOME": None, "XDG_DATA_HOME": None, "HOME": home}
    # Each case: the program, the environment's changes, and the lines expected (None: no such
    # line; a value ending in "*": the line begins so).
    cases = [
        ("from its run folder", PROGRAM, {}, {
            "build": build,
            "data": os.path.join(run_folder, "zelvor.dat"),
            "settings": os.path.join(config, "kelvaro", "settings.ini"),
            "spell history": os.path.join(data, "kelvaro", "spell_history.ini"),
            "replays": os.path.join(data, "kelvaro", "replays"),
            "screenshots": os.path.join(run_folder, "snapshot"),
            "audio driver": "dummy",
            "window manager": "*"}),
        ("installed, with no XDG folders set", installed, no_xdg, {
            "data": os.path.join(prefix, "share", "kelvaro", "zelvor.dat"),
            "settings": os.path.join(home, ".config", "kelvaro", "settings.ini"),
            "spell history": os.path.join(home, ".local", "share", "kelvaro", "spell_history.ini"),
            "replays": os.path.join(home, ".local", "share", "kelvaro", "replays"),
            "screenshots": os.path.join(home, ".local", "share", "kelvaro", "snapshot")}),
        ("without its data", lonely, {}, {
            "data": "missing: zelvor.dat is in none of %s, %s" % (
                os.path.dirname(lonely), os.path.join(work, "lonely", "share", "kelvaro")),
            "screenshots": None}),
        ("with no sound device", PROGRAM, {"SDL_AUDIODRIVER": "nosuch"}, {
            "audio driver": "none (*"}),
        # Room for the replays' folder but not for the files in it.
        ("with a data path too long", PROGRAM,
         {"XDG_DATA_HOME": os.path.join(work, "d" * (4010 - len(work) - 1))}, {
             "spell history": "not kept: the path is too long",
             "replays": "not kept: the path is too long"}),
    ]
    for what, program, changes, expected in cases:
        env = {k: v for k, v in ENV.items() if k not in changes}
        env.update({k: v for k, v in changes.items() if v is not None})
        result = run(["--info"], work, program=program, env=env)
        lines = {}
        for line in result.stdout.splitlines():
            name, _, value = line.partition(": ")
            lines.setdefault(name, value)
        for name, want in expected.items():
            got = lines.get(name)
            if want is None:
                ok = got is None
            elif want.endswith("*"):
                ok = got is not None and got.startswith(want[:-1])
            else:
                ok = got == want
            check(ok, f"--info {what}: {name}: wanted {want!r}, got {got!r} ({result.stderr!r})")
    said = run(["--info"], work, env=dict(ENV, SDL_AUDIODRIVER="nosuch")).stdout
    check("the game plays without sound" in said,
          f"--info with no sound device says the game plays without it: {said!r}")


def test_a_replay_ends_with_one_verdict(work):
    seed, passes = read_kept(KEPT)
    every, end = digests_of(run(["--replay", KEPT, "--headless"], work).stdout.splitlines())
    if end is None:
        check(False, "the kept recording replays to its end")
        return
    count = len(passes)

    def recording(name, digests=every, end_digest=end, trailer=True):
        path = os.path.join(work, name)
        new_recording(path, seed, passes, digests, end_digest, trailer=trailer)
        return path

    changed = list(every)
    changed[1] ^= 1
    cut = recording("cut.rec", trailer=False)
    header = 8 + 4 + 8 + 8 + 1 + len(b"test build")
    with open(cut, "r+b") as f:
        f.truncate(header + 3 * (2 * INTERVAL + 8) + 2 * 50 + 1)
    first_format = os.path.join(work, "first_format.rec")
    old_recording(first_format, seed, passes)
    differs = "kelvaro: replay differs from its recording at update %d: recorded digest %016x, " \
              "replayed %016x"
    cases = [
        ("a whole recording", recording("whole.rec"), 0,
         f"kelvaro: replay ok: {count} updates, every stored digest matched"),
        ("a stored digest that differs", recording("wrong.rec", digests=changed), 3,
         differs % (2 * INTERVAL, changed[1], every[1])),
        ("an end digest that differs", recording("wrong_end.rec", end_digest=end ^ 1), 3,
         differs % (count, end ^ 1, end)),
        ("a recording cut short", cut, 4,
         f"kelvaro: replay cut short: {3 * INTERVAL + 50} updates, as far as the recording "
         "goes; the 3 stored digests matched"),
        ("the first format", first_format, 0,
         f"kelvaro: replay unchecked: {count} updates; the recording holds nothing to check "
         "them against"),
    ]
    for what, path, status, verdict in cases:
        result = run(["--replay", path, "--headless"], work)
        told = result.stderr.splitlines()
        verdicts = [l for l in told if l.startswith("kelvaro: replay ")]
        check(result.returncode == status, f"{what}: exit {status}, got {result.returncode}")
        check(verdicts == [verdict] and told[-1] == verdict,
              f"{what}: one verdict, last: wanted {verdict!r}, got {told[-3:]!r}")

    # Stopped before its end: by a closed standard output, and by a signal.
    read_end, write_end = os.pipe()
    os.close(read_end)
    result = subprocess.run([PROGRAM, "--replay", recording("whole2.rec"), "--headless"],
                            cwd=work, env=ENV, stdout=write_end, stderr=subprocess.PIPE,
                            timeout=60, text=True)
    os.close(write_end)
    told = result.stderr.splitlines()
    verdict = f"kelvaro: replay stopped at update {INTERVAL} of {count} (standard output was " \
              "closed): the 1 stored digest up to there matched"
    check(told[-1:] == [verdict], f"closed output: wanted {verdict!r}, got {told[-2:]!r}")
    long_run = os.path.join(work, "long.rec")
    old_recording(long_run, 7, [0] * 400000)
    process = subprocess.Popen([PROGRAM, "--replay", long_run, "--headless"], cwd=work, env=ENV,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    process.stdout.readline()
    process.send_signal(signal.SIGTERM)
    _, err = process.communicate(timeout=60)
    told = err.splitlines()
    check(len(told) > 0 and re.fullmatch(
        r"kelvaro: replay stopped at update \d+ of 400000 \(it was asked to stop\): the "
        r"recording holds nothing to check it against", told[-1]) is not None,
        f"SIGTERM: the verdict says where the replay stopped: {told[-2:]!r}")


def test_a_damaged_settings_line_is_said_once_and_the_file_kept(work):
    settings = os.path.join(ENV["XDG_CONFIG_HOME"], "kelvaro", "settings.ini")
    os.makedirs(os.path.dirname(settings))
    text = "[sound]\nmusic = 150\n[keys]\nfocus = Z\n"
    with open(settings, "w") as f:
        f.write(text)
    result = run(["--replay", KEPT, "--headless"], work)
    check(result.returncode == 0, f"a damaged settings file stops the replay: {result.stderr!r}")
    said = [l for l in result.stderr.splitlines() if "settings.ini" in l]
    check(len(said) == 1 and said[0].startswith(f"kelvaro: {settings}:2: music \"150\""),
          f"the damaged line is said once with the file and the line: {result.stderr!r}")
    check(open(settings).read() == text, "the player's settings file was changed")
    check(not os.path.exists(os.path.join(ENV["XDG_DATA_HOME"], "kelvaro", "spell_history.ini")),
          "a replay wrote the spell history")


def main():
    for test in [test_record_never_overwrites_what_is_not_a_recording,
                 test_replay_opens_regular_files_only,
                 test_options_given_twice_are_refused,
                 test_info_and_version_stand_alone,
                 test_a_closed_standard_output_ends_the_run_as_sigterm_does,
                 test_signals_end_a_replay_as_a_closed_window_does,
                 test_a_replay_checks_itself,
                 test_a_recording_without_digests_says_nothing_can_be_checked,
                 test_version_names_the_build_as_recordings_do,
                 test_info_says_where_the_files_are,
                 test_a_replay_ends_with_one_verdict,
                 test_a_damaged_settings_line_is_said_once_and_the_file_kept]:
        before = len(failures)
        with tempfile.TemporaryDirectory() as work:
            # The player's folders of the test's own, never the tester's.
            ENV["XDG_CONFIG_HOME"] = os.path.join(work, "config")
            ENV["XDG_DATA_HOME"] = os.path.join(work, "data")
            try:
                test(work)
            except subprocess.TimeoutExpired as e:
                check(False, f"{test.__name__}: timed out: {e}")
        print(("ok  " if len(failures) == before else "FAIL") + " " + test.__name__)
    if failures:
        sys.exit(1)
    print("PASS")


main()
