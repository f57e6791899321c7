#!/usr/bin/env bash
# Installs the Debian packages the editor and its tests need, if any are missing, and fetches
# the kernel that the ALSA tests boot (scripts/kernel-vm.sh) into its cache. gdb is there for
# the test library, which prints the stacks of a test that crashes through it.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake pkg-config qt6-base-dev qt6-svg-dev libqt6sql6-sqlite libgtest-dev libbenchmark-dev
          fonts-liberation2 clang libclang-rt-14-dev
          at-spi2-core gir1.2-atspi-2.0 python3-gi dbus xvfb openbox xdotool x11-utils
          desktop-file-utils appstream shared-mime-info xdg-utils libglib2.0-bin poppler-utils
          libasound2-dev libjack-jackd2-dev jackd2
          dpkg-dev file lintian man-db groff-base gzip
          qemu-system-x86 busybox-static cpio kmod alsa-utils xz-utils
          gdb)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
scripts/kernel-vm.sh --setup
