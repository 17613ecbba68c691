"""The shell in a real window under a private Xvfb.

The probe (lumoq-shell-probe) is the program's shell and context around a probe page and
commands of its own: the page runs a check when asked (an event sent through the probe's
stdin) and reports through a command, which the probe prints. The program itself
(lumoq-fingerprint) is looked at from outside: its window, its pixels, its exit.
Programs come from the environment: LUMOQ_PROBE, LUMOQ_PROBE_BAD_HASH, LUMOQ_APP,
LUMOQ_DRAG_SOURCE."""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import xdnd  # noqa: E402  (tests/shell/xdnd, on PYTHONPATH)
from processes import command_of, descendants, described  # noqa: E402  (tests/shell/xdnd)

ACID = "rgb(217, 255, 63)"
WINDOW_MIDDLE = (300, 450)  # inside the 520 x 760 window at (0,0), clear of the drag source
display = None


def setUpModule():
    global display
    display = xdnd.use_private_display(("Xvfb", "xdotool", "xwininfo", "xprop", "convert", "import"))


def tearDownModule():
    display.terminate()
    display.wait(timeout=10)


def run(*args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=xdnd.HANG, **kwargs)


def pixel(png, x, y):
    """The colour at (x, y) of a screenshot, as "srgb(r,g,b)"."""
    return run("convert", png, "-format", f"%[pixel:p{{{x},{y}}}]", "info:").stdout.strip()


def toplevels(pid):
    """The program's mapped windows that a window manager would manage (GTK's own 1 x 1
    override-redirect helpers, such as the one for drag and drop, are not windows)."""
    found = run("xdotool", "search", "--onlyvisible", "--pid", str(pid)).stdout.split()
    return [w for w in found if "Override Redirect State: no" in run("xwininfo", "-id", w).stdout]


def screenshot(path):
    run("import", "-window", "root", path).check_returncode()
    return path


def kept_screenshot(name):
    """A screenshot of the whole screen in a folder of its own that outlives the test, for a
    failure to point at; its path."""
    return screenshot(os.path.join(tempfile.mkdtemp(prefix="lumoq-window-test-"), name + ".png"))


def screen_until(accept, name):
    """Screenshots until accept(png) holds; raises with the last shot's kept path if none does
    within xdnd.HANG seconds."""
    deadline = time.monotonic() + xdnd.HANG
    with tempfile.TemporaryDirectory() as folder:
        while True:
            shot = screenshot(os.path.join(folder, name + ".png"))
            if accept(shot):
                return
            if time.monotonic() > deadline:
                kept = os.path.join(tempfile.mkdtemp(prefix="lumoq-window-test-"), name + ".png")
                shutil.copy(shot, kept)
                raise AssertionError(f"the screen never showed what was awaited: {kept}")
            time.sleep(0.5)


class Program:
    """A program under test with its stdout read line by line (JSON lines for the probe)."""

    def __init__(self, path, env=None):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, env=env)
        self.lines = xdnd.Lines(self.process.stdout)
        self.seen = []  # every JSON line read so far

    def next(self, timeout):
        line = self.lines.next(timeout)
        if line is None:
            return None
        value = json.loads(line)
        self.seen.append(value)
        return value

    def until(self, accept, timeout=xdnd.HANG):
        deadline = time.monotonic() + timeout
        while (left := deadline - time.monotonic()) > 0:
            value = self.next(left)
            if value is None:
                break
            if accept(value):
                return value
        status = self.process.poll()
        shot = kept_screenshot("nothing-came") if status is None else "none (the program ended)"
        raise AssertionError(f"nothing wanted came; seen: {self.seen[-5:]}; "
                             f"exit status: {status}; screen: {shot}; stderr: {self.errors()}")

    def errors(self):
        """The last of what the program wrote to stderr so far."""
        return xdnd.written_so_far(self.process.stderr)[-2000:]

    def send(self, event, payload):
        self.process.stdin.write((json.dumps({"event": event, "payload": payload}) + "\n").encode())
        self.process.stdin.flush()

    def check(self, name, timeout=xdnd.HANG, **payload):
        """Has the probe page run a check; its outcome ({resolved} or {rejected})."""
        self.send("probe-run", {"check": name, **payload})
        report = self.until(lambda v: v.get("report", {}).get("check") == name, timeout)["report"]
        return report

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        for stream in (self.process.stdin, self.process.stdout, self.process.stderr):
            stream.close()


class ProbeWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.probe = Program(os.environ["LUMOQ_PROBE"])
        cls.key = cls.probe.until(lambda v: "key" in v)["key"]
        cls.probe.until(lambda v: "loaded" in v.get("report", {}))

    @classmethod
    def tearDownClass(cls):
        cls.probe.stop()

    def calls_seen(self):
        return [v["call"] for v in self.probe.seen if "call" in v]

    def test_the_script_runs_by_its_hash_and_the_style_by_its_nonce(self):
        style = self.probe.check("style")["resolved"]
        self.assertEqual(style["acid"], ACID)  # the style element applies
        self.assertEqual(style["inline"], "rgb(1, 2, 3)")  # a style="" attribute does not
        self.assertRegex(style["nonce"], r"^[A-Za-z0-9_-]{22}$")

    def test_the_page_and_the_assets_as_served(self):
        assets = self.probe.check("assets")["resolved"]
        for name in ("root", "unknown"):
            with self.subTest(name):
                self.assertEqual(assets[name]["status"], 200)
                self.assertEqual(assets[name]["type"], "text/html")
                self.assertTrue(assets[name]["page"])
                policy = assets[name]["policy"]
                self.assertRegex(
                    policy,
                    r"^default-src 'self'; style-src 'self' 'unsafe-inline' 'nonce-[A-Za-z0-9_-]{22}'; "
                    r"script-src 'self' 'wasm-unsafe-eval' 'sha256-[A-Za-z0-9+/]{43}='; "
                    r"connect-src 'self' ipc: ipc://localhost$")
        self.assertNotEqual(assets["root"]["policy"], assets["unknown"]["policy"])  # new nonce
        self.assertEqual(assets["font"]["type"], "font/ttf")
        self.assertFalse(assets["font"]["page"])
        self.assertIsNone(assets["font"]["policy"])
        self.assertEqual(assets["text"]["type"], "text/plain; charset=utf-8")

    def test_calls_reach_the_handler_and_replies_come_back_unchanged(self):
        calls = self.probe.check("calls")["resolved"]
        self.assertEqual(calls["echo"], {"resolved": {"a": 1, "ü": ["x", None, 2.5], "s": "\"quoted\"\n"}})
        self.assertEqual(calls["raw"], {"bytes": 1000, "pattern": True})
        self.assertEqual(calls["fail"], {"rejected": "cannot read /x: No such file ✗"})
        self.assertEqual(calls["unknown"], {"rejected": "Command Inspect not found"})
        self.assertEqual(calls["spaced"], {"rejected": "Command  echo not found"})
        self.assertEqual(calls["silent"], {"rejected": "the command silent ended without an answer"})

    def test_a_large_binary_reply_arrives_whole(self):
        large = self.probe.check("large", size=37 * 1024 * 1024 + 5)["resolved"]
        self.assertEqual(large["bytes"], 37 * 1024 * 1024 + 5)
        self.assertTrue(large["pattern"])

    def test_calls_without_the_key_or_from_another_origin_do_nothing(self):
        before = len(self.calls_seen())
        outcome = self.probe.check("forbidden", key=self.key)["resolved"]
        self.assertNotIn("resolved", outcome["wrongKey"])  # refused: no reply the page may read
        self.assertNotIn("resolved", outcome["noKey"])
        self.assertEqual(outcome["frame"]["shell"], "undefined")
        self.assertNotEqual(outcome["frame"]["outcome"].get("status"), 200)
        time.sleep(0.5)
        self.assertEqual(self.calls_seen()[before:], [])

    def test_navigation_stays_and_no_window_opens(self):
        outcome = self.probe.check("navigate")["resolved"]
        self.assertTrue(outcome["stayed"])
        self.assertIsNone(outcome["opened"])
        self.assertEqual(len(toplevels(self.probe.process.pid)), 1)

    def test_a_drop_reaches_the_page_with_the_exact_paths(self):
        with tempfile.TemporaryDirectory() as folder:
            # The last name is Latin-1 "café déjà vu.wav", no UTF-8: Python, like the page, holds
            # each such byte as a lone surrogate (\udce9), and the page sends it back the same.
            latin_1 = os.fsdecode(b"caf\xe9 d\xe9j\xe0 vu.wav")
            paths = [os.path.join(folder, name)
                     for name in ("a b.wav", "Grüße ü.flac", "x #1 100%.mp3", latin_1)]
            for path in paths:
                open(path, "wb").close()
            start = len(self.probe.seen)
            xdnd.drop(paths, *WINDOW_MIDDLE)
            drop = self.probe.until(lambda v: v.get("report", {}).get("event") == "drag-drop")
            self.assertEqual(drop["report"]["payload"], {"paths": paths})
            events = [v["report"]["event"] for v in self.probe.seen[start:] if "event" in v.get("report", {})]
            self.assertEqual(events, ["drag-enter", "drag-drop"])

    def test_a_drag_that_enters_and_leaves(self):
        start = len(self.probe.seen)
        xdnd.hover(*WINDOW_MIDDLE)
        self.probe.until(lambda v: v.get("report", {}).get("event") == "drag-leave")
        time.sleep(0.3)
        events = [v["report"] for v in self.probe.seen[start:] if "event" in v.get("report", {})]
        self.assertEqual(events, [{"event": "drag-enter", "payload": {}},
                                  {"event": "drag-leave", "payload": {}}])

    def field_holds(self, value):
        """Until the page's field reports a change that leaves it holding `value`."""
        self.probe.until(lambda v: v.get("report", {}).get("input") == value)
        self.assertEqual(self.probe.check("field")["resolved"]["value"], value)

    def test_the_edit_menu_keys_act_on_the_page(self):
        self.assertTrue(self.probe.check("focus")["resolved"]["focused"])
        window = toplevels(self.probe.process.pid)[0]
        run("xdotool", "windowfocus", "--sync", window)
        for typed in ("a", "ab", "abc"):  # a key at a time, each once the page has the last
            run("xdotool", "type", typed[-1])
            self.field_holds(typed)
        for keys, value in (("ctrl+a ctrl+x", ""), ("ctrl+v ctrl+v", "abcabc"),
                            ("ctrl+z", "abc")):
            with self.subTest(keys):
                run("xdotool", "key", "--delay", "50", *keys.split())
                self.field_holds(value)

    def test_z_every_load_has_a_new_nonce(self):  # last: it reloads the page
        first = self.probe.check("style")["resolved"]["nonce"]
        self.probe.check("reload")
        self.probe.until(lambda v: "loaded" in v.get("report", {}))
        second = self.probe.check("style")["resolved"]
        self.assertEqual(second["acid"], ACID)
        self.assertNotEqual(second["nonce"], first)


