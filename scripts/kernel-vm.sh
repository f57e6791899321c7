#!/usr/bin/env bash
# Runs one command inside a throw-away virtual machine that has the kernel's real ALSA
# sequencer, so that the editor's ALSA code runs against the kernel on machines without
# sound hardware or /dev/snd.
#
#   scripts/kernel-vm.sh --setup              fetch the kernel into the cache, build the boot image
#   scripts/kernel-vm.sh [options] -- COMMAND [ARGS...]
#
# The machine boots Debian's own kernel (the linux-image-amd64 package, unpacked into a cache,
# never installed) under QEMU, with KVM when /dev/kvm is usable and plain emulation otherwise.
# At boot it loads snd-seq, snd-seq-dummy and snd-virmidi (four virtual raw MIDI devices, each
# a sequencer port on one side and /dev/snd/midiC0D<n> on the other). The host's root file
# system is the guest's, read-only over virtio-9p with a throw-away layer in memory on top, so
# the guest runs the host's programs and libraries at the same paths. COMMAND runs as root
# in the current directory; its standard output and error are printed when the machine has
# powered off, and its exit status is returned.
#
# Options:  -m MiB       guest memory (default 768)
#           -t SECONDS   limit for the whole run (default 300); exit status 124 when reached
#           -e VAR=VALUE set a variable for COMMAND (repeatable)
#           -w DIR       share DIR writable at the same path (repeatable)
#           -v           copy the guest's console to standard error as it comes
# Exit status: COMMAND's own; 124 on time-out; 125 when the machine itself failed; 77 when this
# machine cannot run it (no QEMU), which ctest reports as skipped.
# The cache is $QUELM_KERNEL_VM_CACHE, or ~/.cache/quelm-kernel-vm.
set -euo pipefail

cache=${QUELM_KERNEL_VM_CACHE:-${XDG_CACHE_HOME:-${HOME:-/root}/.cache}/quelm-kernel-vm}
memory=768
limit=300
verbose=0
setup_only=0
envs=()
shares=()
boot_modules=(virtio_pci 9pnet_virtio 9p overlay snd-seq snd-seq-dummy snd-virmidi)
# Loaded by the guest's commands when they need them (modprobe works inside).
spare_modules=(snd-seq-midi snd-dummy)

fail() {
    echo "kernel-vm: $*" >&2
    exit 125
}

while [ $# -gt 0 ]; do
    case $1 in
    --setup) setup_only=1; shift ;;
    -m) memory=$2; shift 2 ;;
    -t) limit=$2; shift 2 ;;
    -e) envs+=("$2"); shift 2 ;;
    -w) shares+=("$(realpath -- "$2")"); shift 2 ;;
    -v) verbose=1; shift ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    --) shift; break ;;
    -*) fail "unknown option $1" ;;
    *) break ;;
    esac
