#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Kills tallowick-cli with SIGKILL at random moments of a copy that replaces existing files,
and checks what each kill leaves: no hidden .tallowick-*.tmp file, and every named file in the
destination whole (its old content or the whole new copy).

    bench/kill_copies.py CLI WORK_DIR small|large|undo|convert|gamelist RUNS

small: 20,000 files of 2 to 20 KB over 20,000 existing targets; large: two files of 1.5 GB over
two existing targets. undo: 2,000 files over 1,900 existing targets, each killed run followed by
tallowick-cli --undo, which must give back the destination as it was before, file for file
(SHA-256), with nothing of the run left in the trash. convert: 300 JPEGs converted to PNG for
RetroArch's layout (into folders made below the destination) over 250 existing targets, with
hostile files among them (a text file named .jpg, a PNG claiming 100000 x 100000 pixels);
each kill must leave every target its old content or the whole PNG of a clean run, and the
--undo that follows the destination as it was; ImageMagick's convert makes the pictures.
WORK_DIR must be on the file system to
measure (ext4 here); it gets the source, ROM and destination folders (about 0.4 GB for small,
3 GB for large), and the journals and the trash of the runs (never those of the home folder).

gamelist: Batocera runs into the ROMs root, whose system folder holds a user's gamelist.xml of
5,000 games (about 1 MB) that each run edits for 300 copies. Each run is killed at a random
moment (every other one in its last quarter, where the gamelist is edited), then its --undo is
killed at a random moment (every other one in its second half, where the gamelist is written),
then --undo runs to its end. After each
kill the gamelist must be whole: byte for byte the user's or the one a whole run writes, and
well-formed XML, every copy there its source byte for byte, with no hidden file left anywhere; after the last undo every file below the
ROMs root must be as before the run (SHA-256).
"""
import hashlib
import os
import xml.etree.ElementTree
import random
import shutil
import signal
import subprocess
import sys
import time

SMALL_FILES = 20_000
LARGE_SIZE = 1_500_000_000
UNDO_FILES = 2_000
UNDO_EXISTING = 1_900
CONVERT_FILES = 300
CONVERT_EXISTING = 250
CONVERT_LAYOUT = ["--layout", "retroarch", "--system", "mastersystem", "--media", "screenshot"]
CONVERT_FOLDER = os.path.join("Sega - Master System - Mark III", "Named_Snaps")
HOSTILE = {
    "Broken Text.jpg": b"no picture at all\n",
    # A PNG of no pixels whose header claims 100000 x 100000.
    "Broken Bomb.jpg": bytes.fromhex(
        "89504e470d0a1a0a0000000d49484452000186a0000186a0080200000027309c9f0000000849444154789c"
        "030000000001480689d20000000049454e44ae426082"),
}


def small_content(index, kind):
    line = f"{kind} {index}\n".encode()
    return line * (2048 // len(line) + (index % 10) * 200)


def make_pictures(src, roms):
    """Sources for the converting mode: CONVERT_FILES JPEGs of 20 distinct pictures, and the
    hostile files, each with its ROM file."""
    pictures = []
    for i in range(20):
        pictures.append(subprocess.run(
            ["convert", "-size", f"{480 + i * 8}x360", "plasma:", "-interlace", "JPEG", "jpg:-"],
            check=True, stdout=subprocess.PIPE).stdout)
    for i in range(CONVERT_FILES):
        with open(os.path.join(src, f"Game {i:05d}.jpg"), "wb") as f:
            f.write(pictures[i % len(pictures)])
        open(os.path.join(roms, f"Game {i:05d} (USA).sms"), "wb").close()
    for name, content in HOSTILE.items():
        with open(os.path.join(src, name), "wb") as f:
            f.write(content)
        open(os.path.join(roms, name.replace(".jpg", " (USA).sms")), "wb").close()


def convert_old(index):
    return f"OLD {index}\n".encode()


def make_folders(work, mode):
    src, roms, dest = (os.path.join(work, name) for name in ("src", "roms", "dest"))
    for folder in (src, roms):
        os.makedirs(folder, exist_ok=True)
    old, new = {}, {}
    if mode == "convert":
        if not os.listdir(src):
            make_pictures(src, roms)
        for i in range(CONVERT_EXISTING):
            target = os.path.join(CONVERT_FOLDER, f"Game {i:05d} (USA).png")
            old[target] = hashlib.sha256(convert_old(i)).hexdigest()
        return src, roms, dest, old, new  # `new` is what a clean run writes
    if mode in ("small", "undo"):
        for i in range(SMALL_FILES if mode == "small" else UNDO_FILES):
            name = f"Game {i:05d}"
            path = os.path.join(src, name + ".png")
            if not os.path.exists(path):
                with open(path, "wb") as f:
                    f.write(small_content(i, "NEW"))
                open(os.path.join(roms, name + " (USA).zip"), "wb").close()
            target = name + " (USA).png"
            old[target] = hashlib.sha256(small_content(i, "OLD")).hexdigest()
            new[target] = hashlib.sha256(small_content(i, "NEW")).hexdigest()
    else:
        block = os.urandom(1 << 20)
        for i in range(2):
            name = f"Movie {i}"
            path = os.path.join(src, name + ".mkv")
            if not os.path.exists(path):
                with open(path, "wb") as f:
                    for _ in range(LARGE_SIZE // len(block)):
                        f.write(block)
                    f.write(bytes([i]) * (LARGE_SIZE % len(block)))
                open(os.path.join(roms, name + " (USA).zip"), "wb").close()
            target = name + " (USA).mkv"
            old[target] = hashlib.sha256(f"OLD {i}\n".encode()).hexdigest()
            new[target] = sha256_of(path)
    return src, roms, dest, old, new


def sha256_of(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 22), b""):
            digest.update(chunk)
    return digest.hexdigest()


def reset_destination(dest, mode):
    shutil.rmtree(dest, ignore_errors=True)
    os.makedirs(dest)
    if mode in ("small", "undo"):
        for i in range(SMALL_FILES if mode == "small" else UNDO_EXISTING):
            with open(os.path.join(dest, f"Game {i:05d} (USA).png"), "wb") as f:
                f.write(small_content(i, "OLD"))
    elif mode == "convert":
        os.makedirs(os.path.join(dest, CONVERT_FOLDER))
        for i in range(CONVERT_EXISTING):
            with open(os.path.join(dest, CONVERT_FOLDER, f"Game {i:05d} (USA).png"), "wb") as f:
                f.write(convert_old(i))
    else:
        for i in range(2):
            with open(os.path.join(dest, f"Movie {i} (USA).mkv"), "wb") as f:
                f.write(f"OLD {i}\n".encode())
    os.sync()


def run_copy(cli, src, roms, dest, kill_after, options=()):
    """Runs a copy, killed after `kill_after` seconds unless None; waits for everything that
    holds its standard error (the program and its helper) to finish."""
    process = subprocess.Popen([cli, *options, src, roms, "--copy", dest],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if kill_after is not None:
        time.sleep(kill_after)
        process.send_signal(signal.SIGKILL)
    process.stderr.read()
    return process.wait()


def check(dest, old, new):
    hidden, broken = 0, 0
    for name in os.listdir(dest):
        if name.startswith(".tallowick-"):
            hidden += 1
            continue
        digest = sha256_of(os.path.join(dest, name))
        if digest not in (old.get(name), new.get(name)):
            broken += 1
    missing = sum(1 for name in old if not os.path.exists(os.path.join(dest, name)))
    return hidden, broken, missing


def tree_snapshot(folder):
    """Path → SHA-256 of every file below `folder`, "folder" for each folder."""
    entries = {}
    for parent, folders, files in os.walk(folder):
        for name in folders:
            entries[os.path.relpath(os.path.join(parent, name), folder)] = "folder"
        for name in files:
            path = os.path.join(parent, name)
            entries[os.path.relpath(path, folder)] = sha256_of(path)
    return entries


def kill_converting(cli, work, src, roms, dest, old, runs, duration):
    """Kills `runs` converting copies at random moments: each must leave every target its old
    content or the whole PNG a clean run writes, no hidden file; the undo after each must give
    back the destination as it was, with nothing left in the trash."""
    reset_destination(dest, "convert")
    run_copy(cli, src, roms, dest, None, CONVERT_LAYOUT)
    new = {path: digest for path, digest in tree_snapshot(dest).items() if digest != "folder"}
    converted = sum(1 for path in new if new[path] != old.get(path))
    print(f"convert: a clean run writes {converted} PNGs; the hostile rows fail")
    killed, whole, identical = 0, 0, 0
    for run in range(runs):
        for folder in ("state", "data"):
            shutil.rmtree(os.path.join(work, folder), ignore_errors=True)
        reset_destination(dest, "convert")
        before = tree_snapshot(dest)
        status = run_copy(cli, src, roms, dest, random.uniform(0, duration), CONVERT_LAYOUT)
        killed += status == -signal.SIGKILL
        after_kill = tree_snapshot(dest)
        bad = [path for path, digest in after_kill.items()
               if os.path.basename(path).startswith(".tallowick-")
               or (digest != "folder" and digest not in (old.get(path), new.get(path)))]
        missing = [path for path in old if path not in after_kill]
        whole += not bad and not missing
        if bad or missing:
            print(f"run {run}: not whole or hidden: {bad[:3]}, missing: {missing[:3]}")
        undo = subprocess.run([cli, "--undo"], capture_output=True, text=True)
        left = trash_entries(work)
        if tree_snapshot(dest) == before and left == 0:
            identical += 1
        else:
            print(f"run {run}: undo left the destination changed or {left} trash entries; "
                  f"undo said: {undo.stdout.strip()} {undo.stderr.strip()}")
    print(f"convert: {runs} runs, {killed} killed mid-run; every target whole and no hidden "
          f"file after {whole}/{runs} kills; destination as before and trash empty after the "
          f"undo: {identical}/{runs}")


def snapshot(folder):
    """Name → SHA-256 of every entry directly inside `folder`."""
    return {name: sha256_of(os.path.join(folder, name)) for name in os.listdir(folder)}


def trash_entries(work):
    trash = os.path.join(work, "data", "Trash")
    return sum(len(os.listdir(os.path.join(trash, part)))
               for part in ("files", "info") if os.path.isdir(os.path.join(trash, part)))


def kill_and_undo(cli, work, src, roms, dest, runs, duration):
    """Kills `runs` copies at random moments, undoes each, and compares the destination with
    the state before it."""
    identical, killed, complete = 0, 0, 0
    for run in range(runs):
        # Each run starts with no journal and an empty trash: --undo takes back this run only.
        for folder in ("state", "data"):
            shutil.rmtree(os.path.join(work, folder), ignore_errors=True)
        reset_destination(dest, "undo")
        before = snapshot(dest)
        status = run_copy(cli, src, roms, dest, random.uniform(0, duration))
        killed += status == -signal.SIGKILL
        undo = subprocess.run([cli, "--undo"], capture_output=True, text=True)
        complete += undo.returncode == 0 or "no copy run to undo" in undo.stderr
        after = snapshot(dest)
        left = trash_entries(work)
        if after == before and left == 0:
            identical += 1
        else:
            changed = sum(1 for name in set(before) | set(after)
                          if before.get(name) != after.get(name))
            print(f"run {run}: {changed} names differ, {left} trash entries left; "
                  f"undo said: {undo.stdout.strip()} {undo.stderr.strip()}")
    print(f"undo: {runs} runs, {killed} killed mid-copy, {complete} undone with status 0 (or "
          f"killed before the journal was made); "
          f"destination identical to before and trash empty: {identical}/{runs}")


GAMELIST_GAMES = 5_000
GAMELIST_COPIES = 300


def users_gamelist():
    """A gamelist as a user keeps one: two spaces, a comment, games with their own data."""
    lines = ['<?xml version="1.0"?>', "<gameList>", "  <!-- scraped by hand -->"]
    for i in range(GAMELIST_GAMES):
        lines += ["  <game>", f"    <path>./Game {i:05d} (USA).zip</path>",
                  f"    <name>Game {i:05d}</name>", f"    <rating>0.{i % 10}</rating>",
                  f"    <desc>The story of game {i} &amp; its friends.</desc>", "  </game>"]
    return ("\n".join(lines + ["</gameList>"]) + "\n").encode()


def gamelist_copy_names():
    """Every other copy is for a game the gamelist has, the others for new games."""
    return [f"Game {i * 2 if i % 2 else GAMELIST_GAMES + i:05d} (USA)"
            for i in range(GAMELIST_COPIES)]


def make_gamelist_folders(work):
    snaps, roms = os.path.join(work, "snaps"), os.path.join(work, "roms")
    system = os.path.join(roms, "mastersystem")
    os.makedirs(snaps, exist_ok=True)
    for i, name in enumerate(gamelist_copy_names()):
        with open(os.path.join(snaps, name + ".png"), "wb") as f:
            f.write(small_content(i, "SNAP"))
    return snaps, roms, system


def copies_not_whole(system):
    """The copies in the system's images/ that are not their source byte for byte."""
    broken = 0
    for i, name in enumerate(gamelist_copy_names()):
        path = os.path.join(system, "images", name + "-image.png")
        if os.path.exists(path):
            with open(path, "rb") as f:
                broken += f.read() != small_content(i, "SNAP")
    return broken


