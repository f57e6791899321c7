#!/usr/bin/python3
"""Start-up time and peak memory of the editor beside the Qt programs its users already run.

Under a private Xvfb server, each program is launched several times, taking turns, as a
user starts it. For each launch the script measures the time from launch until the
program's first window is mapped (polling the server every millisecond for a viewable
top-level window carrying the program's _NET_WM_PID), and its peak resident memory (VmHWM) once the window is up and the program has settled.
Each program is then stopped by its process id, and the server as well.

Usage: bench/peer-startup.py EDITOR [--bare QUELM-BENCH] [--scale 2] [--runs N] [--settle SECONDS]
       e.g. bench/peer-startup.py build/app/quelm-editor --bare build/bench/quelm-bench

With --bare, an empty QMainWindow of the editor's size (quelm-bench --show-bare) takes its
turn too, so the editor's cost over what any Qt window pays is shown as well. With --scale 2,
every program runs at QT_SCALE_FACTOR=2, as on a high-density screen.

The peers run with a private HOME and XDG directories, no D-Bus session bus, no JACK
server start-up and no PipeWire runtime directory, so they start from their defaults and
do not start or talk to any audio server.
"""

import argparse
import ctypes
import ctypes.util
import os
import shlex
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import private_x_server  # noqa: E402

PEERS = ["/usr/bin/qpwgraph", "/usr/bin/qjackctl"]


def private_environment(display, root, scale):
    env = {key: value for key, value in os.environ.items()
           if not key.startswith(("XDG_", "QT_", "JACK_", "PIPEWIRE_", "DBUS_", "WAYLAND_"))}
    for name in ("home", "config", "data", "cache", "state", "runtime", "tmp"):
        os.makedirs(os.path.join(root, name), mode=0o700, exist_ok=True)
    env.update({
        "DISPLAY": display,
        "HOME": os.path.join(root, "home"),
        "XDG_CONFIG_HOME": os.path.join(root, "config"),
        "XDG_DATA_HOME": os.path.join(root, "data"),
        "XDG_CACHE_HOME": os.path.join(root, "cache"),
        "XDG_STATE_HOME": os.path.join(root, "state"),
        "XDG_RUNTIME_DIR": os.path.join(root, "runtime"),
        "TMPDIR": os.path.join(root, "tmp"),
        "QT_QPA_PLATFORM": "xcb",
        # No session bus: an unset address would make the D-Bus library launch its own daemon.
        "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(root, "no-bus"),
        # A JACK client must not start a server for lack of one.
        "JACK_NO_START_SERVER": "1",
        "PIPEWIRE_RUNTIME_DIR": os.path.join(root, "runtime"),
    })
    if scale != 1:
        env["QT_SCALE_FACTOR"] = str(scale)
    return env


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("depth", ctypes.c_int), ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong),
                ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
                ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("screen", ctypes.c_void_p)]


POLL_PAUSE = 0.001
IS_VIEWABLE = 2
XA_CARDINAL = 6


class WindowWatcher:
    """Finds a process's mapped top-level windows over one open X connection.

    A poll is a few round trips to the server, well under a millisecond, where starting a
    helper program for each poll would cost more than the start-ups being measured.
    Without a window manager, a program's top-level windows are children of the root.
    """

    def __init__(self, display):
        x = ctypes.CDLL(ctypes.util.find_library("X11"))
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                           ctypes.POINTER(XWindowAttributes)]
        x.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
            ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong))]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        # A window may vanish between listing and asking about it; the default handler
        # would end this script on the resulting BadWindow error.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self._handler = handler_type(lambda display, event: 0)
        x.XSetErrorHandler.argtypes = [handler_type]
        x.XSetErrorHandler(self._handler)
        self.x = x
        self.display = x.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {display}")
        self.root = x.XDefaultRootWindow(self.display)
        self.pid_atom = x.XInternAtom(self.display, b"_NET_WM_PID", 0)

    def close(self):
        self.x.XCloseDisplay(self.display)

    def _pid_of(self, window):
        actual_type, actual_format = ctypes.c_ulong(), ctypes.c_int()
        items, after = ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_ulong)()
        if self.x.XGetWindowProperty(self.display, window, self.pid_atom, 0, 1, 0, XA_CARDINAL,
                                     ctypes.byref(actual_type), ctypes.byref(actual_format),
                                     ctypes.byref(items), ctypes.byref(after),
                                     ctypes.byref(data)) != 0:
            return None
        try:
            return data[0] if items.value == 1 and actual_format.value == 32 else None
        finally:
            if data:
                self.x.XFree(data)

    def mapped(self, pid):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.display, self.root, ctypes.byref(root),
                                 ctypes.byref(parent), ctypes.byref(children),
                                 ctypes.byref(count)):
            return False
        try:
            windows = [children[i] for i in range(count.value)]
        finally:
            if children:
                self.x.XFree(children)
        for window in windows:
            attributes = XWindowAttributes()
            if (self.x.XGetWindowAttributes(self.display, window, ctypes.byref(attributes))
                    and attributes.map_state == IS_VIEWABLE and self._pid_of(window) == pid):
                return True
        return False


