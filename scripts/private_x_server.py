"""A private X server for the scripts that run the real editor: Xvfb on a display number
of its own choosing, so runs side by side never meet, stopped by its process id."""

import os
import socket
import subprocess
import time


def start(width, height, env=None):
    """Starts Xvfb with one screen of width x height; returns the process and the display
    name (":N"). Raises RuntimeError when the server does not come up. The server does not
    reset when its last client leaves: a reset drops whoever connects meanwhile, such as an
    editor launched right after the check below."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
         "-nolisten", "tcp", "-noreset"],
        pass_fds=[write_end], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()  # Xvfb writes it once it accepts connections
    if not number:
        stop(server)
        raise RuntimeError("the X server did not start")
    if not accepts_clients(number):
        stop(server)
        raise RuntimeError(f"the X server for display :{number} accepts no client")
    return server, ":" + number


def accepts_clients(number, seconds=5):
    """Whether a client can connect to display :number through its local socket."""
    deadline = time.monotonic() + seconds
    while True:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
            try:
                client.connect(f"/tmp/.X11-unix/X{number}")
                return True
            except OSError:
                if time.monotonic() > deadline:
                    return False
        time.sleep(0.05)


def stop(process, seconds=5):
    """Ends a process started here: SIGTERM, then SIGKILL if it has not ended in time."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(seconds)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
