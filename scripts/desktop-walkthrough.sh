#!/usr/bin/env bash
# Does the whole job in the desktop program as a person would, under a virtual X server:
# picks the three folders by typing their paths into the folder dialog, waits for the list,
# reviews it (a filter, the Choose Match menu, the preview), presses "Go!", answers the warning
# about a New Name used twice, takes the copy back with the summary's "Undo" (three files of the
# destination were there before, and must come back), and takes screenshots along the way. The
# folders are made from the name lists in data/names: empty ROM files, and pictures of a few
# colours that carry their own name after the picture's end. One extra ROM file wants the New Name of another.
# A window manager (openbox) is started when there is one.
#
# Usage: xvfb-run -a -s "-screen 0 1280x800x24" scripts/desktop-walkthrough.sh BUILD_DIR OUT_DIR [SYSTEM]
# TALLOWICK_DATA_DIR names the folder of name lists when it is not data/names.
set -euo pipefail

build_dir=$(realpath "$1")
out_dir=$(realpath -m "$2")
system=${3:-mastersystem}
repo=$(dirname "$(realpath "$0")")/..
data_dir=${TALLOWICK_DATA_DIR:-$repo/data/names}/$system

mkdir -p "$out_dir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/roms" "$work/snaps" "$work/dest" "$work/palette"
# The program's journals and trash stay in the work folder.
export XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data"
while IFS= read -r name; do : >"$work/roms/$name"; done <"$data_dir/roms.txt"
first_rom=$(head -n 1 "$data_dir/roms.txt")
: >"$work/roms/${first_rom%.*}.sg" # the same New Name as the first ROM file

# A picture per colour; each source file is one of them followed by its own name.
colours=(firebrick darkorange gold yellowgreen seagreen teal steelblue royalblue slateblue
    purple orchid sienna)
for i in "${!colours[@]}"; do
    convert -size 640x480 "gradient:${colours[$i]}-white" "$work/palette/$i.png"
done
n=0
while IFS= read -r name; do
    { cat "$work/palette/$((n % ${#colours[@]})).png" && printf '\n#name:%s' "$name"; } \
        >"$work/snaps/$name"
    n=$((n + 1))
done <"$data_dir/snaps.txt"
(cd "$work/snaps" && find . -type f -print0 | sort -z | xargs -0 sha256sum) >"$work/snaps.before"
# Three files the copy replaces: hand-picked art under the New Names of the first rows.
"$build_dir/src/cli/tallowick-cli" --format tsv "$work/snaps" "$work/roms" >"$work/rows.tsv"
awk -F'\t' '$3 != "" && n < 3 { print $3; n++ }' "$work/rows.tsv" |
    while IFS= read -r name; do printf 'hand-picked art for %s\n' "$name" >"$work/dest/$name"; done
(cd "$work/dest" && sha256sum -- *) >"$work/dest.before"

shot() {
    sleep 1
    import -window root "$out_dir/$1.png"
}

# Types `path` into the folder dialog that has just opened and picks it.
pick_folder() {
    local title=$1 path=$2
    xdotool search --sync --name "^${title//./\\.}\$" >/dev/null
    sleep 0.5
    xdotool type --delay 5 "$path"
    [[ -n ${3:-} ]] && shot "$3"
    xdotool key Return
}

wm=
if command -v openbox >/dev/null; then
    openbox &
    wm=$!
    sleep 1
fi
"$build_dir/src/ui/tallowick" &
app=$!
main_window=$(xdotool search --sync --onlyvisible --name '^Tallowick$' | head -n 1)
sleep 1
shot 01-started
# Room for the list, and for the preview beside it.
xdotool windowmove "$main_window" 10 40 windowsize "$main_window" 760 560

# Tab order: Go! (off until a destination is picked), Browse (source), Browse (ROM), list, the
# two options, Browse (destination). The source Browse has the focus at start.
xdotool key space
pick_folder 'Folder of files to rename...' "$work/snaps" 02-source-dialog
sleep 1
xdotool key Tab space
pick_folder 'Folder of files to get filenames from...' "$work/roms"
sleep 0.3
shot 03-looking-up
while xdotool search --name '^Progress\.\.\.$' >/dev/null 2>&1; do sleep 0.5; done
shot 04-list-filled
xdotool key Tab Tab Tab Tab space
pick_folder 'Destination folder for renamed files...' "$work/dest"
sleep 1

# The review, from the list: back over the options to it.
xdotool key shift+Tab shift+Tab shift+Tab
xdotool key ctrl+2 # only the doubtful matches
xdotool key Down Up # selects the first row shown
shot 05-filter-doubtful
# The row menu, into Choose Match: Rename, Modify, Delete, then Choose Match.
xdotool key Menu
sleep 0.5
xdotool key Down Down Down Down Right
shot 06-choose-match-menu
# The second candidate: the row is no longer doubtful, so the filter hides it.
xdotool key Down Return
xdotool key F3 # the preview, beside the main window
shot 07-preview
xdotool key Down
shot 08-preview-next-row
# The README's picture of the review (res/screenshots/review.png): both windows, in few colours.
convert "$out_dir/08-preview-next-row.png" -crop 1262x590+8+18 +repage -colors 96 \
    "$out_dir/review.png"
xdotool key F3 ctrl+1
sleep 0.5
shot 09-all-rows

# "Go!": from the list back to it, over both Browse buttons.
xdotool key shift+Tab shift+Tab shift+Tab space
sleep 1
shot 10-new-names-warning
xdotool key Return # "Copy Anyway"
xdotool search --sync --name '^Copying (done|stopped|failed)' >/dev/null
shot 11-summary
cp -r "$work/dest" "$work/dest.copied"
xdotool key alt+u # the summary's "Undo"
sleep 2
shot 12-undo-result
xdotool key Return
sleep 0.5
kill "$app"
wait "$app" 2>/dev/null || true
[[ -n $wm ]] && kill "$wm"

(cd "$work/snaps" && find . -type f -print0 | sort -z | xargs -0 sha256sum) >"$work/snaps.after"
echo "ROM files: $(ls "$work/roms" | wc -l)"
echo "source files: $(ls "$work/snaps" | wc -l)"
echo "copies in the destination: $(ls "$work/dest.copied" | wc -l)"
if (cd "$work/dest" && sha256sum -- *) | cmp -s - "$work/dest.before"; then
    echo "after Undo: the destination as it was, the replaced files back"
else
    echo "after Undo: the destination is NOT as it was"
    exit 1
fi
if cmp -s "$work/snaps.before" "$work/snaps.after"; then
    echo "source folder unchanged"
else
    echo "source folder CHANGED"
    exit 1
fi
# Every copy holds the content of the source file it was copied from.
mismatches=0
for copy in "$work/dest.copied"/*; do
    content=$(grep -a -o '#name:.*$' "$copy" | tail -n 1)
    source="$work/snaps/${content#\#name:}"
    [[ -f "$source" ]] && cmp -s "$copy" "$source" || mismatches=$((mismatches + 1))
done
echo "copies whose content is not a source file's: $mismatches"
ls "$work/dest.copied" | sed -n 1,5p >"$out_dir/dest-sample.txt" # reads it all: no SIGPIPE
