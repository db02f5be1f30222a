#!/bin/sh
# Builds a man page from its scdoc source: the footer names the version, and the page is set
# without hyphenation and never breaks a line inside an option's name (--dry-run), whatever the
# reader's width. Usage: build-page.sh SCDOC SOURCE VERSION OUTPUT
set -eu
scdoc=$1 source=$2 version=$3 output=$4
sed "1s/\$/ \"Tallowick $version\"/" "$source" | "$scdoc" |
    sed '/^\.TH /a .nh\n.cflags 0 -' >"$output"
