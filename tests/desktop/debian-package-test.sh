#!/usr/bin/env bash
# Builds the Debian package from the build folder's install rules and checks it as Debian
# does: lintian reports no error and no warning (its overrides name why a tag does not
# apply), the package holds the program, its desktop entry, file type, icons, AppStream
# file, manual page, copyright and changelog, its fields are those a package of the editor
# needs, and unpacked into a scratch root the program answers --version and the manual page
# shows.
# Usage: debian-package-test.sh BUILD_DIR [CPACK]
set -euo pipefail
build=$(cd "$1" && pwd)
cpack=${2:-cpack}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$work" && "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") \
    > "$work/cpack.log" 2>&1 || fail "cpack: $(cat "$work/cpack.log")"
shopt -s nullglob
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "cpack made ${#debs[@]} packages: $(ls "$work/out")"
deb=${debs[0]}
field() { dpkg-deb --field "$deb" "$1"; }
version=$(field Version)
[ "$(basename "$deb")" = "quelm-editor_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "package file name $(basename "$deb")"
[ "$(field Package)" = quelm-editor ] || fail "Package: $(field Package)"
[ "$(field Section)" = sound ] || fail "Section: $(field Section)"
[ -z "$(field Homepage)" ] || fail "a Homepage the project does not have: $(field Homepage)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
# The dependencies are what dpkg-shlibdeps found in the program's libraries.
field Depends | grep -q 'libqt6widgets6' || fail "Depends lacks Qt Widgets: $(field Depends)"
field Depends | grep -q 'libc6 (>=' || fail "Depends lacks a versioned libc6: $(field Depends)"

dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|' > "$work/contents"
for f in /usr/bin/quelm-editor \
         /usr/share/applications/quelm-editor.desktop \
         /usr/share/mime/packages/quelm-editor.xml \
         /usr/share/icons/hicolor/scalable/apps/quelm-editor.svg \
         /usr/share/icons/hicolor/16x16/apps/quelm-editor.png \
         /usr/share/icons/hicolor/256x256/apps/quelm-editor.png \
         /usr/share/icons/hicolor/48x48/mimetypes/application-x-quelm-sysex.png \
         /usr/share/metainfo/io.github.quelm_editor.quelm_editor.metainfo.xml \
         /usr/share/man/man1/quelm-editor.1.gz \
         /usr/share/doc/quelm-editor/copyright \
         /usr/share/doc/quelm-editor/changelog.Debian.gz \
         /usr/share/lintian/overrides/quelm-editor; do
    grep -qx "$f" "$work/contents" || fail "not in the package: $f"
done
# Caches belong to the installing machine: dpkg's triggers write them there.
! grep -E 'mime\.cache|mimeinfo\.cache|icon-theme\.cache|/usr/local/' "$work/contents" ||
    fail "the package holds a cache or a /usr/local path"

lintian --fail-on error,warning --tag-display-limit 0 "$deb" > "$work/lintian.log" 2>&1 ||
    fail "lintian: $(cat "$work/lintian.log")"
! grep -E '^[EW]: ' "$work/lintian.log" || fail "lintian: $(cat "$work/lintian.log")"

root=$work/root
dpkg -x "$deb" "$root"
gzip -dc "$root/usr/share/doc/quelm-editor/changelog.Debian.gz" > "$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] ||
    fail "the changelog's version is not the package's $version"

out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/quelm-editor" --version) ||
    fail "--version from the scratch root failed"
[ "$out" = "quelm-editor ${version%-*}" ] || fail "--version printed '$out'"

page=$root/usr/share/man/man1/quelm-editor.1.gz
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 > "$work/page") || fail "man -l: $warnings"
[ -z "$warnings" ] || fail "man -l warns: $warnings"
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS FILES 'EXIT STATUS'; do
    grep -qx "$heading" "$work/page" || fail "the manual page has no $heading"
done
grep -q "quelm-editor ${version%-*}" "$work/page" || fail "the manual page names no version"
# Every option --help lists is in the manual page.
options=$("$root/usr/bin/quelm-editor" --help | grep -oE '^ +-[-a-z?, ]+' | tr ',' ' ')
set -f # "-?" is an option here, not a pattern
count=0
for option in $options; do
    grep -qF -- "$option" "$work/page" || fail "the manual page lacks $option"
    count=$((count + 1))
done
set +f
[ "$count" -eq 5 ] || fail "--help lists $count options, not the 5 expected: $options"
echo "Debian package test passed: $(basename "$deb")"
