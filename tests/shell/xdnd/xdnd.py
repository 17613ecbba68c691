"""Real XDND drags for the window tests, driven with xdotool.

The drag comes from lumoq-drag-source (drag_source.c), a small GTK window at the top-left
corner of the screen; its program is given as `program` or in the environment variable
LUMOQ_DRAG_SOURCE. DISPLAY must name the X display to use (for instance an Xvfb started by the
test). Pointer moves are small steps with short pauses: that is what makes the drags reliable
under Xvfb with no window manager. A drop is let go only once the window below has answered
that it takes it (the source reports that), however long a busy machine takes for that.

    drop(paths, x, y)   drags the paths' URIs from the source and drops them at (x, y)
    hover(x, y)         drags into (x, y), waits, comes back and releases over the source,
                        so the window at (x, y) sees a drag enter and leave with no drop

Both raise XdndError when the drag does not happen. start_xvfb() gives a private display. HANG is
how long the window tests wait for any one event before they call it a hang. As a command:
    xdnd.py drop <x> <y> <path>...
    xdnd.py hover <x> <y>
"""

import contextlib
import math
import os
import select
import subprocess
import sys
import time

# The drag source's window: 160 x 160 at (0,0).
SOURCE_CENTRE = (80, 80)
STEP_PIXELS = 8
STEP_PAUSE = 0.015
SETTLE_PAUSE = 0.15
# Seconds: on a busy machine (CI, several builds side by side) a step that takes a second at
# rest can take half a minute; only a real hang takes longer than this.
HANG = 120


class XdndError(Exception):
    pass


class Lines:
    """Lines from a child's output pipe, each wait bounded by a timeout."""

    def __init__(self, stream):
        self._fd = stream.fileno()
        self._buffer = b""
        self._ended = False

    def next(self, timeout):
        """The next line without its newline, or None when none came in time or the pipe ended."""
        deadline = time.monotonic() + timeout
        while b"\n" not in self._buffer:
            left = deadline - time.monotonic()
            if self._ended or left <= 0 or not select.select([self._fd], [], [], left)[0]:
                return None
            chunk = os.read(self._fd, 4096)
            self._ended = not chunk
            self._buffer += chunk
        line, self._buffer = self._buffer.split(b"\n", 1)
        return line.decode("utf-8", "surrogateescape")

    def until(self, wanted, timeout):
        """The lines up to and including the first starting with `wanted`; None if it never came."""
        deadline = time.monotonic() + timeout
        seen = []
        while True:
            line = self.next(max(0.0, deadline - time.monotonic()))
            if line is None:
                return None
            seen.append(line)
            if line.startswith(wanted):
                return seen


def written_so_far(stream):
    """What a child has written to its pipe and nobody read yet, without waiting for more."""
    fd = stream.fileno()
    os.set_blocking(fd, False)
    chunks = []
    try:
        while chunk := os.read(fd, 65536):
            chunks.append(chunk)
    except BlockingIOError:
        pass
    finally:
        os.set_blocking(fd, True)
    return b"".join(chunks).decode("utf-8", "replace")


def start_xvfb():
    """Xvfb on a display number it picks itself; returns the process and ":N"."""
    read_end, write_end = os.pipe()
    process = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as pipe:
        number = Lines(pipe).next(HANG)
    if not number:
        process.kill()
        process.wait()
        raise RuntimeError("Xvfb did not start")
    return process, ":" + number.strip()


def use_private_display(tools=("Xvfb", "xdotool")):
    """Starts a private Xvfb and points this process and its children at it (X11 only);
    returns the Xvfb process. The tools are checked first."""
    import shutil
    for tool in tools:
        if shutil.which(tool) is None:
            raise RuntimeError(f"{tool} is missing (scripts/install-deps installs it)")
    process, name = start_xvfb()
    os.environ.update(DISPLAY=name, GDK_BACKEND="x11", NO_AT_BRIDGE="1")
    os.environ.pop("WAYLAND_DISPLAY", None)
    return process


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True, timeout=HANG,
                   stdout=subprocess.DEVNULL)