class EndedPageProcess(unittest.TestCase):
    def test_a_page_whose_process_dies_starts_again(self):
        probe = Program(os.environ["LUMOQ_PROBE"])
        try:
            probe.until(lambda v: "key" in v)
            probe.until(lambda v: "loaded" in v.get("report", {}))
            web = [pid for pid in descendants(probe.process.pid) if command_of(pid).startswith("WebKitWebProces")]
            self.assertEqual(len(web), 1)
            os.kill(web[0], signal.SIGKILL)
            probe.until(lambda v: "loaded" in v.get("report", {}))
            self.assertIn("the page's process ended (it crashed); the page starts again", probe.errors())
            self.assertEqual(probe.check("style")["resolved"]["acid"], ACID)  # and it answers
        finally:
            probe.stop()


class ChangedScript(unittest.TestCase):
    def test_a_script_that_does_not_match_its_hash_does_not_run_but_the_style_applies(self):
        probe = Program(os.environ["LUMOQ_PROBE_BAD_HASH"])
        try:
            probe.until(lambda v: "key" in v)
            # The style applies: the page is drawn.
            screen_until(lambda shot: pixel(shot, 100, 150) == "srgb(217,255,63)", "bad-hash")
            self.assertIsNone(probe.next(6))  # the page never reports: its script is blocked
        finally:
            probe.stop()


