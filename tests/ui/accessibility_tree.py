#!/usr/bin/python3
"""The main window as a screen reader sees it: the editor runs under its own X server and
session bus, and the AT-SPI tree it publishes is walked and checked. Keys and clicks come
from xdotool, as from a user.

Usage: accessibility_tree.py PATH-TO-quelm-editor
Every process started here is stopped by its process id, also the accessibility bus
launcher and registry, which leave the process tree of the bus that started them.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import private_x_server  # noqa: E402

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def start_session_bus(env):
    out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                          "--print-pid=1"], env=env, capture_output=True, text=True, check=True)
    address, pid = out.stdout.split("\n")[:2]
    return address.strip(), int(pid)


def processes_with_marker(marker):
    """Process ids whose environment carries this run's marker (the bus and what it started)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                if marker.encode() in f.read().split(b"\0"):
                    found.append(int(entry))
        except OSError:
            pass
    return found


def stop(pids):
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    deadline = time.monotonic() + 5
    for pid in pids:
        while time.monotonic() < deadline:
            try:
                os.kill(pid, 0)
                if open(f"/proc/{pid}/stat").read().split()[2] == "Z":
                    break  # ended; its parent has not reaped it yet
            except (ProcessLookupError, FileNotFoundError):
                break
            time.sleep(0.05)
        else:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


def walk(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child)


def pump(seconds):
    """Runs the main loop, through which AT-SPI's announcements and updates arrive."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while GLib.MainContext.default().iteration(False):
            pass
        time.sleep(0.01)


def find_application(Atspi, process, errors):
    """Waits until the editor's process is on the accessibility bus; returns its application."""
    deadline = time.monotonic() + 30  # it appears some time after launch
    while time.monotonic() < deadline:
        if process.poll() is not None:
            errors.seek(0)
            raise RuntimeError(f"the editor ended with status {process.returncode} before it "
                               "appeared on the accessibility bus:\n" +
                               errors.read().decode(errors="replace"))
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == process.pid and \
                    app.get_child_count() > 0:
                return app
        pump(0.1)
    desktop = Atspi.get_desktop(0)
    seen = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
    raise RuntimeError("the editor did not appear on the accessibility bus; there are: " +
                       repr([(a.get_name(), a.get_process_id(), a.get_child_count())
                             for a in seen if a is not None]))


def check_tree(Atspi, app, env):
    nodes = list(walk(app))
    by_role = {}
    for node in nodes:
        by_role.setdefault(node.get_role(), []).append(node)

    # Every box says what it is for.
    boxes = {node.get_name() for node in by_role.get(Atspi.Role.TEXT, [])}
    expected = {"Patch name"}
    for n in range(1, 9):
        for side, last in (("input", 6), ("output", 8)):
            if n <= last:
                expected |= {f"Synth name, {side} {n}", f"MIDI channel, {side} {n}"}
    check(len(expected) == 29, "the expected names are 28 synth and channel boxes and one name box")
    check(expected <= boxes, f"boxes without their name: {sorted(expected - boxes)}")
    check("" not in boxes, "a box has no accessible name")

    # Port buttons are named by their tooltip; no button is nameless.
    buttons = [node.get_name() for node in by_role.get(Atspi.Role.PUSH_BUTTON, [])]
    check("" not in buttons, "a button has no accessible name")
    for port in ("Input 3", "Merge input", "Output 8", "Output A (processor A)"):
        check(port in buttons, f"no button named {port!r}")

    # Each patch-chain grid is an 8 x 2 table of named cells.
    tables = {node.get_name(): node for node in by_role.get(Atspi.Role.TABLE, [])}
    for n in range(1, 9):
        table = tables.get(f"Patch chain, output {n}")
        if not check(table is not None, f"no table named 'Patch chain, output {n}'"):
            continue
        check((Atspi.Table.get_n_rows(table), Atspi.Table.get_n_columns(table)) == (8, 2),
              f"table {n} is not 8 rows by 2 columns")
        check([Atspi.Table.get_column_description(table, c) for c in (0, 1)] ==
              ["Patch", "Channel"], f"table {n}: columns not described")
        cells = [table.get_child_at_index(i) for i in range(table.get_child_count())]
        check(len(cells) == 16 and all(c.get_role() == Atspi.Role.TABLE_CELL for c in cells),
              f"table {n} does not hold 16 cells")
    return tables


def focused(Atspi, app):
    """What has the focus, as the parent's name and the node's name or description."""
    for node in walk(app):
        if node.get_state_set().contains(Atspi.StateType.FOCUSED):
            if node.get_role() == Atspi.Role.TABLE_CELL:
                return node.get_description()  # the cell's place, its grid's name first
            return node.get_name()
    return None


