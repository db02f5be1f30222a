#!/usr/bin/env bash
# Does a whole collection's job in the desktop program as a person would, under a virtual X
# server: "Collection", the ROM root and the art root typed into the folder dialog, the pairing
# table confirmed, the list narrowed to one system from the row menu, the coverage shown, the
# destination picked and "Go!" pressed; and takes screenshots along the way. The collection is
# made from the name lists in data/names as empty files: two systems, each with screenshots and
# box art, one laid out as RetroArch's thumbnails and one as ES-DE's downloaded_media, and a
# folder of art of no known system. Afterwards OUT_DIR holds the copies counted per folder of the
# destination and the journals of the run.
#
# Usage: xvfb-run -a -s "-screen 0 1280x800x24" scripts/collection-walkthrough.sh BUILD_DIR OUT_DIR
set -euo pipefail
build_dir=$(realpath "$1"); out_dir=$(realpath -m "$2")
repo=$(dirname "$(realpath "$0")")/..
mkdir -p "$out_dir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
# Two systems, each with screenshots and box art, in two layouts; and a folder of no system.
for system in mastersystem atari7800; do
    names=$repo/data/names/$system
    mkdir -p "$work/roms/$system"
    while IFS= read -r n; do : >"$work/roms/$system/$n"; done <"$names/roms.txt"
done
art=$work/art
mkdir -p "$art/thumbnails/Sega - Master System - Mark III/Named_Snaps" \
    "$art/thumbnails/Sega - Master System - Mark III/Named_Boxarts" \
    "$art/downloaded_media/atari7800/screenshots" "$art/downloaded_media/atari7800/covers" \
    "$art/Unknown Stuff/snaps" "$work/dest"
fill() { while IFS= read -r n; do [[ $n == */* ]] || : >"$2/$n"; done <"$1"; }
fill "$repo/data/names/mastersystem/snaps.txt" "$art/thumbnails/Sega - Master System - Mark III/Named_Snaps"
fill "$repo/data/names/mastersystem/boxarts.txt" "$art/thumbnails/Sega - Master System - Mark III/Named_Boxarts"
fill "$repo/data/names/atari7800/snaps.txt" "$art/downloaded_media/atari7800/screenshots"
fill "$repo/data/names/atari7800/boxarts.txt" "$art/downloaded_media/atari7800/covers"
: >"$art/Unknown Stuff/snaps/Whatever.png"

shot() { sleep 1; import -window root "$out_dir/$1.png"; }
pick_folder() {
    xdotool search --sync --name "^${1//./\\.}\$" >/dev/null
    sleep 0.5
    xdotool type --delay 5 "$2"
    xdotool key Return
}
openbox & wm=$!
sleep 1
"$build_dir/src/ui/tallowick" & app=$!
main_window=$(xdotool search --sync --onlyvisible --name '^Tallowick$' | head -n 1)
sleep 1
xdotool windowmove "$main_window" 10 40 windowsize "$main_window" 900 600
sleep 0.5
shot c01-started
# The source Browse has the focus at start; the Collection button is next.
xdotool key Tab space
pick_folder 'ROM root: the folder of a folder per system...' "$work/roms"
pick_folder 'Art root: the folder of the art, by system and type...' "$art"
xdotool search --sync --name '^Collection: Pairs of Folders$' >/dev/null
shot c02-pairing-table
xdotool key Return
sleep 1
while xdotool search --name '^Progress\.\.\.$' >/dev/null 2>&1; do sleep 0.5; done
shot c03-list
# Into the list, the first row selected, then the row menu: Show, System, atari7800.
xdotool key Tab Tab
xdotool key Down Up
xdotool key Menu
sleep 0.5
# Rename is off until a destination is picked: Modify, Delete, Choose Match, Preview, Show.
xdotool key Down Down Down Down Down Right
sleep 0.3
# All Rows, Doubtful, Without a Match, Used Twice, Unusable, System.
xdotool key Down Down Down Down Down Right
sleep 0.3
# All, atari7800, mastersystem.
xdotool key Down Down
shot c04-system-menu
xdotool key Return
shot c05-filtered-by-system
# The coverage: last in the row menu.
xdotool key Menu
sleep 0.5
xdotool key Up Return
xdotool search --sync --name '^Collection: Coverage by Art$' >/dev/null
shot c06-coverage
xdotool key Escape
sleep 0.5
# The destination, from the list: the two options, then its Browse.
xdotool key Tab Tab Tab space
pick_folder 'Destination folder for renamed files...' "$work/dest"
sleep 1
shot c07-destination
# Go!, then the summary of the one run.
xdotool mousemove 582 86 click 1
sleep 2
if ! xdotool search --name '^Copying (done|stopped|failed)' >/dev/null 2>&1; then
    shot c08-go-warning
    xdotool key Return # "Copy Anyway"
fi
xdotool search --sync --name '^Copying (done|stopped|failed)' >/dev/null
shot c09-summary
xdotool key Escape
sleep 0.5
find "$work/dest" -type f | sed "s|$work/dest/||" | cut -d/ -f1,2 | sort | uniq -c >"$out_dir/dest-folders.txt"
ls "$XDG_STATE_HOME"/tallowick/runs 2>/dev/null >"$out_dir/journals.txt" || true
kill "$app"; wait "$app" 2>/dev/null || true
kill "$wm"
