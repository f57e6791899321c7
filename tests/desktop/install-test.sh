#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks it as the desktop sees it: the
# desktop entry and the AppStream file validate, files that begin with the device's SysEx
# header (whatever their name) resolve to the SysEx type whose default application is the
# editor while other SysEx files do not, and the installed editor reads its command line.
# The AppStream file lists screenshots exactly when the build was given the web address of
# the published pictures, and validates either way.
# Usage: install-test.sh BUILD_DIR SOURCE_DIR [SCREENSHOT_URL]
set -euo pipefail
build=$1
src=$2
url=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$work/install.log"
share=$prefix/share
for f in bin/quelm-editor share/applications/quelm-editor.desktop \
         share/mime/packages/quelm-editor.xml \
         share/icons/hicolor/48x48/apps/quelm-editor.png \
         share/icons/hicolor/scalable/apps/quelm-editor.svg \
         share/icons/hicolor/48x48/mimetypes/application-x-quelm-sysex.png \
         share/man/man1/quelm-editor.1; do
    [ -e "$prefix/$f" ] || fail "not installed: $f"
done
app_id=io.github.quelm_editor.quelm_editor
metainfo=$share/metainfo/$app_id.metainfo.xml
[ -f "$metainfo" ] || fail "not installed: $metainfo"

out=$(desktop-file-validate "$share/applications/quelm-editor.desktop" 2>&1) ||
    fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate warns: $out"
grep -qx 'Exec=quelm-editor %f' "$share/applications/quelm-editor.desktop" ||
    fail "the desktop entry does not pass the file on"
appstreamcli validate --no-net "$metainfo" > "$work/appstream.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/appstream.log")"
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
if [ -n "$url" ]; then
    grep -q "<image>$url/main-window.png</image>" "$metainfo" ||
        fail "the metainfo has no screenshot of the main window at $url"
else
    ! grep -q '<screenshot' "$metainfo" || fail "screenshots without a web address"
fi
# Given a web address, the file lists the README's pictures there, and still validates.
published=https://example.org/quelm/docs
cmake -DAPP_ID=$app_id -DVERSION=1.0 -DSCREENSHOT_URL=$published \
      -DTEMPLATE="$src/app/desktop/quelm-editor.metainfo.xml.in" \
      -DSCREENSHOTS_TEMPLATE="$src/app/desktop/quelm-editor.screenshots.xml.in" \
      -DOUTPUT="$work/shown.metainfo.xml" -P "$src/app/desktop/WriteMetainfo.cmake"
appstreamcli validate --no-net "$work/shown.metainfo.xml" > "$work/appstream.log" 2>&1 ||
    fail "appstreamcli validate with screenshots: $(cat "$work/appstream.log")"
for picture in main-window patch-list patch-sheet processor-editor; do
    grep -q "<image>$published/$picture.png</image>" "$work/shown.metainfo.xml" ||
        fail "no screenshot $picture.png"
    [ -f "$src/docs/$picture.png" ] || fail "the screenshot docs/$picture.png does not exist"
done
[ "$(grep -c '<image>' "$work/shown.metainfo.xml")" -eq 4 ] || fail "other screenshots listed"

# The desktop as a user session sees the prefix; gio answers the file type as GNOME's would.
# The install itself refreshed the MIME and desktop caches.
[ -f "$share/mime/mime.cache" ] || fail "the install did not refresh the MIME database"
export XDG_DATA_HOME=$share XDG_DATA_DIRS=$share:/usr/share XDG_CONFIG_HOME=$work/config \
       XDG_CONFIG_DIRS=$work/config XDG_CURRENT_DESKTOP=GNOME GIO_USE_VFS=local
mkdir -p "$work/config" "$work/files"
header='\xf0\x00\x00\x07\x0e\x01'
printf "$header"'\x00\x01\xf7' > "$work/files/studio.syx"
printf "$header"'\x00\x01\xf7' > "$work/files/GIG SET.SYX"
printf "$header"'\x00\x01\xf7' > "$work/files/dump-from-device" # by its bytes alone
# Another device's dump and a file that only bears the name are not the editor's.
printf '\xf0\x43\x00\x09\x20\x00\x00\xf7' > "$work/files/other-device.syx"
printf '\x00\x01\x02\x03' > "$work/files/NOT A DUMP.SYX"
printf 'no header here\n' > "$work/files/notes.txt"
expect_type() {
    local got
    got=$(xdg-mime query filetype "$work/files/$1")
    [ "$got" = "$2" ] || fail "xdg-mime query filetype $1: got '$got', expected '$2'"
}
expect_type studio.syx application/x-quelm-sysex
expect_type "GIG SET.SYX" application/x-quelm-sysex
expect_type dump-from-device application/x-quelm-sysex
expect_type other-device.syx application/octet-stream
expect_type "NOT A DUMP.SYX" application/octet-stream
expect_type notes.txt text/plain
default=$(xdg-mime query default application/x-quelm-sysex)
[ "$default" = quelm-editor.desktop ] ||
    fail "xdg-mime query default: got '$default', expected quelm-editor.desktop"

# The installed editor's command line, answered without a display.
env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/quelm-editor" --version > "$work/version" ||
    fail "--version failed"
grep -qx 'quelm-editor [0-9.]*' "$work/version" || fail "--version printed $(cat "$work/version")"
env -u DISPLAY "$prefix/bin/quelm-editor" --help | grep -q 'FILE' || fail "--help"
for args in "a.syx b.syx" "--no-such-option" "-x a.syx"; do
    status=0
    # shellcheck disable=SC2086
    env -u DISPLAY "$prefix/bin/quelm-editor" $args > "$work/out" 2> "$work/err" || status=$?
    [ "$status" -eq 2 ] || fail "quelm-editor $args: exit status $status, expected 2"
    [ ! -s "$work/out" ] || fail "quelm-editor $args wrote to standard output"
    grep -q '^Usage: quelm-editor' "$work/err" || fail "quelm-editor $args: no usage line"
done
echo "install test passed"
