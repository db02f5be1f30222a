#!/usr/bin/env bash
# Times the conversion of JPEG screenshots to PNG by the core's pictures module (bench/
# convert_folder, on 2 threads) against ImageMagick's `mogrify -path OUT -format png *.jpg` as a
# user would run it, on the same files: COUNT screenshots of 640 × 480, copies under COUNT names
# of a few dozen distinct ones (plasma, gradients with noise, flat screens with text and shapes),
# made by ImageMagick when the script starts. Prints the medians of RUNS paired runs and the
# ratios of time and of the PNGs' total size. Given tallowick-cli in place of convert_folder, it
# times the whole job a user runs, a copy laid out for RetroArch (a ROM of each screenshot's
# name, every JPEG converted on its way): each side then ends when its files are on disk, the
# copy run by its own syncs, mogrify followed by sync. Usage:
# [COUNT=2000] [RUNS=3] [THREADS=2] convert_timing.sh CONVERT_FOLDER|TALLOWICK_CLI [LEVEL FILTERS]
set -euo pipefail
convert_folder=$(realpath "${1:?usage: convert_timing.sh CONVERT_FOLDER|TALLOWICK_CLI [LEVEL FILTERS]}")
shift
whole_job=0
[[ ${convert_folder##*/} == tallowick-cli ]] && whole_job=1
settings=("$@")
count=${COUNT:-2000}
runs=${RUNS:-3}
threads=${THREADS:-2}
distinct=40
for tool in convert mogrify; do
    command -v "$tool" >/dev/null || { echo "${0##*/}: needs ImageMagick's $tool" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tallowick-convert-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/kinds" "$work/in" "$work/roms"
# The copy run's journals stay in the work folder, not in the home folder.
export XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data"

# Screenshot number `i`, of one of four kinds, different in colour and noise from every other.
make_screenshot() {
    local i=$1 out=$2 hue=$(( $1 * 37 % 360 ))
    local colour="hsl($hue,70%,45%)" other="hsl($(( (hue + 150) % 360 )),60%,60%)"
    case $(( i % 4 )) in
    0) convert -seed "$i" -size 640x480 plasma:"$colour"-"$other" "$out" ;;
    1) convert -seed "$i" -size 640x480 gradient:"$colour"-"$other" \
               -attenuate 0.$(( i % 7 + 2 )) +noise Gaussian "$out" ;;
    2) convert -size 640x480 xc:"$colour" -fill "$other" \
               -draw "rectangle 40,$(( i * 5 % 200 + 40 )) 600,$(( i * 5 % 200 + 200 ))" \
               -fill white -pointsize 28 -annotate +60+420 "Level $i  Score $(( i * 1234 ))" \
               -fill black -draw "circle 320,120 $(( 340 + i % 60 )),120" "$out" ;;
    3) convert -seed "$i" -size 160x120 pattern:checkerboard -fill "$colour" -colorize 40% \
               -resize 640x480! -attenuate 0.3 +noise Uniform -blur 0x0.7 "$out" ;;
    esac
}
for ((i = 0; i < distinct; i++)); do
    make_screenshot "$i" "$work/kinds/$i.ppm"
    convert "$work/kinds/$i.ppm" -quality 90 "$work/kinds/$i.jpg"
done
for ((i = 0; i < count; i++)); do
    cp "$work/kinds/$(( i % distinct )).jpg" "$work/in/screenshot $i.jpg"
    : > "$work/roms/screenshot $i.sms"
done

source "$(dirname "$0")/timing.sh"
fresh() { rm -rf "$work/$1" && mkdir "$work/$1"; }
if ((whole_job)); then
    ours_label="tallowick-cli --layout retroarch"
    ours_out="$work/ours/Sega - Master System - Mark III/Named_Snaps"
    ours() {
        "$convert_folder" -q --layout retroarch --system mastersystem --media screenshot \
            --copy "$work/ours" "$work/in" "$work/roms"
    }
    theirs() { (cd "$work/in" && mogrify -path "$work/theirs" -format png *.jpg) && sync; }
else
    ours_label="convert_folder, $threads threads"
    ours_out="$work/ours"
    ours() { "$convert_folder" "$work/in" "$work/ours" "$threads" "${settings[@]}"; }
    theirs() { (cd "$work/in" && mogrify -path "$work/theirs" -format png *.jpg); }
fi
total_bytes() { du -cb "$1"/*.png | tail -n 1 | cut -f 1; }

ours_runs=()
theirs_runs=()
for ((run = 0; run < runs; run++)); do
    fresh ours
    ours_runs+=("$(seconds ours)")
    fresh theirs
    theirs_runs+=("$(seconds theirs)")
done
o=$(printf '%s\n' "${ours_runs[@]}" | median)
t=$(printf '%s\n' "${theirs_runs[@]}" | median)
ours_bytes=$(total_bytes "$ours_out")
theirs_bytes=$(total_bytes "$work/theirs")
[[ $(ls "$ours_out" | wc -l) -eq $count && $(ls "$work/theirs" | wc -l) -eq $count ]] ||
    { echo "${0##*/}: not every file was converted" >&2; exit 1; }

printf '%d JPEG screenshots of 640 x 480 to PNG, medians of %d paired runs%s:\n' "$count" "$runs" \
    "${settings[*]:+ (level, filters: ${settings[*]})}"
printf '  %-32s %7.2f s  %6.1f MB  (%.2fx faster, %.3fx the size)\n' \
    "$ours_label" "$o" "$(echo "$ours_bytes / 1000000" | bc -l)" "$(echo "$t / $o" | bc -l)" \
    "$(echo "$ours_bytes / $theirs_bytes" | bc -l)"
printf '  %-32s %7.2f s  %6.1f MB\n' "mogrify -format png" "$t" \
    "$(echo "$theirs_bytes / 1000000" | bc -l)"
printf '  each run: ours %s | mogrify %s\n' "${ours_runs[*]}" "${theirs_runs[*]}"