@unittest.skipUnless(os.environ.get("LUMOQ_APP"), "the program is not built")
class ProgramWindow(unittest.TestCase):
    def setUp(self):
        self.app = Program(os.environ["LUMOQ_APP"])
        deadline = time.monotonic() + xdnd.HANG
        while time.monotonic() < deadline:
            found = run("xdotool", "search", "--onlyvisible", "--name", "^LUMOQ Fingerprint$").stdout.split()
            if found:
                self.window = found[0]
                return
            time.sleep(0.2)
        status = self.app.process.poll()
        shot = kept_screenshot("no-window")
        processes = described(self.app.process.pid)
        errors = self.app.errors()
        self.app.stop()
        self.fail(f"the window did not appear; exit status: {status}; screen: {shot}; "
                  f"processes: {processes}; stderr: {errors}")

    def tearDown(self):
        self.app.stop()

    def test_one_window_of_the_configured_size(self):
        info = run("xwininfo", "-id", self.window).stdout
        self.assertIn('"LUMOQ Fingerprint"', info)
        self.assertIn("Width: 520", info)
        self.assertIn("Height: 760", info)
        props = run("xprop", "-id", self.window).stdout
        self.assertIn("program specified minimum size: 420 by 560", props)
        self.assertNotIn("maximum size", props)
        self.assertIn('WM_WINDOW_ROLE(STRING) = "main"', props)
        self.assertIn('WM_CLASS(STRING) = "lumoq-fingerprint"', props)
        # The icon at the sizes that fit this X server's requests (up to 128 under Xvfb).
        icon = run("xprop", "-id", self.window, "_NET_WM_ICON").stdout
        for size in (16, 32, 48, 64, 128):
            self.assertIn(f"Icon ({size} x {size})", icon)
        self.assertEqual(len(toplevels(self.app.process.pid)), 1)

    def test_the_window_shows_the_ink_colour_and_the_page(self):
        def window_of(shot):
            window = shot[:-len(".png")] + "-window.png"
            run("convert", shot, "-crop", "520x760+0+0", "+repage", window).check_returncode()
            return window

        def page_drawn(shot):  # text and rules, not a blank window
            colours = run("convert", window_of(shot), "-format", "%k", "info:").stdout.strip()
            return int(colours) > 50

        screen_until(page_drawn, "program")
        with tempfile.TemporaryDirectory() as folder:
            window = window_of(screenshot(os.path.join(folder, "shot.png")))
            keep = os.environ.get("LUMOQ_SCREENSHOTS")
            if keep:
                shutil.copy(window, os.path.join(keep, "program-window.png"))
            self.assertEqual(pixel(window, 500, 740), "srgb(8,8,10)")
            colours = run("convert", window, "-format", "%k", "info:").stdout.strip()
            self.assertGreater(int(colours), 50)

    def test_quit_ends_the_process_with_status_0(self):
        run("xdotool", "windowfocus", "--sync", self.window)
        run("xdotool", "key", "--window", self.window, "ctrl+q")
        self.assertEqual(self.app.process.wait(timeout=xdnd.HANG), 0)


@unittest.skipUnless(os.environ.get("LUMOQ_APP"), "the program is not built")
class NoDisplay(unittest.TestCase):
    def test_without_a_display_the_build_fails_with_one_line_and_status_101(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        result = subprocess.run([os.environ["LUMOQ_APP"]], capture_output=True, text=True,
                                env=env, timeout=xdnd.HANG)
        self.assertEqual(result.returncode, 101)
        self.assertEqual(result.stderr, "error while running LUMOQ Fingerprint: cannot open a "
                         "display: no X11 or Wayland display is available\n")
        self.assertEqual(result.stdout, "")


if __name__ == "__main__":
    unittest.main(verbosity=2)
