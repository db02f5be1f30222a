#!/usr/bin/env bash
# Writes down what tallowick-cli does on a fixed test collection, so that two builds can be held
# against each other byte for byte (diff -r of their snapshots): listings in every format, match
# mode and layout; a collection's pairing, coverage, missing list and listings; dry runs and
# copies in every layout with the destination's files, their checksums, the gamelists, the run's
# journal and the undo; plans written and applied. The collection is the repository's name lists
# as empty files, with a few real pictures to convert. The work folder's path, run ids, times and
# the version are written as placeholders, so that only what the program decides remains.
#
# Usage: output-snapshot.sh CLI DATA_DIR OUT_DIR
#   scripts/output-snapshot.sh old/tallowick-cli data/names /tmp/before
#   scripts/output-snapshot.sh build/src/cli/tallowick-cli data/names /tmp/after
#   diff -r /tmp/before /tmp/after
set -euo pipefail
cli=$(realpath "${1:?usage: output-snapshot.sh CLI DATA_DIR OUT_DIR}")
data=$(realpath "${2:?usage: output-snapshot.sh CLI DATA_DIR OUT_DIR}")
out=${3:?usage: output-snapshot.sh CLI DATA_DIR OUT_DIR}
systems=$(dirname "$0")/../data/systems.tsv
mkdir -p "$out"
out=$(realpath "$out")
rm -rf "${out:?}"/*

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/share HOME=$work/home LC_ALL=C.UTF-8
mkdir -p "$HOME"

# A folder of empty files, one per name of the list (names holding a '/' left out).
add_names() {
    [[ -f "$1" ]] || return 0
    mkdir -p "$2"
    (cd "$2" && grep -v / "$1" | tr '\n' '\0' | xargs -0 -r touch --)
}

# The ES-DE and RetroArch folders of a name-list folder's system, tab-separated: the systems
# table's line whose id or other name is the folder's, compared with case and punctuation aside;
# its columns found by the header's names.
system_of() {
    awk -F'\t' -v name="$1" '
        function key(text) { text = tolower(text); gsub(/[^a-z0-9]/, "", text); return text }
        /^#/ { next }
        !header { for (i = 1; i <= NF; i++) column[$i] = i; header = 1; next }
        {
            count = split($column["other_names"], others, "|")
            found = key($column["id"]) == key(name)
            for (i = 1; i <= count && !found; i++) found = key(others[i]) == key(name)
            if (found) { print $column["es_de"] "\t" $column["retroarch"]; exit }
        }' "$systems"
}

c=$work/c
for lists in "$data"/*/; do
    folder=$(basename "$lists")
    [[ -f "$lists/snaps.txt" ]] || continue
    IFS=$'\t' read -r esde retroarch < <(system_of "$folder") || continue
    add_names "$lists/roms.txt" "$c/roms/$folder"
    add_names "$lists/snaps.txt" "$c/thumbnails/$retroarch/Named_Snaps"
    add_names "$lists/titles.txt" "$c/thumbnails/$retroarch/Named_Titles"
    add_names "$lists/boxarts.txt" "$c/downloaded_media/$esde/covers"
    add_names "$lists/logos.txt" "$c/roms/$folder/media/wheel"
done
# Real pictures in formats the layouts keep and convert, a video and a manual, beside the names.
pics=$c/pictures
mkdir -p "$pics/roms" "$pics/snaps"
for game in "Alpha Run (USA)" "Bravo Quest (Europe)" "Cosmic Tiles (Japan)" "Delta & Echo (USA)" \
    "Foxtrot (World)" "Golf Club (USA)" "Hotel Zero (Europe)"; do
    touch "$pics/roms/$game.sms"
done
convert -size 9x7 xc:red -strip -define png:exclude-chunk=date,time "$pics/snaps/Alpha Run (USA).jpg"
convert -size 9x7 gradient:blue-white -strip -define png:exclude-chunk=date,time "$pics/snaps/Bravo Quest (Europe).png"
convert -size 5x5 xc:green -strip -define png:exclude-chunk=date,time "$pics/snaps/Cosmic Tiles (Japan).bmp"
convert -size 6x4 xc:yellow -strip -define png:exclude-chunk=date,time "$pics/snaps/Delta & Echo (USA).gif"
convert -size 300x10 xc:gray -strip -define png:exclude-chunk=date,time "$pics/snaps/Foxtrot (World).jpeg"
printf 'not a video' >"$pics/snaps/Golf Club (USA).mp4"
printf 'not a picture' >"$pics/snaps/Hotel Zero (Europe).png"