def reset_roms(roms, system):
    shutil.rmtree(roms, ignore_errors=True)
    os.makedirs(system)
    for name in gamelist_copy_names():
        open(os.path.join(system, name + ".zip"), "wb").close()
    with open(os.path.join(system, "gamelist.xml"), "wb") as f:
        f.write(users_gamelist())
    os.sync()


def tree_of(folder):
    """Path → SHA-256 of every file below `folder`."""
    return {os.path.relpath(os.path.join(top, name), folder): sha256_of(os.path.join(top, name))
            for top, _, names in os.walk(folder) for name in names}


def hidden_below(folder):
    return sum(1 for _, _, names in os.walk(folder) for name in names
               if name.startswith(".tallowick-"))


def run_batocera(cli, snaps, roms, system, kill_after):
    arguments = [cli, "--layout", "batocera", "--system", "mastersystem", "--media", "screenshot",
                 snaps, system, "--copy", roms]
    process = subprocess.Popen(arguments, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if kill_after is not None:
        time.sleep(kill_after)
        process.send_signal(signal.SIGKILL)
    process.stderr.read()
    return process.wait()


def run_undo(cli, kill_after):
    process = subprocess.Popen([cli, "--undo"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if kill_after is not None:
        time.sleep(kill_after)
        process.send_signal(signal.SIGKILL)
    out, err = process.communicate()
    return process.returncode, (out + err).decode(errors="replace").strip()


def timed(call):
    started = time.monotonic()
    call()
    return time.monotonic() - started


def kill_gamelist_runs(cli, work, runs):
    """Kills `runs` Batocera runs and as many undos at random moments; checks each gamelist
    left and that the last undo gives back every file as it was."""
    snaps, roms, system = make_gamelist_folders(work)
    gamelist = os.path.join(system, "gamelist.xml")
    old = users_gamelist()

    def fresh_start():
        for folder in ("state", "data"):
            shutil.rmtree(os.path.join(work, folder), ignore_errors=True)
        reset_roms(roms, system)

    fresh_start()
    run_duration = timed(lambda: run_batocera(cli, snaps, roms, system, None))
    with open(gamelist, "rb") as f:
        new = f.read()
    undo_duration = timed(lambda: run_undo(cli, None))
    print(f"gamelist: a whole run takes {run_duration:.2f} s, its undo {undo_duration:.2f} s; "
          f"killing {runs} runs and {runs} undos at random moments")
    counts = {"runs killed": 0, "undos killed": 0, "gamelist old after run kill": 0,
              "gamelist new after run kill": 0, "gamelist not whole": 0, "copies not whole": 0,
              "hidden files": 0, "undo not exact": 0}
    for run in range(runs):
        fresh_start()
        before = tree_of(roms)
        # Every other run is killed in its last quarter, where the gamelist is edited.
        run_kill = random.uniform(0 if run % 2 else run_duration * 0.7, run_duration)
        status = run_batocera(cli, snaps, roms, system, run_kill)
        counts["runs killed"] += status == -signal.SIGKILL
        # The undo takes the copies back first, then the gamelist's entries: every other undo is
        # killed in its second half, where the gamelist is written, the others at any moment,
        # each within the part of a whole undo that the run's kill left it to do.
        undo_span = undo_duration * min(1.0, run_kill / run_duration)
        undo_kill = random.uniform(undo_span / 2 if run % 2 == 0 else 0, undo_span)
        for moment in ("run", "undo"):
            if moment == "undo":
                status, _ = run_undo(cli, undo_kill)
                counts["undos killed"] += status == -signal.SIGKILL
            with open(gamelist, "rb") as f:
                text = f.read()
            whole = text in (old, new)
            try:
                xml.etree.ElementTree.fromstring(text)
            except xml.etree.ElementTree.ParseError:
                whole = False
            counts["gamelist not whole"] += not whole
            if moment == "run" and whole:
                counts["gamelist old after run kill" if text == old else
                       "gamelist new after run kill"] += 1
            counts["copies not whole"] += copies_not_whole(system)
            counts["hidden files"] += hidden_below(roms)
            if not whole:
                print(f"run {run}: the gamelist after the {moment}'s kill is not whole")
        status, said = run_undo(cli, None)
        if tree_of(roms) != before:
            counts["undo not exact"] += 1
            changed = sorted(set(before.items()) ^ set(tree_of(roms).items()))[:3]
            print(f"run {run}: undo not exact ({said}); first differences: {changed}")
    print("gamelist: " + ", ".join(f"{name}: {count}" for name, count in counts.items()))


def main():
    cli, work, mode, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    os.environ["XDG_STATE_HOME"] = os.path.join(work, "state")
    os.environ["XDG_DATA_HOME"] = os.path.join(work, "data")
    if mode == "gamelist":
        kill_gamelist_runs(cli, work, runs)
        return
    src, roms, dest, old, new = make_folders(work, mode)
    # The second whole run is timed: the first also fills the caches.
    options = CONVERT_LAYOUT if mode == "convert" else ()
    for _ in range(2):
        reset_destination(dest, mode)
        started = time.monotonic()
        run_copy(cli, src, roms, dest, None, options)
        duration = time.monotonic() - started
    print(f"{mode}: a whole run takes {duration:.2f} s; killing {runs} runs at random moments")
    if mode == "undo":
        kill_and_undo(cli, work, src, roms, dest, runs, duration)
        return
    if mode == "convert":
        kill_converting(cli, work, src, roms, dest, old, runs, duration)
        return
    totals = [0, 0, 0, 0]  # runs killed, hidden files, broken files, missing files
    for run in range(runs):
        reset_destination(dest, mode)
        status = run_copy(cli, src, roms, dest, random.uniform(0, duration))
        hidden, broken, missing = check(dest, old, new)
        totals[0] += status == -signal.SIGKILL
        totals[1] += hidden
        totals[2] += broken
        totals[3] += missing
        if hidden or broken or missing:
            print(f"run {run}: {hidden} hidden, {broken} not whole, {missing} missing")
    print(f"{mode}: {runs} runs, {totals[0]} killed mid-copy; hidden files left: {totals[1]}, "
          f"named files not whole: {totals[2]}, targets missing: {totals[3]}")


if __name__ == "__main__":
    main()