done
[ $# -gt 0 ] || [ $setup_only = 1 ] || fail "no command given (see --help)"

if ! command -v qemu-system-x86_64 >/dev/null; then
    echo "kernel-vm: skipped: qemu-system-x86_64 is not installed (package qemu-system-x86)" >&2
    exit 77
fi
export PATH=$PATH:/usr/sbin:/sbin
for tool in depmod modprobe cpio dpkg-deb apt-get xz busybox; do
    command -v $tool >/dev/null || fail "$tool is missing: run scripts/setup.sh"
done

mkdir -p "$cache"
cache=$(realpath "$cache")
exec 8>"$cache/lock"
flock 8 # one setup at a time; runs share the finished cache

# --- The kernel: the package's files, unpacked into the cache -----------------------------

kernel_package=$(apt-cache depends linux-image-amd64 2>/dev/null |
    awk '$1 == "Depends:" && $2 ~ /^linux-image-[0-9]/ { print $2; exit }')
if [ -z "$kernel_package" ]; then
    # The package lists may not be there yet on a fresh machine.
    [ "$(id -u)" = 0 ] && apt-get update -qq >/dev/null 2>&1 || true
    kernel_package=$(apt-cache depends linux-image-amd64 2>/dev/null |
        awk '$1 == "Depends:" && $2 ~ /^linux-image-[0-9]/ { print $2; exit }')
fi
if [ -z "$kernel_package" ]; then
    # Offline: whatever kernel was unpacked before.
    kernel_package=$(basename "$(ls -d "$cache"/linux-image-* 2>/dev/null | tail -1)")
    [ -n "$kernel_package" ] || fail "apt knows no linux-image-amd64 and the cache is empty"
fi
root=$cache/$kernel_package
if [ ! -f "$root/.complete" ]; then
    rm -rf "$root" "$cache/download"
    mkdir -p "$cache/download"
    echo "kernel-vm: fetching $kernel_package into $cache" >&2
    (cd "$cache/download" && apt-get download -qq "$kernel_package") >"$cache/download.log" 2>&1 ||
        { cat "$cache/download.log" >&2; fail "apt-get download $kernel_package failed"; }
    dpkg-deb -x "$cache"/download/*.deb "$root"
    rm -rf "$cache/download"
    version=$(ls "$root/lib/modules")
    depmod -b "$root" "$version"
    # Debian's image is a self-extracting bzImage whose xz unpacking takes seconds without
    # KVM. QEMU boots the plain ELF kernel inside it directly (its PVH entry), so keep that.
    image=$root/boot/vmlinuz-$version
    offset=$(LC_ALL=C grep -obUaP '\xfd7zXZ\x00' "$image" | head -1 | cut -d: -f1 || true)
    if [ -n "$offset" ]; then
        tail -c +$((offset + 1)) "$image" | xz -dcq >"$root/boot/vmlinux" 2>/dev/null || true
        [ "$(head -c 4 "$root/boot/vmlinux" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] ||
            rm -f "$root/boot/vmlinux"
    fi
    touch "$root/.complete"
fi
version=$(ls "$root/lib/modules")
kernel=$root/boot/vmlinuz-$version
[ -f "$root/boot/vmlinux" ] && kernel=$root/boot/vmlinux

# --- The boot image: busybox, the modules and the first program -----------------------------

write_init() {
    cat <<'INIT'
#!/bin/busybox sh
# The guest's first program: load the modules, put the host's files together as the root,
# run the command there and power off.
/bin/busybox --install -s /bin
mkdir -p /proc /sys /dev /host /layer /root /run
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
exec </dev/console >/dev/console 2>&1
while read -r module; do
    insmod "/modules/$module" || echo "kernel-vm: insmod $module failed"
done </modules/order
options=trans=virtio,version=9p2000.L,msize=512000
mount -t 9p -o "$options,cache=mmap" run /run || { echo "kernel-vm: no run share"; poweroff -f; }
out=/run
mount -t 9p -o "$options,ro,cache=loose" host /host || { echo 125 >$out/rc; poweroff -f; }
mount -t tmpfs -o mode=0755 layer /layer
mkdir -p /layer/upper /layer/work
mount -t overlay -o lowerdir=/host,upperdir=/layer/upper,workdir=/layer/work overlay /root ||
    { echo 125 >$out/rc; poweroff -f; }
mount -t proc proc /root/proc
mount -t sysfs sysfs /root/sys
mount -t devtmpfs devtmpfs /root/dev
mkdir -p /root/dev/pts /root/dev/shm
mount -t devpts -o newinstance,ptmxmode=0666 devpts /root/dev/pts
mount -t tmpfs -o mode=1777 shm /root/dev/shm
mount -t tmpfs -o mode=1777 tmp /root/tmp
mount -t tmpfs -o mode=0755 run /root/run
mkdir -p /root/lib/modules/$(uname -r)
mount --bind /lib/modules/$(uname -r) /root/lib/modules/$(uname -r)
mkdir -p /root/run/kernel-vm
mount --bind /run /root/run/kernel-vm
n=0
while read -r path; do
    mount -t 9p -o "$options,cache=mmap" "share$n" "/root$path" || echo "kernel-vm: no share $path"
    n=$((n + 1))
done </run/shares
chroot /root /bin/bash /run/kernel-vm/command >$out/stdout 2>$out/stderr </dev/null
echo $? >$out/rc
sync
umount /root/run/kernel-vm
umount /run
poweroff -f
INIT
}

key=$({
    echo "$version"
    printf '%s\n' "${boot_modules[@]}" "${spare_modules[@]}"
    write_init
    md5sum /bin/busybox
} | md5sum | cut -c1-10)
initrd=$cache/boot-$version-$key.cpio.gz
if [ ! -f "$initrd" ]; then
    stage=$(mktemp -d "$cache/stage.XXXXXX")
    mkdir -p "$stage/bin" "$stage/modules" "$stage/lib/modules/$version"
    cp /bin/busybox "$stage/bin/busybox"
    write_init >"$stage/init"
    chmod 755 "$stage/init"
    : >"$stage/modules/order"
    # Each module after what it needs, once. Spare modules are shipped, not loaded.
    add_module() { # name, load|ship
        local line path relative
        modprobe -d "$root" -S "$version" --show-depends "$1" >"$stage/depends" 2>/dev/null ||
            fail "the kernel has no module $1"
        while read -r line; do
            [[ $line == insmod\ * ]] || continue
            path=${line#insmod }
            path=${path%% *}
            relative=${path#"$root/lib/modules/$version/"}
            [ -e "$stage/lib/modules/$version/$relative" ] && continue
            mkdir -p "$(dirname "$stage/lib/modules/$version/$relative")"
            cp "$path" "$stage/lib/modules/$version/$relative"
            if [ "$2" = load ]; then
                ln -s "../lib/modules/$version/$relative" "$stage/modules/$(basename "$relative")"
                basename "$relative" >>"$stage/modules/order"
            fi
        done <"$stage/depends"
        rm -f "$stage/depends"
    }
    for module in "${boot_modules[@]}"; do add_module "$module" load; done
    for module in "${spare_modules[@]}"; do add_module "$module" ship; done
    cp "$root/lib/modules/$version"/modules.{order,builtin,builtin.modinfo} \
        "$stage/lib/modules/$version/"
    depmod -b "$stage" "$version"
    (cd "$stage" && find . | LC_ALL=C sort | cpio -o -H newc --quiet) | gzip -6 >"$initrd.part"
    mv "$initrd.part" "$initrd"
    rm -rf "$stage"
fi
flock -u 8

if [ $setup_only = 1 ]; then
    echo "kernel-vm: ready: $kernel_package, $(basename "$initrd")"
    exit 0
fi

# --- The run --------------------------------------------------------------------------------

mkdir -p "$cache/runs"
run=$(mktemp -d "$cache/runs/XXXXXX")
qemu=""
finish() {
    [ -z "$qemu" ] || kill "$qemu" 2>/dev/null || true
    rm -rf "$run"
}
trap finish EXIT
trap 'exit 130' INT TERM

{
    echo 'export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin'
    echo 'export HOME=/root LANG=C.UTF-8 TMPDIR=/tmp QUELM_IN_KERNEL_VM=1'
    for e in "${envs[@]+"${envs[@]}"}"; do printf 'export %q\n' "$e"; done
    printf 'cd %q || exit 125\n' "$PWD"
    printf 'exec'
    printf ' %q' "$@"
    printf '\n'
} >"$run/command"
share_args=()
: >"$run/shares"
n=0
for dir in "${shares[@]+"${shares[@]}"}"; do
    echo "$dir" >>"$run/shares"
    share_args+=(-fsdev "local,id=share$n,path=$dir,security_model=none,multidevs=remap"
        -device "virtio-9p-pci,fsdev=share$n,mount_tag=share$n")
    n=$((n + 1))
done

accel=tcg
[ -w /dev/kvm ] && accel=kvm:tcg
# Without KVM every instruction of the guest is emulated, so each moment the host gives the
# machine's processor to another program stretches the guest's own latencies several times
# over. Where allowed, the machine runs ahead of ordinary programs (it is one thread).
priority=""
nice -n -10 true 2>/dev/null && priority="nice -n -10"
: >"$run/console"
$priority qemu-system-x86_64 -nodefaults -no-user-config -machine pc,accel=$accel -cpu max -smp 1 \
    -m "$memory" -display none -monitor none -no-reboot \
    -chardev "file,id=console,path=$run/console" -serial chardev:console \
    -kernel "$kernel" -initrd "$initrd" \
    -append "console=ttyS0 quiet loglevel=3 panic=-1 no_timer_check 8250.nr_uarts=1" \
    -fsdev "local,id=host,path=/,security_model=none,readonly=on,multidevs=remap" \
    -device virtio-9p-pci,fsdev=host,mount_tag=host \
    -fsdev "local,id=run,path=$run,security_model=none,multidevs=remap" \
    -device virtio-9p-pci,fsdev=run,mount_tag=run \
    "${share_args[@]+"${share_args[@]}"}" </dev/null >"$run/qemu.log" 2>&1 &
qemu=$!
if [ $verbose = 1 ]; then
    tail -f --pid=$qemu "$run/console" >&2 &
fi
timed_out=0
SECONDS=0
while kill -0 $qemu 2>/dev/null; do
    if [ $SECONDS -ge "$limit" ]; then
        timed_out=1
        kill $qemu 2>/dev/null || true
        break
    fi
    sleep 0.2
done
wait $qemu 2>/dev/null || true
qemu=""

[ -f "$run/stdout" ] && cat "$run/stdout"
[ -f "$run/stderr" ] && cat "$run/stderr" >&2
if [ $timed_out = 1 ]; then
    echo "kernel-vm: stopped after ${limit} s; the console ended with:" >&2
    tail -n 20 "$run/console" >&2
    exit 124
fi
if [ ! -s "$run/rc" ]; then
    echo "kernel-vm: the machine ended without a result; the console ended with:" >&2
    tail -n 30 "$run/console" "$run/qemu.log" >&2
    exit 125
fi
exit "$(cat "$run/rc")"
