#!/usr/bin/env bash
# The include graph of src/, folder to folder: a line per arrow, "from -> to (N includes)", where
# a folder is a room of a layer (core/matching, ui/commands, cli) and only includes between two
# rooms count. With --check, also the rules ARCHITECTURE.md states: no circle between rooms, the
# core including nothing of the front ends, no mode of the command line including another mode,
# and no arrow that runs against the order of the layers below; exits 1 naming what breaks one.
#
# Usage: include-graph.sh [--check] [SRC_DIR]
set -euo pipefail
check=false
if [[ ${1:-} == --check ]]; then
    check=true
    shift
fi
src=${1:-$(dirname "$0")/../src}
cd "$src"

# The room of a file: its two first folders in the core and the desktop program; in the command
# line, each mode, the dispatcher that runs them (cli/app), and what they share (cli).
room_of() {
    case $1 in
    core/*/* | ui/*/*) echo "${1%/*}" ;;
    cli/*_mode.*) echo "${1%.*}" ;;
    cli/cli_app.* | cli/main.cpp) echo cli/app ;;
    cli/*) echo cli ;;
    *) echo "${1%/*}" ;;
    esac
}

# An include of the tree, as the file writes it: core's paths start at src/core, the others at
# src/.
file_of() {
    local include=$1
    if [[ -f $include ]]; then
        echo "$include"
    elif [[ -f core/$include ]]; then
        echo "core/$include"
    fi
}

edges=$(
    find core ui cli -name '*.cpp' -o -name '*.h' | sort | while read -r file; do
        from=$(room_of "$file")
        sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file" | while read -r include; do
            target=$(file_of "$include")
            [[ -n $target ]] || continue
            to=$(room_of "$target")
            if [[ $from != "$to" ]]; then echo "$from $to"; fi
        done
    done | sort | uniq -c | awk '{print $2, $3, $1}'
)
echo "$edges" | awk '{printf "%-22s -> %-22s (%d)\n", $1, $2, $3}'

$check || exit 0

broken=0
# The layers, lowest first: a room may include rooms of its own layer or below, never above.
layer_of() {
    case $1 in
    core/rows) echo 0 ;;
    core/files | core/output | core/pictures | core/listing | core/gamelists) echo 1 ;;
    core/matching | core/formats | core/runs) echo 2 ;;
    core/layouts | core/plan | core/copy | core/pipeline) echo 3 ;;
    core/collection) echo 4 ;;
    core/jobs) echo 5 ;;
    core/*) echo 5 ;;
    ui/base) echo 10 ;;
    ui/settings) echo 11 ;;
    ui/list | ui/dialogs | ui/jobs) echo 12 ;;
    ui/session) echo 13 ;;
    ui/commands) echo 14 ;;
    ui/collection | ui/preview) echo 15 ;;
    ui/window) echo 16 ;;
    ui/app) echo 17 ;;
    cli) echo 20 ;;
    cli/*_mode) echo 21 ;;
    cli/app) echo 22 ;;
    esac
}
while read -r from to _; do
    if [[ $from == core/* && $to != core/* ]]; then
        echo "include-graph: the core includes a front end: $from -> $to" >&2
        broken=1
    elif [[ $from == cli/*_mode && $to == cli/*_mode ]]; then
        echo "include-graph: a mode includes another mode: $from -> $to" >&2
        broken=1
    elif [[ $(layer_of "$to") -gt $(layer_of "$from") ]]; then
        echo "include-graph: an arrow runs up the layers: $from -> $to" >&2
        broken=1
    fi
done <<<"$edges"
# tsort names the rooms of a circle when there is one.
if ! circles=$(echo "$edges" | awk '{print $1, $2}' | tsort 2>&1 >/dev/null) || [[ -n $circles ]]; then
    echo "include-graph: rooms include one another in a circle:" >&2
    echo "$circles" | grep -v 'input contains a loop' >&2
    broken=1
fi
exit $broken