def type_into_grid(Atspi, app, table, env):
    """Clicks the second row's first cell, types a patch and a channel, leaves with Ctrl+Tab."""
    window = subprocess.run(["xdotool", "search", "--name", "^Quelm Patch Bay Editor$"],
                            env=env, capture_output=True, text=True).stdout.split()
    if not check(window, "no editor window on the X server"):
        return
    subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], env=env, check=True)
    renamed = []  # cells whose text changed, as announced
    listener = Atspi.EventListener.new(
        lambda event: renamed.append((event.source.get_parent().get_name(),
                                      event.source.get_name())))
    listener.register("object:property-change:accessible-name")
    cell = Atspi.Table.get_accessible_at(table, 1, 0)
    box = Atspi.Component.get_extents(cell, Atspi.CoordType.SCREEN)
    x, y = box.x + box.width // 2, box.y + box.height // 2
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], env=env, check=True)
    time.sleep(0.3)
    now = focused(Atspi, app)
    check(now == "Patch chain, output 2, Patch, row 2", f"the clicked cell is not focused: {now!r}")
    for keys in (["type", "57"], ["key", "Tab"], ["type", "3"], ["key", "ctrl+Tab"]):
        subprocess.run(["xdotool"] + keys, env=env, check=True)
    pump(1)
    listener.deregister("object:property-change:accessible-name")
    for text in ("57", "3"):
        check(("Patch chain, output 2", text) in renamed, f"typing {text} was not announced: {renamed}")
    texts = [[Atspi.Table.get_accessible_at(table, r, c).get_name() for c in (0, 1)]
             for r in range(8)]
    check(texts[1] == ["57", "3"], f"the typed cells read {texts[1]}")
    check(all(row == ["", ""] for i, row in enumerate(texts) if i != 1),
          f"other cells changed: {texts}")
    # Ctrl+Tab left the grid for the next control in the tab order.
    now = focused(Atspi, app)
    check(now == "Patch chain, output 3, Patch, row 1", f"after Ctrl+Tab the focus is on {now!r}")


def focus_events(Atspi):
    """Starts recording what is told to have the focus: (role, name, description) each."""
    arrived = []
    listener = Atspi.EventListener.new(lambda event: event.detail1 and arrived.append(
        (event.source.get_role(), event.source.get_name(), event.source.get_description())))
    listener.register("object:state-changed:focused")
    return arrived, listener


def grid_cells_are_told(Atspi, env):
    """Back into the grid typed into, and from cell to cell with the editor open or closed:
    each step tells one focus, the cell's, with its place and its text. The grid is entered
    at its entry, not at the cell last left."""
    arrived, listener = focus_events(Atspi)
    cell = Atspi.Role.TABLE_CELL
    place = "Patch chain, output 2, "
    steps = [
        ("shift+Tab", (cell, "57", place + "Patch, row 2")),  # left at the channel
        ("Tab", (cell, "3", place + "Channel, row 2")),  # the editor is open
        ("Tab", (cell, "", place + "Patch, row 3")),
        ("Escape", None),  # the editor closes; the cell keeps the focus
        ("Tab", (cell, "", place + "Channel, row 3")),
        ("shift+Tab", (cell, "", place + "Patch, row 3")),
        # A patch key steps the patch and moves the cell: both are told with the cell.
        ("Up", (cell, "", "Patch 2. " + place + "Patch, row 2")),
        ("Down", (cell, "", "Patch 1. " + place + "Patch, row 3")),
        ("Tab", (cell, "", place + "Channel, row 3")),
    ]
    try:
        for key, told in steps:
            arrived.clear()
            subprocess.run(["xdotool", "key", key], env=env, check=True)
            pump(0.4)
            check(arrived == ([told] if told else []),
                  f"{key} in the grid told {arrived}, not {told}")
        arrived.clear()
        subprocess.run(["xdotool", "key", "ctrl+Tab"], env=env, check=True)
        pump(0.4)
        check(arrived == [(cell, "", "Patch chain, output 3, Patch, row 1")],
              f"Ctrl+Tab on to the next grid told {arrived}")
    finally:
        listener.deregister("object:state-changed:focused")


def key_until_focused(Atspi, env, key, name, presses=250):
    """Presses key until the focus is on a control called name, as focus events tell it."""
    arrived = []
    listener = Atspi.EventListener.new(
        lambda event: event.detail1 and arrived.append(event.source.get_name()))
    listener.register("object:state-changed:focused")
    try:
        for _ in range(presses):
            subprocess.run(["xdotool", "key", key], env=env, check=True)
            pump(0.05)
            if arrived and arrived[-1] == name:
                return True
    finally:
        listener.deregister("object:state-changed:focused")
    return False