ms_roms=$c/roms/mastersystem
ms_snaps="$c/thumbnails/Sega - Master System - Mark III/Named_Snaps"
roots=("$c/roms" "$c/thumbnails" "$c/downloaded_media" "$c/roms")

# The text with what differs from run to run written as placeholders.
normalise() {
    sed -e "s|$work|WORK|g" \
        -e 's/[0-9]\{8\}-[0-9]\{6\}-[0-9]\{6\}/RUN-ID/g' \
        -e 's/[0-9]\{4\}-[0-9][0-9]-[0-9][0-9][T ][0-9][0-9]:[0-9][0-9]:[0-9][0-9][^ \t"]*/TIME/g' \
        -e 's/"time": *[0-9]*/"time": TIME/g' \
        -e 's/"\([a-z_]*device\|[a-z_]*inode\)":[0-9]*/"\1":N/g' \
        -e 's/"\([a-z_]*[mc]time\)":\[[0-9]*,[0-9]*\]/"\1":T/g' \
        -e 's/tallowick [0-9][0-9.a-z+-]*/tallowick VERSION/g'
}

# Runs the program with the rest of the arguments; its output, errors and status go to
# OUT/NAME.{out,err,status}, normalised.
record() {
    local name=$1
    shift
    local status=0
    "$cli" "$@" >"$work/stdout" 2>"$work/stderr" </dev/null || status=$?
    normalise <"$work/stdout" >"$out/$name.out"
    normalise <"$work/stderr" >"$out/$name.err"
    echo "$status" >"$out/$name.status"
}

# A folder's files with their sizes and checksums, and every gamelist whole.
record_tree() {
    local name=$1 folder=$2
    (cd "$folder" && find . -type f -print0 | sort -z | xargs -0 -r md5sum) >"$out/$name.tree"
    (cd "$folder" && find . -name gamelist.xml -print0 | sort -z |
        xargs -0 -r -I{} sh -c 'echo "== $1"; cat "$1"' _ {}) | normalise >"$out/$name.gamelists"
}

# The journals of the runs made so far, normalised, in the order they were made.
record_journals() {
    local name=$1
    : >"$out/$name.journals"
    [[ -d $XDG_STATE_HOME/tallowick/runs ]] || return 0
    for journal in $(ls -tr "$XDG_STATE_HOME/tallowick/runs"); do
        echo "== journal" >>"$out/$name.journals"
        normalise <"$XDG_STATE_HOME/tallowick/runs/$journal" >>"$out/$name.journals"
    done
}

formats=(table tsv csv json)
layouts=(plain retroarch es-de pegasus batocera attract-mode)

# One pair of folders: listings.
for format in "${formats[@]}"; do
    record "list-$format" --format "$format" "$ms_snaps" "$ms_roms"
    record "list-title-$format" --format "$format" --match title "$ms_snaps" "$ms_roms"
done
record list-brackets --format tsv --ignore-brackets "$ms_snaps" "$ms_roms"
record list-candidates --format json --candidates 3 --min-score 1.6 "$ms_snaps" "$ms_roms"
record list-colour --color always --format table "$ms_snaps" "$ms_roms"
for layout in "${layouts[@]}"; do
    record "list-layout-$layout" --format tsv --layout "$layout" "$ms_snaps" "$ms_roms"
    record "list-layout-$layout-json" --format json --layout "$layout" --system mastersystem \
        --media screenshot "$pics/snaps" "$pics/roms"
done
record layouts --layouts

