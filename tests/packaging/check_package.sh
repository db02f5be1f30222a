#!/usr/bin/env bash
# Builds the Debian packages from the build folder (tallowick-cli and tallowick), checks what
# each holds and depends on, that their metadata passes the distribution's checkers, and runs
# tallowick-cli --version from its package unpacked in a temporary folder (the packages are never
# installed). Usage: check_package.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:?usage: check_package.sh BUILD_DIR}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null)
shopt -s nullglob
cli_debs=("$work"/out/tallowick-cli_*.deb)
desktop_debs=("$work"/out/tallowick_*.deb)
all_debs=("$work"/out/*.deb)
[[ ${#cli_debs[@]} -eq 1 && ${#desktop_debs[@]} -eq 1 && ${#all_debs[@]} -eq 2 ]] ||
    { echo "expected the packages tallowick-cli and tallowick, found: ${all_debs[*]##*/}"; exit 1; }
cli_deb=${cli_debs[0]}
desktop_deb=${desktop_debs[0]}

# Fails unless the package `deb` holds every path given after it, and no other program.
expect_contents() {
    local deb=$1 contents path
    shift
    contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
    for path in "$@"; do
        grep -qxF "$path" <<<"$contents" || { echo "${deb##*/} lacks $path"; exit 1; }
    done
    if [[ $(grep -c '^\./usr/bin/.' <<<"$contents") -ne 1 ]]; then
        echo "${deb##*/} holds more than one program:"
        grep '^\./usr/bin/.' <<<"$contents"
        exit 1
    fi
}
expect_contents "$cli_deb" \
    ./usr/bin/tallowick-cli \
    ./usr/share/man/man1/tallowick-cli.1.gz \
    ./usr/share/bash-completion/completions/tallowick-cli \
    ./usr/share/doc/tallowick-cli/copyright \
    ./usr/share/doc/tallowick-cli/changelog.gz
expect_contents "$desktop_deb" \
    ./usr/bin/tallowick \
    ./usr/share/applications/org.tallowick.Tallowick.desktop \
    ./usr/share/icons/hicolor/16x16/apps/tallowick.png \
    ./usr/share/icons/hicolor/32x32/apps/tallowick.png \
    ./usr/share/icons/hicolor/48x48/apps/tallowick.png \
    ./usr/share/icons/hicolor/scalable/apps/tallowick.svg \
    ./usr/share/metainfo/org.tallowick.Tallowick.metainfo.xml \
    ./usr/share/man/man1/tallowick.1.gz \
    ./usr/share/doc/tallowick/copyright \
    ./usr/share/doc/tallowick/changelog.gz

# The command line depends on the C and C++ libraries only; the desktop program on Qt, and it
# recommends the image plugins.
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
[[ $cli_depends == *libc6* && $cli_depends == *libstdc++6* ]] ||
    { echo "tallowick-cli Depends lacks the C or C++ library: $cli_depends"; exit 1; }
[[ $cli_depends != *qt* ]] || { echo "tallowick-cli depends on Qt: $cli_depends"; exit 1; }
desktop_depends=$(dpkg-deb -f "$desktop_deb" Depends)
[[ $desktop_depends == *libqt6widgets6* ]] ||
    { echo "tallowick Depends lacks libqt6widgets6: $desktop_depends"; exit 1; }
[[ $(dpkg-deb -f "$desktop_deb" Recommends) == *qt6-image-formats-plugins* ]] ||
    { echo "tallowick does not recommend the image plugins"; exit 1; }

dpkg-deb -x "$cli_deb" "$work/cli"
version=$("$work/cli/usr/bin/tallowick-cli" --version)
[[ $version == "tallowick-cli $(dpkg-deb -f "$cli_deb" Version)" ]] || { echo "--version: $version"; exit 1; }
gzip -dc "$work/cli/usr/share/man/man1/tallowick-cli.1.gz" | grep -q -- '--apply' ||
    { echo "the man page of tallowick-cli does not describe --apply"; exit 1; }
bash -n "$work/cli/usr/share/bash-completion/completions/tallowick-cli"

dpkg-deb -x "$desktop_deb" "$work/desktop"
desktop-file-validate "$work/desktop/usr/share/applications/org.tallowick.Tallowick.desktop"
appstreamcli validate --no-net \
    "$work/desktop/usr/share/metainfo/org.tallowick.Tallowick.metainfo.xml" >/dev/null

# No error and no warning (lintian only remarks on being run as root).
for deb in "$cli_deb" "$desktop_deb"; do
    if ! report=$(lintian --fail-on error,warning "$deb" 2>&1); then
        echo "lintian found errors or warnings in ${deb##*/}:"
        echo "$report"
        exit 1
    fi
done
echo "packages ok: ${cli_deb##*/} ${desktop_deb##*/}"