def glide(start, end):
    """Moves the pointer from start to end in steps of a few pixels."""
    steps = max(1, math.ceil(math.dist(start, end) / STEP_PIXELS))
    for i in range(1, steps + 1):
        x = round(start[0] + (end[0] - start[0]) * i / steps)
        y = round(start[1] + (end[1] - start[1]) * i / steps)
        xdotool("mousemove", x, y)
        time.sleep(STEP_PAUSE)


def settle(point):
    """A last small move on the spot, then a pause, so the window below has answered the drag."""
    xdotool("mousemove", point[0] + 1, point[1])
    time.sleep(STEP_PAUSE)
    xdotool("mousemove", point[0], point[1])
    time.sleep(SETTLE_PAUSE)


class DragSource:
    """lumoq-drag-source running on the given paths, from its "ready" line until it ends."""

    def __init__(self, paths, program=None):
        program = program or os.environ.get("LUMOQ_DRAG_SOURCE")
        if not program:
            raise XdndError("no drag source program: set LUMOQ_DRAG_SOURCE")
        self._process = subprocess.Popen([program, *map(os.fspath, paths)],
                                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self._lines = Lines(self._process.stdout)

    def __enter__(self):
        if self._lines.until("ready ", HANG) is None:
            self._fail("the drag source did not come up")
        return self

    def __exit__(self, *exc):
        if self._process.poll() is None:
            self._process.terminate()
        self._process.wait(timeout=HANG)
        self._process.stdout.close()
        self._process.stderr.close()
        return False

    def wait_for_accept(self, timeout):
        """Until the window under the pointer has answered that it takes the drop."""
        deadline = time.monotonic() + timeout
        while (line := self._lines.next(max(0.0, deadline - time.monotonic()))) != "accepted":
            if line is None or line == "drag-end":
                self._fail("the window under the pointer did not take the drag"
                           + (" (the drag ended)" if line else ""))

    def wait_for_end(self, timeout):
        if self._lines.until("drag-end", timeout) is None:
            self._fail("the drag did not end")
        try:
            status = self._process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self._fail("the drag source did not exit after the drag")
        if status != 0:
            self._fail(f"the drag source exited with status {status}")

    def _fail(self, what):
        if self._process.poll() is None:
            self._process.kill()
        self._process.wait(timeout=HANG)
        errors = self._process.stderr.read().decode("utf-8", "replace").strip()
        raise XdndError(what + (": " + errors if errors else ""))


@contextlib.contextmanager
def button_held():
    """Button 1 pressed over the drag source's middle, released when the block ends."""
    xdotool("mousemove", *SOURCE_CENTRE)
    time.sleep(SETTLE_PAUSE)
    xdotool("mousedown", 1)
    try:
        time.sleep(SETTLE_PAUSE)
        yield
    finally:
        xdotool("mouseup", 1)


def drop(paths, target_x, target_y, program=None, timeout=HANG):
    """Drops the paths, as file:// URIs in this order, at (target_x, target_y)."""
    target = (target_x, target_y)
    with DragSource(paths, program) as source:
        with button_held():
            glide(SOURCE_CENTRE, target)
            settle(target)
            source.wait_for_accept(timeout)
        source.wait_for_end(timeout)


def hover(target_x, target_y, program=None, timeout=HANG, dwell=0.3):
    """Drags into (target_x, target_y), stays a moment, and releases back over the source."""
    target = (target_x, target_y)
    with DragSource(["/tmp/lumoq-hover.wav"], program) as source:
        with button_held():
            glide(SOURCE_CENTRE, target)
            settle(target)
            time.sleep(dwell)
            glide(target, SOURCE_CENTRE)
            settle(SOURCE_CENTRE)
        source.wait_for_end(timeout)


def main(argv):
    try:
        if len(argv) >= 4 and argv[0] == "drop":
            drop(argv[3:], int(argv[1]), int(argv[2]))
        elif len(argv) == 3 and argv[0] == "hover":
            hover(int(argv[1]), int(argv[2]))
        else:
            print("usage: xdnd.py drop <x> <y> <path>... | xdnd.py hover <x> <y>", file=sys.stderr)
            return 2
    except (XdndError, ValueError, subprocess.SubprocessError, OSError) as error:
        print(f"xdnd.py: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
