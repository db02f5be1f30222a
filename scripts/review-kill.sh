#!/usr/bin/env bash
# Kills the desktop program with SIGKILL in the middle of a review, under a virtual X server,
# and starts it again: it must ask whether to restore the review, and Restore must bring back
# the list with every decision made by hand. The review is made with the keys a user presses
# (a candidate chosen, a match taken away, a row deleted, an undo); the list is saved with Save
# List As just before the kill and again after the restore, and both files must be the same.
# Screenshots: the review before the kill, the question at the next start, the list restored.
# A window manager (openbox) is started when there is one.
#
# Usage: xvfb-run -a -s "-screen 0 1280x800x24" scripts/review-kill.sh BUILD_DIR OUT_DIR [SYSTEM]
# TALLOWICK_DATA_DIR names the folder of name lists when it is not data/names.
set -euo pipefail

build_dir=$(realpath "$1")
out_dir=$(realpath -m "$2")
system=${3:-mastersystem}
repo=$(dirname "$(realpath "$0")")/..
data_dir=${TALLOWICK_DATA_DIR:-$repo/data/names}/$system

mkdir -p "$out_dir"
work=$(mktemp -d)
app=
wm=
cleanup() {
    [[ -n $app ]] && kill -9 "$app" 2>/dev/null
    [[ -n $wm ]] && kill "$wm" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/roms" "$work/snaps" "$work/dest"
# The program's reviews, journals and settings stay in the work folder.
export XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
reviews="$XDG_STATE_HOME/tallowick/reviews"
while IFS= read -r name; do : >"$work/roms/$name"; done <"$data_dir/roms.txt"
while IFS= read -r name; do : >"$work/snaps/$name"; done <"$data_dir/snaps.txt"

shot() {
    sleep 1
    import -window root "$out_dir/$1.png"
}

start_program() {
    "$build_dir/src/ui/tallowick" "$@" &
    app=$!
    main_window=$(xdotool search --sync --onlyvisible --name '^Tallowick$' | head -n 1)
    sleep 1
}

# Saves the list with Save List As to `path`.
save_list() {
    xdotool key ctrl+shift+s
    xdotool search --sync --name '^Save List As$' >/dev/null
    sleep 0.5
    xdotool key ctrl+a
    xdotool type --delay 5 "$1"
    xdotool key Return
    sleep 1
}

if command -v openbox >/dev/null; then
    openbox &
    wm=$!
    sleep 1
fi

start_program "$work/snaps" "$work/roms" "$work/dest"
xdotool windowmove "$main_window" 10 40 windowsize "$main_window" 900 600
while xdotool search --name '^Progress\.\.\.$' >/dev/null 2>&1; do sleep 0.5; done
sleep 1
# Into the list: a click on its first row.
eval "$(xdotool getwindowgeometry --shell "$main_window")"
xdotool mousemove --window "$main_window" 150 120 click 1
sleep 0.3
xdotool key Home
xdotool key 2      # the first row: its second candidate
xdotool key 0      # the second row: no match
xdotool key Delete # the third row, deleted
xdotool key Down 2 # the fourth row's second candidate...
xdotool key ctrl+z # ...undone
xdotool key Down 0
sleep 0.5
shot 01-review-before-kill
save_list "$work/before.tsv"

kill -9 "$app"
wait "$app" 2>/dev/null || true
app=
left=$(ls "$reviews")
echo "reviews left by the kill: $left"
[[ $(ls "$reviews" | wc -l) -eq 1 ]]

start_program
# The question, over the window: "Restore the review that was not closed?"
sleep 1
shot 02-restore-question
xdotool key Return # Restore, the default
sleep 1
shot 03-restored
save_list "$work/after.tsv"
if cmp -s "$work/before.tsv" "$work/after.tsv"; then
    echo "restored list: the same as saved before the kill ($(wc -l <"$work/after.tsv") rows)"
else
    echo "restored list: NOT the same as before the kill"
    diff "$work/before.tsv" "$work/after.tsv" | head -n 20
    exit 1
fi
if ls "$reviews" | grep -qx "$left"; then
    echo "the review restored from is still there"
    exit 1
fi

# A normal end takes the review away.
xdotool windowactivate --sync "$main_window" key Escape
wait "$app" 2>/dev/null || true
app=
if [[ -n $(ls "$reviews") ]]; then
    echo "a review is left after a normal end: $(ls "$reviews")"
    exit 1
fi
echo "after a normal end: no review left"
