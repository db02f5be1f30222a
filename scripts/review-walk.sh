#!/usr/bin/env bash
# Reviews the doubtful rows of a system's name lists in the desktop program with the keyboard,
# as a skilled user would, under a virtual X server, and counts every key sent from the moment
# the list is filled. The right decision of each doubtful row is worked out beforehand from
# tallowick-cli's ranked candidates: the first candidate whose title (the name up to its first
# " (" or " [", letters and digits only, case ignored) is the ROM's, else no match.
#
#   new: Ctrl+2 (doubtful rows only), N (the first doubtful row, and the list takes the
#        keyboard), then per row the candidate's digit, or 0 for no match.
#   old: Ctrl+2, Tab, then per row Space (selects the current row), Menu (the row menu),
#        Down to "Choose Match", Right, Down or Up to the candidate or "No Match" (the menu
#        wraps around), Return. Programs without the review keys (1-9, 0, N).
#
# At the end the list is saved as JSON (Ctrl+Shift+S, the path typed into the save dialog) and
# checked: every doubtful row must have the decision worked out, every other row its match.
#
# Usage: scripts/review-walk.sh BUILD_DIR OUT_DIR new|old [SYSTEM]
# Runs itself under xvfb-run when there is no display. TALLOWICK_DATA_DIR names the folder of
# name lists when it is not data/names; TALLOWICK_CLI the tallowick-cli to rank candidates
# with (else BUILD_DIR's, else the one in this checkout's build/); KEY_DELAY the pause after
# each key in seconds (0.03).
set -euo pipefail

if [[ -z ${DISPLAY:-} ]]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

build_dir=$(realpath "$1")
out_dir=$(realpath -m "$2")
mode=$3
system=${4:-mastersystem}
[[ $mode == new || $mode == old ]] || {
    echo "the third argument is new or old, not '$mode'" >&2
    exit 2
}
repo=$(dirname "$(realpath "$0")")/..
data_dir=${TALLOWICK_DATA_DIR:-$repo/data/names}/$system
key_delay=${KEY_DELAY:-0.03}
cli=${TALLOWICK_CLI:-$build_dir/src/cli/tallowick-cli}
[[ -x $cli ]] || cli=$repo/build/src/cli/tallowick-cli

mkdir -p "$out_dir"
work=$out_dir/work
rm -rf "$work"
mkdir -p "$work/roms" "$work/snaps" "$work/palette" "$work/config" "$work/home"
# The program's settings (window, folders, threshold) start empty and stay out of the user's.
export XDG_CONFIG_HOME=$work/config HOME=$work/home
trap 'rm -rf "$work/roms" "$work/snaps" "$work/palette"' EXIT

while IFS= read -r name; do : >"$work/roms/$name"; done <"$data_dir/roms.txt"
colours=(firebrick darkorange gold yellowgreen seagreen teal steelblue royalblue)
for i in "${!colours[@]}"; do
    convert -size 160x120 "gradient:${colours[$i]}-white" "$work/palette/$i.png"
done
n=0
while IFS= read -r name; do
    cp "$work/palette/$((n % ${#colours[@]})).png" "$work/snaps/$name"
    n=$((n + 1))
done <"$data_dir/snaps.txt"

# The rows and their candidates as the program ranks them; the decision and keys of each
# doubtful row, in the order of the list.
"$cli" --candidates 9 --format tsv "$work/snaps" "$work/roms" >"$out_dir/candidates.tsv"
python3 - "$out_dir/candidates.tsv" "$mode" >"$out_dir/plan.tsv" <<'EOF'
import re
import sys

