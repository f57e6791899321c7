"""What the window tests under a private X server share: the failures found so far, a home
of their own for the editor, and reading the X server's view of a window with xdotool."""

import os
import subprocess
import tempfile

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def report(what):
    """Prints the failures and what was checked; the exit status for the test."""
    for failure in failures:
        print("FAIL:", failure)
    print(f"{what}:", "failed" if failures else "as expected")
    return 1 if failures else 0


def private_home(prefix):
    """A new home folder (for settings, data and the runtime folder) and an environment that
    uses it, with no platform, desktop or session bus of the caller's."""
    home = tempfile.mkdtemp(prefix=prefix)
    os.chmod(home, 0o700)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home, XDG_RUNTIME_DIR=home,
               XDG_DATA_HOME=home, XDG_CACHE_HOME=home)
    for name in ("QT_QPA_PLATFORM", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                 "DBUS_SESSION_BUS_ADDRESS"):
        env.pop(name, None)
    return home, env


def run(env, *args):
    return subprocess.run(list(args), env=env, capture_output=True, text=True).stdout


def geometry(env, wid):
    """The window's client area on the screen: x, y, width, height."""
    out = run(env, "xdotool", "getwindowgeometry", "--shell", wid)
    values = dict(line.split("=", 1) for line in out.split())
    return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
