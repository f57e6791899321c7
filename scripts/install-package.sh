#!/usr/bin/env bash
# Installs what is missing, builds the editor's Debian package with CPack and installs it with
# apt (with sudo when not run as root), which brings in the libraries it depends on. The
# package stays in build-package/package/. It builds in a folder of its own, without the
# tests, since CPack builds every target of the folder first.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${QUELM_SETUP_DONE:-}" ] || scripts/setup.sh
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELM_BUILD_TESTS=OFF
cmake --build build-package -j2
rm -f build-package/package/*.deb
cpack -G DEB --config build-package/CPackConfig.cmake
deb=$(ls build-package/package/*.deb)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "./$deb"
