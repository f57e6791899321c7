#!/usr/bin/python3
"""Where the editor's boxes land under a real window manager: the editor runs under its own
X server (1920x1200, so that the middle of the screen lies outside the main window) with
Debian's openbox managing the windows, and each box that start-up or a command shows must be
a transient of the main window (parented to it) and lie over the main window's client area,
not over its title bar and not elsewhere on the screen.

Cases: a file whose checksum does not match (a question), a file that cannot be opened (an
error), a file that holds more after its dump (a note), each given on the command line so
the box comes up while the main window is still being mapped; and F9 without MIDI (the
notice).

Usage: box_placement.py PATH-TO-quelm-editor
Every process started here is stopped by its process id.
"""

import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import private_x_server  # noqa: E402
from x_windows import check, geometry, private_home, report, run  # noqa: E402

WIDTH, HEIGHT = 1920, 1200
MAIN_TITLE = "Quelm Patch Bay Editor"


def prop(env, wid, name):
    return run(env, "xprop", "-id", wid, name)


def shown_windows(env, pid):
    """The editor's viewable windows: {id: (title, is_dialog, transient_for or None)}."""
    windows = {}
    for wid in run(env, "xdotool", "search", "--onlyvisible", "--pid", str(pid)).split():
        title = re.search(r'= "(.*)"$', prop(env, wid, "_NET_WM_NAME"), re.M)
        if not title:
            continue
        dialog = "_NET_WM_WINDOW_TYPE_DIALOG" in prop(env, wid, "_NET_WM_WINDOW_TYPE")
        owner = re.search(r"window id # (0x[0-9a-f]+)", prop(env, wid, "WM_TRANSIENT_FOR"))
        windows[wid] = (title.group(1), dialog, int(owner.group(1), 16) if owner else None)
    return windows


def wait_for(env, pid, predicate, seconds=15):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        shown = shown_windows(env, pid)
        for wid, info in shown.items():
            if predicate(info):
                return wid, shown
        time.sleep(0.1)
    return None, shown_windows(env, pid)


def wm_running(env):
    return "window id" in run(env, "xprop", "-root", "_NET_SUPPORTING_WM_CHECK")


def check_over_main(env, case, box, main):
    bx, by, bw, bh = geometry(env, box)
    mx, my, mw, mh = geometry(env, main)
    centre = (bx + bw // 2, by + bh // 2)
    check(mx <= centre[0] <= mx + mw and my <= centre[1] <= my + mh,
          f"{case}: the box at {(bx, by, bw, bh)} is not over the main window at "
          f"{(mx, my, mw, mh)}")
    # The main window's client area starts below its title bar: a box wholly over the client
    # area leaves the title bar free.
    check(by >= my, f"{case}: the box at {(bx, by, bw, bh)} covers the title bar of the main "
                    f"window at {(mx, my, mw, mh)}")
    check(0 <= bx and bx + bw <= WIDTH and 0 <= by and by + bh <= HEIGHT,
          f"{case}: the box at {(bx, by, bw, bh)} is not wholly on the screen")


def main():
    editor = os.path.abspath(sys.argv[1])
    home, env = private_home("quelm-boxes-")

    header = bytes([0xF0, 0x00, 0x00, 0x07, 0x0E, 0x01])
    records = bytes(50 * 83)  # 50 empty patches: their checksum is 7F
    files = os.path.join(home, "files")
    os.mkdir(files)
    with open(os.path.join(files, "badsum.syx"), "wb") as f:
        f.write(header + records + bytes([0x00, 0xF7]))
    with open(os.path.join(files, "longer.syx"), "wb") as f:
        f.write(header + records + bytes([0x7F, 0xF7]) + bytes([0xF0, 0x7E, 0x7F, 0xF7]))

    # Case, files, key, the box's title, where the main window goes: to the top left, or
    # where the window manager chooses (openbox centres it, a while after it was asked to
    # show; a box placed before then lands where the window was not yet).
    cases = [
        ("checksum question", ["badsum.syx"], None, lambda t: t == "Checksum mismatch", True),
        ("checksum question, window placed by openbox", ["badsum.syx"], None,
         lambda t: t == "Checksum mismatch", False),
        ("error at start-up", ["missing.syx"], None, lambda t: t == MAIN_TITLE, True),
        ("note about what was left out", ["longer.syx"], None, lambda t: t == "Open", True),
        ("MIDI notice", [], "F9", lambda t: t == "   : (", True),
    ]
    server = wm = None
    try:
        server, display = private_x_server.start(WIDTH, HEIGHT)
        env["DISPLAY"] = display
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not wm_running(env) and time.monotonic() < deadline:
            time.sleep(0.05)
        if not check(wm_running(env), "openbox did not start managing the screen"):
            return 1
        for case, args, key, is_box, top_left in cases:
            # The main window away from the middle of the screen, where a box centred on the
            # screen instead of on the window would land elsewhere.
            place = ["-qwindowgeometry", "+40+30"] if top_left else []
            app = subprocess.Popen([editor] + place + [os.path.join(files, a) for a in args],
                                   env=dict(env, QT_QPA_PLATFORM="xcb"),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                main_window, shown = wait_for(
                    env, app.pid, lambda w: w[0].startswith(MAIN_TITLE) and not w[1])
                if not check(main_window, f"{case}: no main window: {shown}"):
                    continue
                mx, my, mw, mh = geometry(env, main_window)
                check(not top_left or
                      not (mx <= WIDTH // 2 <= mx + mw and my <= HEIGHT // 2 <= my + mh),
                      f"{case}: the main window at {(mx, my, mw, mh)} covers the middle of "
                      f"the screen, so a box centred on the screen would pass")
                if key:
                    run(env, "xdotool", "windowactivate", "--sync", main_window)
                    run(env, "xdotool", "key", "--window", main_window, key)
                box, shown = wait_for(env, app.pid, lambda w: w[1] and is_box(w[0]))
                if not check(box, f"{case}: no box: {shown}"):
                    continue
                time.sleep(0.3)  # let the window manager settle the box
                owner = shown_windows(env, app.pid)[box][2]
                check(owner == int(main_window),
                      f"{case}: the box is a transient of {owner}, not of the main window "
                      f"{int(main_window)}")
                check_over_main(env, case, box, main_window)
            finally:
                private_x_server.stop(app)
    finally:
        if wm:
            private_x_server.stop(wm)
        if server:
            private_x_server.stop(server)
        shutil.rmtree(home, ignore_errors=True)
    return report("box placement")


if __name__ == "__main__":
    sys.exit(main())