def tab_order(Atspi, env):
    """From the patch name, Tab goes through the rows as they are read: the input boxes,
    then the input ports, then the output ports, not back and forth between the rows; the
    "Patch Change" group is entered at its checked item."""
    if not check(key_until_focused(Atspi, env, "Tab", "Patch name"), "Tab never reached Patch name"):
        return
    arrived, listener = focus_events(Atspi)
    try:
        for _ in range(34):
            subprocess.run(["xdotool", "key", "Tab"], env=env, check=True)
            pump(0.05)
    finally:
        listener.deregister("object:state-changed:focused")
    names = [name for _, name, _ in arrived]
    expected = ([f"Synth name, input {n}" for n in range(1, 7)] +
                [f"MIDI channel, input {n}" for n in range(1, 7)] +
                [f"Input {n}" for n in range(1, 7)] +
                ["Input A (processor A)", "Input B (processor B)", "Merge input"] +
                [f"Output {n}" for n in range(1, 9)] +
                ["Output A (processor A)", "Output B (processor B)"] +
                ["Edit Proc A", "Edit Proc B", "None"])  # the checked item of "Patch Change"
    check(names == expected, f"Tab from the patch name went {names}")


def route_and_step(Atspi, app, env):
    """By keys alone: Space on Input 3, then on Output 1, which says its new source at once;
    then Up steps to patch 2, told at Output 1, which keeps the focus."""
    by_name = {node.get_name(): node for node in walk(app)
               if node.get_role() in (Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON,
                                      Atspi.Role.SCROLL_BAR)}
    if not check(key_until_focused(Atspi, env, "Tab", "Input 3"), "Tab never reached Input 3"):
        return
    told = []  # (control, description) as announced
    focus_moves = []
    described = Atspi.EventListener.new(
        lambda event: told.append((event.source.get_name(), event.source.get_description())))
    described.register("object:property-change:accessible-description")
    moved = Atspi.EventListener.new(
        lambda event: event.detail1 and focus_moves.append(event.source.get_name()))
    moved.register("object:state-changed:focused")
    try:
        subprocess.run(["xdotool", "key", "space"], env=env, check=True)
        pump(0.5)
        states = by_name["Input 3"].get_state_set()
        check(states.contains(Atspi.StateType.CHECKED),
              "Input 3, the first end of the routing, is not pressed")
        check(key_until_focused(Atspi, env, "Tab", "Output 1"), "Tab never reached Output 1")
        told.clear()
        subprocess.run(["xdotool", "key", "space"], env=env, check=True)
        pump(0.5)
        check(("Output 1", "Output 1, from input 3") in told,
              f"the connection was not told at Output 1: {told}")
        check(not by_name["Input 3"].get_state_set().contains(Atspi.StateType.CHECKED),
              "Input 3 stays pressed after the connection")
        check(by_name["Input 3"].get_description() == "Input 3, feeds output 1",
              f"Input 3 says {by_name['Input 3'].get_description()!r}")
        told.clear()
        focus_moves.clear()
        subprocess.run(["xdotool", "key", "Up"], env=env, check=True)
        pump(0.5)
        check(("Output 1", "Patch 2. Output 1, from input 1 (default)") in told,
              f"the step to patch 2 was not told at Output 1: {told}")
        check(not focus_moves, f"Up moved the focus to {focus_moves}")
        bar = by_name.get("Patch number")
        if check(bar is not None, "no scroll bar named 'Patch number'"):
            value = Atspi.Value.get_current_value(bar)
            check(value == 2, f"the patch scroll bar reads {value} on patch 2")
    finally:
        described.deregister("object:property-change:accessible-description")
        moved.deregister("object:state-changed:focused")


def save_is_told(Atspi, env, folder):
    """Ctrl+S through the real save dialog, typed into by keys: once the dialog is gone and
    the focus is back, the save is told at Output 1, which has it again."""
    path = os.path.join(folder, "told.syx")
    told = []
    listener = Atspi.EventListener.new(
        lambda event: told.append((event.source.get_name(), event.source.get_description())))
    listener.register("object:property-change:accessible-description")
    try:
        subprocess.run(["xdotool", "key", "ctrl+s"], env=env, check=True)
        pump(1.0)
        subprocess.run(["xdotool", "type", "--delay", "10", path], env=env, check=True)
        subprocess.run(["xdotool", "key", "Return"], env=env, check=True)
        pump(1.0)
        # With no window manager here, the focus comes back to the main window only when
        # given, as a window manager gives it once the dialog is gone.
        window = subprocess.run(["xdotool", "search", "--name", "Quelm Patch Bay Editor$"],
                                env=env, capture_output=True, text=True).stdout.split()
        if window:
            subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], env=env, check=True)
        pump(1.0)
    finally:
        listener.deregister("object:property-change:accessible-description")
    check(os.path.exists(path), "Ctrl+S and a typed name wrote no file")
    check(("Output 1", "Saved told.syx. Output 1, from input 1 (default)") in told,
          f"the save was not told at Output 1: {told}")


