#!/usr/bin/python3
"""The window titles and the notice's place (over the main window) as the X server has them: the editor runs under
its own X server with a 1280x800 screen, its windows are opened with keys from xdotool, and
each shown window's _NET_WM_NAME and WM_NAME are read with xprop.

Usage: window_titles.py PATH-TO-quelm-editor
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

WIDTH, HEIGHT = 1280, 800


def shown_windows(env, pid):
    """The editor's viewable windows, each as {id: (net name, icccm name)}."""
    windows = {}
    for wid in run(env, "xdotool", "search", "--onlyvisible", "--pid", str(pid)).split():
        props = run(env, "xprop", "-id", wid, "_NET_WM_NAME", "WM_NAME")
        names = dict(re.findall(r'^(_NET_WM_NAME|WM_NAME)\([A-Z0-9_]+\) = "(.*)"$', props, re.M))
        if names:
            windows[wid] = (names.get("_NET_WM_NAME"), names.get("WM_NAME"))
    return windows


def wait_for_title(env, pid, title, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for wid, names in shown_windows(env, pid).items():
            if names[0] == title:
                return wid
        time.sleep(0.1)
    return None


def main():
    editor = os.path.abspath(sys.argv[1])
    home, env = private_home("quelm-titles-")
    server = app = None
    try:
        server, display = private_x_server.start(WIDTH, HEIGHT)
        env["DISPLAY"] = display
        app = subprocess.Popen([editor], env=dict(env, QT_QPA_PLATFORM="xcb"),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        main_window = wait_for_title(env, app.pid, "Quelm Patch Bay Editor", 30)
        if not check(main_window, f"no main window titled 'Quelm Patch Bay Editor': "
                                  f"{shown_windows(env, app.pid)}"):
            return
        # Each window opened in turn from the main window: keys, caption, the key that
        # closes it (the Patch List stays open). There is no window manager, so the focus is
        # given with xdotool.
        windows = [
            (["F9"], "   : (", "Escape"),
            (["alt+h", "a"], "About the Quelm Patch Bay Editor", "Escape"),
            (["F5"], "Patch List", None),
            (["ctrl+o"], "Select a Sysex (Patch set) File", "Escape"),
        ]
        for keys, caption, close in windows:
            run(env, "xdotool", "windowfocus", "--sync", main_window)
            for key in keys:
                run(env, "xdotool", "key", key)
                time.sleep(0.2)
            wid = wait_for_title(env, app.pid, caption)
            shown = shown_windows(env, app.pid)
            if not check(wid, f"no window titled exactly {caption!r}: {shown}"):
                continue
            check(shown[wid][1] == caption,
                  f"WM_NAME of {caption!r} reads {shown[wid][1]!r}")
            if caption == "   : (":
                x, y, w, h = geometry(env, wid)
                check(0 <= x and x + w <= WIDTH and 0 <= y and y + h <= HEIGHT,
                      f"the notice at {(x, y, w, h)} is not wholly on the {WIDTH}x{HEIGHT} screen")
                mx, my, mw, mh = geometry(env, main_window)
                check(abs((x + w // 2) - (mx + mw // 2)) <= 2 and
                      abs((y + h // 2) - (my + mh // 2)) <= 2,
                      f"the notice at {(x, y, w, h)} is not centred over the main window at "
                      f"{(mx, my, mw, mh)}")
            if close:
                run(env, "xdotool", "windowfocus", "--sync", wid)
                run(env, "xdotool", "key", close)
                time.sleep(0.3)
        for wid, names in shown_windows(env, app.pid).items():
            check("Quelm Patch Bay Editor —" not in names[0] and
                  not names[0].endswith("— Quelm Patch Bay Editor"),
                  f"a title carries the editor's name appended: {names[0]!r}")
    finally:
        if app:
            private_x_server.stop(app)
        if server:
            private_x_server.stop(server)
        shutil.rmtree(home, ignore_errors=True)
    return report("window titles")


if __name__ == "__main__":
    sys.exit(main())
