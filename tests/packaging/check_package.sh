#!/usr/bin/env bash
# Builds the Debian package from the build folder, checks what it holds and that its metadata
# passes the distribution's checkers, and runs tallowick-cli --version from the package unpacked
# in a temporary folder (the package is never installed). Usage: check_package.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:?usage: check_package.sh BUILD_DIR}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null)
shopt -s nullglob
debs=("$work"/out/tallowick_*.deb)
[[ ${#debs[@]} -eq 1 ]] || { echo "expected one package, found ${#debs[@]}"; exit 1; }
deb=${debs[0]}

expected=(
    ./usr/bin/tallowick
    ./usr/bin/tallowick-cli
    ./usr/share/applications/tallowick.desktop
    ./usr/share/icons/hicolor/16x16/apps/tallowick.png
    ./usr/share/icons/hicolor/32x32/apps/tallowick.png
    ./usr/share/icons/hicolor/48x48/apps/tallowick.png
    ./usr/share/icons/hicolor/scalable/apps/tallowick.svg
    ./usr/share/metainfo/org.tallowick.Tallowick.metainfo.xml
    ./usr/share/man/man1/tallowick.1.gz
    ./usr/share/man/man1/tallowick-cli.1.gz
    ./usr/share/bash-completion/completions/tallowick-cli
    ./usr/share/doc/tallowick/copyright
    ./usr/share/doc/tallowick/changelog.gz
)
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for path in "${expected[@]}"; do
    grep -qxF "$path" <<<"$contents" || { echo "the package lacks $path"; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6widgets6 libstdc++6; do
    [[ $depends == *"$library"* ]] || { echo "Depends lacks $library: $depends"; exit 1; }
done

dpkg-deb -x "$deb" "$work/root"
version=$("$work/root/usr/bin/tallowick-cli" --version)
[[ $version == "tallowick-cli $(dpkg-deb -f "$deb" Version)" ]] || { echo "--version: $version"; exit 1; }
gzip -dc "$work/root/usr/share/man/man1/tallowick-cli.1.gz" | grep -q -- '--apply' ||
    { echo "the man page of tallowick-cli does not describe --apply"; exit 1; }
bash -n "$work/root/usr/share/bash-completion/completions/tallowick-cli"

desktop-file-validate "$work/root/usr/share/applications/tallowick.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.tallowick.Tallowick.metainfo.xml" >/dev/null
# No error (lintian only remarks on being run as root).
if ! report=$(lintian --fail-on error "$deb" 2>&1); then
    echo "lintian found errors:"
    echo "$report"
    exit 1
fi
echo "package ok: $(basename "$deb")"