def processor_values(Atspi, app, env):
    """By keys alone: the processor editor opens with its heading as its description, and a
    split point moved by a key tells the note name the window shows."""
    if not check(key_until_focused(Atspi, env, "Tab", "Edit Proc A"), "Tab never reached Edit Proc A"):
        return
    subprocess.run(["xdotool", "key", "space"], env=env, check=True)
    # The window maps when the program gets to it, later on a busy machine.
    window = []
    deadline = time.monotonic() + 10
    while not window and time.monotonic() < deadline:
        pump(0.2)
        window = subprocess.run(["xdotool", "search", "--name", "^Processor Editor Form$"],
                                env=env, capture_output=True, text=True).stdout.split()
    if not check(window, "the processor editor did not open"):
        return
    subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], env=env, check=True)
    pump(0.3)
    dialogs = [node for node in walk(app) if node.get_role() == Atspi.Role.DIALOG]
    check([d.get_description() for d in dialogs] == ["Editing Processor A, Patch 2"],
          f"the editor's heading is not told: {[d.get_description() for d in dialogs]}")
    if not check(key_until_focused(Atspi, env, "Tab", "Split point 1", 80),
                 "Tab never reached Split point 1"):
        return
    told = []
    listener = Atspi.EventListener.new(
        lambda event: told.append((event.source.get_name(), event.source.get_description())))
    listener.register("object:property-change:accessible-description")
    try:
        for key, description in (("Right", "Split point 1: C#-2 (1)"),
                                  ("End", "Split point 1: G8 (127)")):
            told.clear()
            subprocess.run(["xdotool", "key", key], env=env, check=True)
            pump(0.4)
            check(("Split point 1", description) in told,
                  f"{key} on Split point 1 told {told}, not {description!r}")
    finally:
        listener.deregister("object:property-change:accessible-description")


def main():
    editor = os.path.abspath(sys.argv[1])
    runtime = tempfile.mkdtemp(prefix="quelm-atspi-")
    os.chmod(runtime, 0o700)
    marker = "QUELM_ATSPI_RUN=" + runtime
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime, QUELM_ATSPI_RUN=runtime)
    env.pop("QT_QPA_PLATFORM", None)
    started = []
    editor_errors = None
    try:
        server, display = private_x_server.start(1024, 768, env)
        started.append(server.pid)
        env["DISPLAY"] = display
        address, bus = start_session_bus(env)
        started.append(bus)
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        editor_errors = tempfile.TemporaryFile()  # shown at the end, sanitizer reports too
        # Its history and settings stay in this run's folder, never the user's.
        app_process = subprocess.Popen([editor], stderr=editor_errors, env=dict(
            env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
            XDG_DATA_HOME=runtime, XDG_CONFIG_HOME=runtime))
        started.append(app_process.pid)

        # This process talks to the same buses.
        os.environ.update({k: env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                               "XDG_RUNTIME_DIR")})
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, GLib
        globals()["GLib"] = GLib  # for pump()
        Atspi.init()
        app = find_application(Atspi, app_process, editor_errors)
        tables = check_tree(Atspi, app, env)
        if "Patch chain, output 2" in tables:
            type_into_grid(Atspi, app, tables["Patch chain, output 2"], env)
            grid_cells_are_told(Atspi, env)
            tab_order(Atspi, env)
            route_and_step(Atspi, app, env)
            save_is_told(Atspi, env, runtime)
            processor_values(Atspi, app, env)
    finally:
        # The editor first, then the accessibility services and the buses, then X.
        stop(started[2:])
        stop([pid for pid in processes_with_marker(marker) if pid not in started])
        stop(started[:2][::-1])
        if editor_errors:
            editor_errors.seek(0)
            sys.stderr.write(editor_errors.read().decode(errors="replace"))
            editor_errors.close()
        left = processes_with_marker(marker)
        check(not [p for p in left if open(f"/proc/{p}/stat").read().split()[2] != "Z"],
              f"processes left running: {left}")
        shutil.rmtree(runtime, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    print("accessibility tree:", "failed" if failures else "as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