DOUBTFUL_BELOW = 1.5
ESCAPES = {"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}


def unescape(field):
    return re.sub(r"\\(.)", lambda m: ESCAPES[m.group(1)], field)


def title(name):
    stem = name.rsplit(".", 1)[0] if "." in name else name
    cuts = [i for i in (stem.find(" ("), stem.find(" [")) if i >= 0]
    return "".join(c for c in stem[: min(cuts, default=len(stem))].lower() if c.isalnum())


def keys(mode, rank, count):
    if mode == "new":
        return [str(rank)]
    # Right opens "Choose Match" on its first candidate; "No Match" and "Other File..." follow
    # the candidates, and Up from the first item wraps around to the last.
    target = rank - 1 if rank else count
    down, up = target, count + 2 - target
    moves = ["Down"] * down if down <= up else ["Up"] * up
    return ["space", "Menu", "Down", "Down", "Down", "Right"] + moves + ["Return"]


path, mode = sys.argv[1:3]
with open(path, encoding="utf-8", errors="surrogateescape", newline="\n") as tsv:
    lines = tsv.read().split("\n")
doubtful = right = 0
for line in lines:
    if not line:
        continue
    fields = [unescape(f) for f in line.split("\t")]
    rom, match, score = fields[0], fields[1], fields[3]
    if not match or float(score) >= DOUBTFUL_BELOW:
        continue
    names = fields[4::2]
    rank = next((i + 1 for i, name in enumerate(names) if title(name) == title(rom)), 0)
    doubtful += 1
    right += rank > 0
    chosen = names[rank - 1] if rank else ""
    print(f"{doubtful}\t{rank}\t{' '.join(keys(mode, rank, len(names)))}\t{rom}\t{chosen}")
print(f"doubtful rows: {doubtful}, with a right candidate: {right}, with none: {doubtful - right}",
      file=sys.stderr)
EOF

shot_seconds=0
shot() {
    local start
    start=$(date +%s.%N)
    sleep 1
    import -window root "$out_dir/$mode-$1.png"
    shot_seconds=$(echo "$shot_seconds + $(date +%s.%N) - $start" | bc)
}

# Sends each key with xdotool and writes it to the log under `label`.
: >"$out_dir/keys.log"
press() {
    local label=$1
    shift
    for key in "$@"; do
        xdotool key "$key"
        printf '%s\t%s\n' "$label" "$key" >>"$out_dir/keys.log"
        sleep "$key_delay"
    done
}

# Types `path` into the file dialog titled `title` once it is there.
type_into_dialog() {
    local title=$1 path=$2
    xdotool search --sync --name "^${title//./\\.}\$" >/dev/null
    sleep 0.5
    xdotool key ctrl+a
    xdotool type --delay 5 "$path"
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
xdotool windowmove "$main_window" 10 40 windowsize "$main_window" 1000 700

# The source Browse has the focus at start; Tab goes on to the ROM Browse.
xdotool key space
type_into_dialog 'Folder of files to rename...' "$work/snaps"
xdotool key Return
sleep 1
xdotool key Tab space
type_into_dialog 'Folder of files to get filenames from...' "$work/roms"
xdotool key Return
sleep 0.5
while xdotool search --name '^Progress\.\.\.$' >/dev/null 2>&1; do sleep 0.2; done
sleep 0.5
shot 01-list-filled

# The review; the focus is on the ROM Browse still.
start=$(date +%s.%N)
if [[ $mode == new ]]; then
    press start ctrl+2 n
else
    press start ctrl+2 Tab
fi
shot 02-doubtful-rows
shot_rows=" 1 $(awk -F'\t' '$2 > 1 { printf "%s ", $1 }' "$out_dir/plan.tsv")"
while IFS=$'\t' read -r row _ keys _; do
    read -ra sequence <<<"$keys"
    if [[ $shot_rows == *" $row "* ]]; then
        # The row, or its Choose Match menu, before the last key decides it.
        press "row $row" "${sequence[@]:0:${#sequence[@]}-1}"
        shot "03-row-$row-before-decision"
        press "row $row" "${sequence[-1]}"
    else
        press "row $row" "${sequence[@]}"
    fi
    if [[ $row == 20 ]]; then shot 04-after-20-rows; fi
done <"$out_dir/plan.tsv"
sleep 0.5
end=$(date +%s.%N)
shot 05-review-done

list=$out_dir/list-$mode.json
rm -f "$list"
press save ctrl+shift+s
type_into_dialog 'Save List As' "$list"
printf 'save\tctrl+a\nsave\ttype %s (%d characters)\n' "$list" "${#list}" >>"$out_dir/keys.log"
shot 06-save-dialog
press save Return
for _ in $(seq 50); do
    if [[ -s $list ]]; then break; fi
    sleep 0.2
done
kill "$app"
wait "$app" 2>/dev/null || true
if [[ -n $wm ]]; then kill "$wm"; fi

python3 - "$out_dir/candidates.tsv" "$out_dir/plan.tsv" "$list" <<'EOF' | tee "$out_dir/check.txt"
import json
import re
import sys

ESCAPES = {"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}


def unescape(field):
    return re.sub(r"\\(.)", lambda m: ESCAPES[m.group(1)], field)


def tsv_rows(path):
    with open(path, encoding="utf-8", errors="surrogateescape", newline="\n") as tsv:
        return [[unescape(f) for f in line.split("\t")] for line in tsv.read().split("\n") if line]


lookup = {row[0]: row for row in tsv_rows(sys.argv[1])}
plan = {row[3]: row for row in tsv_rows(sys.argv[2])}
with open(sys.argv[3], encoding="utf-8") as saved:
    rows = json.load(saved)
mismatches = []
reranked = 0
for row in rows:
    rom = row["romName"]
    if rom in plan:
        expected = plan[rom][4]
        names = [c["name"] for c in row.get("candidates", [])]
        reranked += names != lookup[rom][4::2]
    else:
        expected = lookup[rom][1]
    if row["closestMatch"] != expected:
        mismatches.append(f"{rom}: {row['closestMatch']!r}, expected {expected!r}"
                          f"{' (doubtful)' if rom in plan else ''}")
missing = sorted(set(lookup) - {row["romName"] for row in rows})
print(f"rows saved: {len(rows)}, doubtful rows decided: {len(plan)}")
print(f"doubtful rows whose saved candidates are not the ones ranked by tallowick-cli: {reranked}")
print(f"rows missing from the saved list: {len(missing)}")
print(f"mismatches: {len(mismatches)}")
for line in mismatches[:50]:
    print("  " + line)
EOF

review_keys=$(grep -vc '^save' "$out_dir/keys.log")
decisions=$(wc -l <"$out_dir/plan.tsv")
{
    echo "mode: $mode ($build_dir/src/ui/tallowick, modified $(stat -c %y "$build_dir/src/ui/tallowick"))"
    echo "candidates ranked by $cli"
    echo "decisions: $decisions"
    echo "review keys sent (chords as one, from the filled list to the last decision): $review_keys"
    echo "  to start: $(awk -F'\t' '$1 == "start" { printf "%s ", $2 }' "$out_dir/keys.log")"
    echo "keys per decision: $(echo "scale=2; $review_keys / $decisions" | bc)"
    echo "mouse actions: 0"
    echo "keys per decision kind (rank: rows x sequence):"
    awk -F'\t' '{ key = $2 ": " $3; count[key]++ } END { for (k in count) print "  " count[k] " x rank " k }' \
        "$out_dir/plan.tsv" | sort -t: -k1,1
    printf 'wall time of the review: %.1f s (%.1f s of it waiting for screenshots)\n' \
        "$(echo "$end - $start" | bc)" "$shot_seconds"
    echo "save keys: $(awk -F'\t' '$1 == "save" { printf "%s, ", $2 }' "$out_dir/keys.log")"
} | tee "$out_dir/summary.txt"
grep -q '^mismatches: 0$' "$out_dir/check.txt"