# One pair of folders: dry runs, copies, journals and undos, in every layout.
for layout in "${layouts[@]}"; do
    for job in names pictures; do
        if [[ $job == names ]]; then
            folders=("$ms_snaps" "$ms_roms")
        else
            folders=("$pics/snaps" "$pics/roms")
        fi
        dest=$work/dest-$job-$layout
        mkdir -p "$dest"
        name=copy-$job-$layout
        record "$name-dry" --layout "$layout" --system mastersystem --media screenshot \
            --dry-run "${folders[@]}" --copy "$dest"
        record "$name" --layout "$layout" --system mastersystem --media screenshot \
            --max-width 100 "${folders[@]}" --copy "$dest"
        record "$name-again" --layout "$layout" --system mastersystem --media screenshot \
            --max-width 100 "${folders[@]}" --copy "$dest"
        record_tree "$name" "$dest"
        record_journals "$name"
        record "$name-runs" --runs
        record "$name-undo" --undo
        record "$name-undo-2" --undo
        record_tree "$name-undone" "$dest"
        rm -rf "${XDG_STATE_HOME:?}/tallowick/runs" "$XDG_DATA_HOME"
    done
done
dest=$work/dest-plain-options
mkdir -p "$dest"
record copy-skip-existing "$ms_snaps" "$ms_roms" --copy "$dest"
record copy-skip-existing-2 --skip-existing -v "$ms_snaps" "$ms_roms" --copy "$dest"
record copy-into-roms "$pics/snaps" "$pics/roms" --copy "$pics/roms" --dry-run
rm -rf "${XDG_STATE_HOME:?}/tallowick/runs" "$XDG_DATA_HOME"

# Plans written and applied.
for format in tsv csv json; do
    "$cli" --format "$format" --layout retroarch --system mastersystem --media screenshot \
        "$pics/snaps" "$pics/roms" >"$work/plan.$format"
    dest=$work/dest-apply-$format
    mkdir -p "$dest"
    record "apply-$format" --apply "$work/plan.$format" --rom-dir "$pics/roms" "$pics/snaps" \
        --copy "$dest"
    record "apply-plain-$format" --apply "$work/plan.$format" --layout plain "$pics/snaps" \
        --copy "$dest" --dry-run
    record_tree "apply-$format" "$dest"
done
printf 'ROM Name\tClosest Match\tNew Name\tScore\nX.sms\t../x.png\tX.png\t2\nY.sms\tAlpha Run (USA).jpg\tY.jpg\t1.5\n' \
    >"$work/plan-bad.tsv"
record apply-bad --apply "$work/plan-bad.tsv" "$pics/snaps" --copy "$work/dest-apply-tsv" --dry-run
record_journals apply
rm -rf "${XDG_STATE_HOME:?}/tallowick/runs" "$XDG_DATA_HOME"

# A whole collection.
record pairing --collection --write-pairing - "${roots[@]}"
"$cli" --collection --write-pairing "$work/pairing.txt" "${roots[@]}" 2>/dev/null
record coverage --collection --coverage "${roots[@]}"
record missing --collection --missing - "${roots[@]}"
for format in "${formats[@]}"; do
    record "collection-$format" --collection --format "$format" "${roots[@]}"
done
record collection-title --collection --format tsv --match title "${roots[@]}"
record collection-pairing-file --collection --format tsv --pairing "$work/pairing.txt"
for layout in "${layouts[@]}"; do
    record "collection-list-$layout" --collection --format tsv --layout "$layout" "${roots[@]}"
    dest=$work/dest-collection-$layout
    mkdir -p "$dest"
    name=collection-copy-$layout
    record "$name-dry" --collection --layout "$layout" --dry-run "${roots[@]}" --copy "$dest"
    record "$name" --collection --layout "$layout" "${roots[@]}" --copy "$dest"
    record_tree "$name" "$dest"
    record_journals "$name"
    "$cli" --collection --format tsv --layout "$layout" "${roots[@]}" >"$work/cplan.tsv"
    record "$name-apply" --apply "$work/cplan.tsv" --collection "${roots[@]}" --copy "$dest"
    record "$name-undo" --undo
    record "$name-undo-2" --undo
    record_tree "$name-undone" "$dest"
    rm -rf "${XDG_STATE_HOME:?}/tallowick/runs" "$XDG_DATA_HOME"
done
echo "snapshot of $(find "$out" -type f | wc -l) files in $out"