def peak_resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return -1


def stop(process):
    """Stops a launched program and anything it started in its session, by process group."""
    if process.poll() is None:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(3)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
    try:  # whatever it left behind in its group
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def launch_once(program, env, watcher, settle, log):
    """Launches a program (its command line, a list) and measures it; stops it afterwards."""
    clock = time.monotonic()
    process = subprocess.Popen(program, env=env, stdin=subprocess.DEVNULL, stdout=log,
                               stderr=log, start_new_session=True)
    try:
        deadline = clock + 20
        while not watcher.mapped(process.pid):
            if process.poll() is not None:
                raise RuntimeError(f"{shlex.join(program)} exited with {process.returncode} before a window")
            if time.monotonic() > deadline:
                raise RuntimeError(f"{shlex.join(program)} mapped no window within 20 s")
            time.sleep(POLL_PAUSE)  # leave the CPU to the program being measured
        milliseconds = (time.monotonic() - clock) * 1000
        time.sleep(settle)
        if process.poll() is not None:
            raise RuntimeError(f"{shlex.join(program)} exited with {process.returncode} while settling")
        return milliseconds, peak_resident_kib(process.pid)
    finally:
        stop(process)


def polling_cost(watcher, rounds=50):
    """Median duration of one window poll: the resolution of the start-up figures."""
    costs = []
    for _ in range(rounds):
        clock = time.monotonic()
        watcher.mapped(os.getpid())
        costs.append((time.monotonic() - clock) * 1000)
    return statistics.median(costs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("editor", help="path of the editor's executable")
    parser.add_argument("--runs", type=int, default=7, help="launches of each program (>= 5)")
    parser.add_argument("--settle", type=float, default=0.5,
                        help="seconds between the first window and reading the peak memory")
    parser.add_argument("--scale", type=int, default=1, choices=(1, 2),
                        help="device pixel ratio of every program (QT_SCALE_FACTOR)")
    parser.add_argument("--bare", metavar="QUELM-BENCH",
                        help="also launch an empty QMainWindow: path of quelm-bench")
    args = parser.parse_args()
    if args.runs < 5:
        parser.error("--runs must be at least 5")
    # Each program by the name it is reported under, and its command line.
    commands = {"quelm-editor": [os.path.abspath(args.editor)]}
    commands.update({os.path.basename(peer): [peer] for peer in PEERS})
    if args.bare:
        commands["bare window"] = [os.path.abspath(args.bare), "--show-bare"]
    for command in commands.values():
        if not os.access(command[0], os.X_OK):
            sys.exit(f"not an executable: {command[0]}")
    programs = list(commands)

    root = tempfile.mkdtemp(prefix="peer-startup-")
    server, display = private_x_server.start(1280 * args.scale, 1024 * args.scale)
    results = {program: [] for program in programs}
    watcher = None
    failures = []
    try:
        env = private_environment(display, root, args.scale)
        watcher = WindowWatcher(display)
        cost = polling_cost(watcher)
        with open(os.path.join(root, "programs.log"), "wb") as log:
            for program in programs:  # a first, unmeasured launch fills the file cache
                launch_once(commands[program], env, watcher, 0.1, log)
            for run in range(args.runs):
                # Take turns, and rotate who goes first, so drift touches every program alike.
                order = programs[run % len(programs):] + programs[:run % len(programs)]
                for program in order:
                    for attempt in range(3):
                        try:
                            results[program].append(
                                launch_once(commands[program], env, watcher, args.settle, log))
                            break
                        except RuntimeError as error:  # counted and shown, then tried again
                            failures.append(str(error))
                    else:
                        sys.exit(f"{program} failed three launches in a row")
    finally:
        if watcher:
            watcher.close()
        private_x_server.stop(server)
        shutil.rmtree(root, ignore_errors=True)

    print(f"display {display} at scale {args.scale}, {args.runs} launches each; one window poll takes {cost:.2f} ms, "
          f"so start-up times are late by at most {cost + POLL_PAUSE * 1000:.1f} ms")
    for failure in failures:
        print("failed launch, tried again:", failure)
    print(f"{'program':<14} {'start-up ms':>12} {'range':>15} {'peak MB':>9} {'range':>15}")
    medians = {}
    for program in programs:
        times = [ms for ms, _ in results[program]]
        memory = [kib / 1024 for _, kib in results[program]]
        medians[program] = (statistics.median(times), statistics.median(memory))
        print(f"{program:<14} {medians[program][0]:>12.1f} "
              f"{min(times):>7.1f}-{max(times):<7.1f} {medians[program][1]:>9.1f} "
              f"{min(memory):>7.1f}-{max(memory):<7.1f}")
    editor = medians["quelm-editor"]
    for other in programs[1:]:
        print(f"editor / {other:<11} start-up {editor[0] / medians[other][0]:.2f}"
              f"  peak memory {editor[1] / medians[other][1]:.2f}")


if __name__ == "__main__":
    main()
