"""The program of the end-to-end tests in its window, with its two peers, under a private Xvfb.

    with Session() as session:          # Xvfb, lumoq-e2e-peers, lumoq-fingerprint-e2e
        session.set_manager("signed-in")
        session.drop(path)              # a real XDND drop onto the window
        session.peers.until(lambda v: ...)   # what the doubles received, as JSON values
        shot = session.screenshot("name")    # the window's pixels (kept in LUMOQ_E2E_SHOTS)

The doubles listen on fixed ports (the registry double's is built into the program's test
build, the License Manager's is the program's own), so sessions on one machine take turns: each
holds an exclusive lock on LOCK_PATH from start to end. Programs come from the environment:
LUMOQ_E2E_APP, LUMOQ_E2E_PEERS and LUMOQ_DRAG_SOURCE (tests/e2e/CMakeLists.txt sets them)."""

import fcntl
import json
import os
import shutil
import subprocess
import tempfile
import time

import xdnd  # tests/shell/xdnd, on PYTHONPATH
from processes import described  # tests/shell/xdnd

LOCK_PATH = "/tmp/lumoq-e2e-ports.lock"
LOCK_WAIT = 600  # seconds: other builds' end-to-end runs may hold the ports meanwhile
WINDOW = (520, 760)  # the window's size at (0,0); without a window manager it stays there
DROP_POINT = (300, 450)  # over the drop zone, clear of the drag source's corner
SCROLL_POINT = (260, 600)
TOOLS = ("Xvfb", "xdotool", "import", "convert")


class Peers:
    """lumoq-e2e-peers: every JSON line it printed so far in `seen`."""

    def __init__(self, program):
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self._lines = xdnd.Lines(self.process.stdout)
        self.seen = []
        self.context = None  # what a failed wait adds to its message (the session's screen)
        try:
            self.until(lambda v: "ready" in v, xdnd.HANG)
        except AssertionError:
            self.stop()
            raise AssertionError("the peers did not start: "
                                 + self.process.stderr.read().decode("utf-8", "replace"))

    def until(self, accept, timeout, start=0):
        """The first value from index `start` on that `accept` takes, waiting up to `timeout` s."""
        for value in self.seen[start:]:
            if accept(value):
                return value
        deadline = time.monotonic() + timeout
        while (left := deadline - time.monotonic()) > 0:
            line = self._lines.next(left)
            if line is None:
                break
            value = json.loads(line)
            self.seen.append(value)
            if accept(value):
                return value
        raise AssertionError(f"the peers did not report what was awaited; last: {self.seen[-4:]}"
                             + (self.context() if self.context else ""))

    def registry(self, start=0):
        """The registry requests seen from index `start` on, without their times."""
        return [{k: v for k, v in value["registry"].items() if k != "at"}
                for value in self.seen[start:] if "registry" in value]

    def manager_requests(self, start=0):
        return [v["manager"]["request"] for v in self.seen[start:] if "manager" in v]

    def command(self, line):
        self.process.stdin.write((line + "\n").encode())
        self.process.stdin.flush()

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()


