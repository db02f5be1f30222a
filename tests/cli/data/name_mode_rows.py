#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Writes name_mode_rows.txt: for every real name list of DATA_DIR, the FNV-1a digest of the rows
# that CLI prints (--format tsv, with and without --ignore-brackets) for a folder of files named
# as in the list against a ROM folder named as in the system's roms.txt. Made once with the
# program from before matching by title, so that cli_match_mode_test holds matching by name to
# the rows it gave. Usage: name_mode_rows.py CLI DATA_DIR > name_mode_rows.txt
import os
import subprocess
import sys
import tempfile


def fnv1a64(data):
    digest = 0xCBF29CE484222325
    for byte in data:
        digest = ((digest ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return digest


def folder_of(root, name, list_path):
    folder = os.path.join(root, name)
    os.mkdir(folder)
    with open(list_path, 'rb') as names:
        for line in names:
            line = line.rstrip(b'\n')
            if line:
                open(os.path.join(folder.encode(), line), 'wb').close()
    return folder


def main():
    cli, data_dir = sys.argv[1], sys.argv[2]
    for system in sorted(os.listdir(data_dir)):
        lists = os.path.join(data_dir, system)
        if system == 'combined' or not os.path.exists(os.path.join(lists, 'roms.txt')):
            continue
        with tempfile.TemporaryDirectory() as root:
            roms = folder_of(root, 'roms', os.path.join(lists, 'roms.txt'))
            for source_list in sorted(os.listdir(lists)):
                if source_list == 'roms.txt' or not source_list.endswith('.txt'):
                    continue
                shots = folder_of(root, source_list, os.path.join(lists, source_list))
                for option in ('off', 'on'):
                    arguments = [cli, '--format', 'tsv', shots, roms]
                    if option == 'on':
                        arguments.insert(1, '--ignore-brackets')
                    rows = subprocess.run(arguments, check=True, capture_output=True).stdout
                    print(f'{system} {source_list} {option} {fnv1a64(rows):016x}')


main()
