#!/usr/bin/env bash
# Times tallowick-cli --collection end to end (pairing, every pair's lookup, the listing, as a table
# and as TSV) on a collection made of the repository's name lists as empty files (every system
# with pictures, its snaps and titles below RetroArch's thumbnails, its box art below ES-DE's
# downloaded_media, its logos beside the ROMs), against `ls -R` of the same roots: what reading
# the folders' names alone costs. Medians of 7 runs. Usage: collection_timing.sh CLI DATA_DIR
set -euo pipefail
cli=${1:?usage: collection_timing.sh CLI DATA_DIR}
data=${2:?usage: collection_timing.sh CLI DATA_DIR}
systems=$(dirname "$0")/../data/systems.tsv
if [[ ! -f "$data/combined/roms.txt" || ! -f "$systems" ]]; then
    echo "${0##*/}: no name lists at $data or no $systems" >&2
    exit 2
fi
data=$(cd "$data" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A folder of empty files, one per name of the list (names holding a '/' left out).
add_names() {
    [[ -f "$1" ]] || return 0
    mkdir -p "$2"
    (cd "$2" && grep -v / "$1" | tr '\n' '\0' | xargs -0 -r touch --)
}

# The systems table's line of a name-list folder: its id, or one of its other names, compared
# with case and punctuation aside.
system_of() {
    awk -F'\t' -v name="$1" '
        function key(text) { text = tolower(text); gsub(/[^a-z0-9]/, "", text); return text }
        !/^#/ && NR > 1 {
            count = split($6, others, "|")
            found = key($1) == key(name)
            for (i = 1; i <= count && !found; i++) found = key(others[i]) == key(name)
            if (found) { print; exit }
        }' "$systems"
}

for lists in "$data"/*/; do
    folder=$(basename "$lists")
    [[ -f "$lists/snaps.txt" ]] || continue
    IFS=$'\t' read -r _ esde retroarch _ < <(system_of "$folder") || continue
    add_names "$lists/roms.txt" "$work/roms/$folder"
    add_names "$lists/snaps.txt" "$work/thumbnails/$retroarch/Named_Snaps"
    add_names "$lists/titles.txt" "$work/thumbnails/$retroarch/Named_Titles"
    add_names "$lists/boxarts.txt" "$work/downloaded_media/$esde/covers"
    add_names "$lists/logos.txt" "$work/roms/$folder/media/wheel"
done

source "$(dirname "$0")/timing.sh"
# The ROM root is an art root too: the logos lie beside the ROMs.
roots=("$work/roms" "$work/thumbnails" "$work/downloaded_media" "$work/roms")
list_roots() { ls -R "$work/roms" "$work/thumbnails" "$work/downloaded_media"; }

pairs=$("$cli" --collection --write-pairing - "${roots[@]}" | grep -vc '^#')
echo "tallowick-cli --collection: $(find "$work" -type f | wc -l) files, $pairs pairs"
"$cli" --format tsv --collection "${roots[@]}" >/dev/null 2>&1 # warm the directory caches
ls_runs=()
table_runs=()
tsv_runs=()
for run in 1 2 3 4 5 6 7; do
    ls_runs+=("$(seconds list_roots)")
    table_runs+=("$(quiet_seconds "$cli" --collection "${roots[@]}")")
    tsv_runs+=("$(quiet_seconds "$cli" --format tsv --collection "${roots[@]}")")
done
ls_median=$(printf '%s\n' "${ls_runs[@]}" | median)
for format in table tsv; do
    runs_name="${format}_runs[@]"
    cli_median=$(printf '%s\n' "${!runs_name}" | median)
    printf '  tallowick-cli --collection, %-5s %6.3f s  (%.2fx ls -R of the roots, %.3f s)\n' \
        "$format" "$cli_median" "$(echo "$cli_median / $ls_median" | bc -l)" "$ls_median"
done