class Session:
    def __init__(self, app_prefix=(), measures=False):
        """app_prefix: a command put before the program (say taskset -c 0,1); measures: talk to
        the program over its stdin and stdout, for page_measures()."""
        self._app_prefix = list(app_prefix)
        self._measures = measures
        self._app_lines = None
        self._lock = None
        self._display = None
        self.peers = None
        self.app = None
        self._failures = 0
        self.window = None
        self.shots = os.environ.get("LUMOQ_E2E_SHOTS")

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start(self):
        self._take_lock()
        self._display = xdnd.use_private_display(TOOLS)
        self.peers = Peers(os.environ["LUMOQ_E2E_PEERS"])
        pipe = subprocess.PIPE if self._measures else subprocess.DEVNULL
        self.app = subprocess.Popen(self._app_prefix + [os.environ["LUMOQ_E2E_APP"]],
                                    stdin=pipe, stdout=pipe, stderr=subprocess.PIPE)
        if self._measures:
            self._app_lines = xdnd.Lines(self.app.stdout)
        self.window = self._wait_for_window()
        if self.shots:
            os.makedirs(self.shots, exist_ok=True)
        self.peers.context = self._failure_context

    def _failure_context(self):
        """The screen, the program's processes and its last stderr, for a wait that ran out."""
        self._failures += 1
        name = f"nothing-came-{self._failures}"
        try:
            with tempfile.TemporaryDirectory() as folder:
                shot = self.kept(self.screenshot(name, folder))
        except (OSError, subprocess.SubprocessError) as error:
            shot = f"none ({error})"
        status = self.app.poll()
        return (f"; screen: {shot}; exit status: {status}; processes: {self.processes(name)}; "
                f"stderr: {self.errors()}")

    def processes(self, name):
        """Where the program's processes stand (state, and every thread's stack of the web
        view's processes), in a file kept beside the screenshots; the file's path."""
        lines = described(self.app.pid)
        report = list(lines)
        for line in lines:
            pid, command = line.split()[:2]
            if command.startswith("WebKit"):
                stacks = subprocess.run(["gdb", "-batch", "-p", pid, "-ex", "thread apply all bt 12"],
                                        capture_output=True, text=True, timeout=xdnd.HANG)
                report.append(stacks.stdout)
        folder = self.shots or tempfile.mkdtemp(prefix="lumoq-e2e-")
        path = os.path.join(folder, name + ".txt")
        with open(path, "w") as out:
            out.write("\n".join(report))
        return path + " (" + "; ".join(lines) + ")"

    def _take_lock(self):
        self._lock = open(LOCK_PATH, "a")
        deadline = time.monotonic() + LOCK_WAIT
        while True:
            try:
                fcntl.flock(self._lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                return
            except BlockingIOError:
                if time.monotonic() > deadline:
                    raise RuntimeError(f"another end-to-end run holds {LOCK_PATH}")
                time.sleep(0.5)

    def _wait_for_window(self):
        deadline = time.monotonic() + xdnd.HANG
        while time.monotonic() < deadline:
            if self.app.poll() is not None:
                raise RuntimeError("the program ended: " + self.app.stderr.read().decode())
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                    "^LUMOQ Fingerprint$"], capture_output=True, text=True,
                                   timeout=xdnd.HANG)
            if found.stdout.split():
                return found.stdout.split()[0]
            time.sleep(0.2)
        raise RuntimeError("the program's window did not appear")

    def page_measures(self, timeout=10):
        """The page's User Timing measures as [name, milliseconds] pairs, oldest first."""
        self.app.stdin.write(b"measures\n")
        self.app.stdin.flush()
        deadline = time.monotonic() + timeout
        while (line := self._app_lines.next(max(0.0, deadline - time.monotonic()))) is not None:
            if line == "null" or line.startswith("["):  # anything else is not the answer
                return json.loads(line) or []
        raise RuntimeError("the program did not report the page's measures")

    def __exit__(self, *exc):
        if self.app is not None:
            for stream in (self.app.stdin, self.app.stdout):
                if stream is not None:
                    stream.close()
            if self.app.poll() is None:
                self.app.terminate()
            try:
                self.app.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.app.kill()
                self.app.wait()
            self.app.stderr.close()
        if self.peers is not None:
            self.peers.stop()
        if self._display is not None:
            self._display.terminate()
            self._display.wait(timeout=10)
        if self._lock is not None:
            self._lock.close()  # releases the lock
        return False

    def set_manager(self, state):
        """The License Manager double in the state named ("absent", "signed-out", "signed-in")."""
        start = len(self.peers.seen)
        self.peers.command("manager " + state)
        self.peers.until(lambda v: v.get("manager_state") == state, xdnd.HANG, start)

    def drop(self, path):
        xdnd.drop([path], *DROP_POINT)

    def scroll(self, clicks):
        """Turns the mouse wheel over the page: down for clicks > 0, up for clicks < 0."""
        xdnd.xdotool("mousemove", *SCROLL_POINT)
        xdnd.xdotool("click", "--repeat", abs(clicks), "--delay", 30, 5 if clicks > 0 else 4)
        time.sleep(0.4)

    def click(self, point):
        xdnd.xdotool("mousemove", *point)
        time.sleep(0.1)
        xdnd.xdotool("click", 1)
        time.sleep(0.2)

    def keys(self, *names):
        xdnd.xdotool("key", "--clearmodifiers", *names)

    def type(self, text):
        xdnd.xdotool("type", "--delay", 20, text)

    def focus(self):
        xdnd.xdotool("windowfocus", "--sync", self.window)

    def screenshot(self, name, folder):
        """The window's pixels as a PNG in folder; a copy goes to LUMOQ_E2E_SHOTS when set."""
        path = os.path.join(folder, name + ".png")
        subprocess.run(["import", "-window", "root", "-crop", "%dx%d+0+0" % WINDOW, "+repage",
                        path], check=True, timeout=xdnd.HANG)
        if self.shots:
            shutil.copy(path, os.path.join(self.shots, name + ".png"))
        return path

    def kept(self, shot):
        """Where a copy of the screenshot outlives the session (for a failure to point at)."""
        if self.shots:
            return os.path.join(self.shots, os.path.basename(shot))
        folder = tempfile.mkdtemp(prefix="lumoq-e2e-")
        shutil.copy(shot, folder)
        return os.path.join(folder, os.path.basename(shot))

    def errors(self):
        """The last of what the program wrote to stderr so far."""
        return xdnd.written_so_far(self.app.stderr)[-2000:]
