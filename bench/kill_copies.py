#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Kills tallowick-cli with SIGKILL at random moments of a copy that replaces existing files,
and checks what each kill leaves: no hidden .tallowick-*.tmp file, and every named file in the
destination whole (its old content or the whole new copy).

    bench/kill_copies.py CLI WORK_DIR small|large RUNS

small: 20,000 files of 2 to 20 KB over 20,000 existing targets; large: two files of 1.5 GB over
two existing targets. WORK_DIR must be on the file system to measure (ext4 here); it gets the
source, ROM and destination folders (about 0.4 GB for small, 3 GB for large).
"""
import hashlib
import os
import random
import shutil
import signal
import subprocess
import sys
import time

SMALL_FILES = 20_000
LARGE_SIZE = 1_500_000_000


def small_content(index, kind):
    line = f"{kind} {index}\n".encode()
    return line * (2048 // len(line) + (index % 10) * 200)


def make_folders(work, mode):
    src, roms, dest = (os.path.join(work, name) for name in ("src", "roms", "dest"))
    for folder in (src, roms):
        os.makedirs(folder, exist_ok=True)
    old, new = {}, {}
    if mode == "small":
        for i in range(SMALL_FILES):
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
    if mode == "small":
        for i in range(SMALL_FILES):
            with open(os.path.join(dest, f"Game {i:05d} (USA).png"), "wb") as f:
                f.write(small_content(i, "OLD"))
    else:
        for i in range(2):
            with open(os.path.join(dest, f"Movie {i} (USA).mkv"), "wb") as f:
                f.write(f"OLD {i}\n".encode())
    os.sync()


def run_copy(cli, src, roms, dest, kill_after):
    """Runs a copy, killed after `kill_after` seconds unless None; waits for everything that
    holds its standard error (the program and its helper) to finish."""
    process = subprocess.Popen([cli, src, roms, "--copy", dest], stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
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


def main():
    cli, work, mode, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    src, roms, dest, old, new = make_folders(work, mode)
    # The second whole run is timed: the first also fills the caches.
    for _ in range(2):
        reset_destination(dest, mode)
        started = time.monotonic()
        run_copy(cli, src, roms, dest, None)
        duration = time.monotonic() - started
    print(f"{mode}: a whole run takes {duration:.2f} s; killing {runs} runs at random moments")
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
