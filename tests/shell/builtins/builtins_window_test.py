"""The shell's built-in commands through the real bridge, in a real window under a private Xvfb.

The probe (lumoq-builtins-probe) is the program's shell and context around a probe page that
calls built-ins when asked and reports what came back. The test runs its own session bus with
a stand-in tray host (lumoq-status-watcher), so that a tray icon has somewhere to appear.
Programs come from the environment: LUMOQ_PROBE, LUMOQ_PRINT_GRANT, LUMOQ_STATUS_WATCHER."""

import json
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import xdnd  # noqa: E402  (tests/shell/xdnd, on PYTHONPATH)
from window_test import Program, run, toplevels  # noqa: E402  (tests/shell)

display = bus = watcher = folder = None
ANY = object()  # any resolved value


def setUpModule():
    global display, bus, watcher, folder
    display = xdnd.use_private_display()
    folder = tempfile.TemporaryDirectory()
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                           stdout=subprocess.PIPE, text=True)
    address = bus.stdout.readline().strip()
    os.environ.update(DBUS_SESSION_BUS_ADDRESS=address,
                      XDG_CONFIG_HOME=os.path.join(folder.name, "config"))
    watcher = subprocess.Popen([os.environ["LUMOQ_STATUS_WATCHER"]], stdout=subprocess.PIPE)
    watcher.lines = xdnd.Lines(watcher.stdout)
    if watcher.lines.next(xdnd.HANG) != "ready":
        raise RuntimeError("the tray host stand-in did not get its bus name")


def tearDownModule():
    for process in (watcher, bus, display):
        process.terminate()
        process.wait(timeout=xdnd.HANG)
    watcher.stdout.close()
    bus.stdout.close()
    folder.cleanup()


def refusal(command, permission):
    return f"{command} is not allowed: it needs the permission {permission}, which is not granted"


class Probe:
    @classmethod
    def setUpClass(cls):
        cls.probe = Program(os.environ["LUMOQ_PROBE"])
        cls.key = cls.probe.until(lambda v: "key" in v)["key"]
        cls.probe.until(lambda v: "loaded" in v.get("report", {}))

    @classmethod
    def tearDownClass(cls):
        cls.probe.stop()

    def cases(self, table):
        """Runs (name, command, args, expected) rows in order on the page; checks each outcome:
        a value it resolved to (ANY for any), or ("rejected", text or compiled pattern)."""
        calls = [{"name": n, "command": c, "args": a} for n, c, a, _ in table]
        done = self.probe.check("cases", cases=calls)["resolved"]
        for name, command, _, expected in table:
            with self.subTest(name, command=command):
                got = done[name]
                if isinstance(expected, tuple):
                    self.assertIn("rejected", got)
                    if isinstance(expected[1], re.Pattern):
                        self.assertRegex(got["rejected"], expected[1])
                    else:
                        self.assertEqual(got["rejected"], expected[1])
                elif expected is ANY:
                    self.assertIn("resolved", got)
                else:
                    self.assertEqual(got, {"resolved": expected})
        return done

    def bus_state(self):
        """What a failed wait on the tray host can be told by: the bus's names, who owns the
        host's name, and what the probe wrote to stderr."""
        def ask(*args):
            got = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                  "/org/freedesktop/DBus", *args], capture_output=True, text=True,
                                 timeout=xdnd.HANG)
            return " ".join((got.stdout + got.stderr).split())
        return (f"names: {ask('org.freedesktop.DBus.ListNames')}; "
                f"host: {ask('org.freedesktop.DBus.GetNameOwner', 'string:org.kde.StatusNotifierWatcher')}; "
                f"host alive: {watcher.poll() is None}; probe stderr: {self.probe.errors()}")

    def calls_seen(self):
        return [v["call"] for v in self.probe.seen if "call" in v]


class FromTheMainWindow(Probe, unittest.TestCase):
    def test_admitted_commands_answer_and_refused_ones_are_refused(self):
        config = os.environ["XDG_CONFIG_HOME"]
        pixels = list(range(24))
        before = len(self.calls_seen())
        self.cases([
            ("name", "application.name", {}, "LUMOQ Fingerprint"),
            ("version", "application.version", {}, "0.1.0"),
            ("identifier", "application.identifier", {}, "com.lumoq.fingerprint"),
            ("size", "window.inner_size", {}, {"width": 520, "height": 760}),
            ("windows", "window.list", {}, ["main"]),
            ("title", "window.title", {}, "LUMOQ Fingerprint"),
            ("views", "webview.list", {}, [{"label": "main", "window_label": "main"}]),
            ("join", "path.join", {"paths": ["/a", "b", "../c"]}, "/a/c"),
            ("config", "path.resolve_directory", {"directory": "config"}, config),
            ("app_config", "path.resolve_directory", {"directory": "app_config", "path": "x.json"},
             f"{config}/com.lumoq.fingerprint/x.json"),
            ("image", "image.new", {"rgba": pixels, "width": 2, "height": 3}, ANY),
            ("image_size", "image.size", {"rid": "$image"}, {"width": 2, "height": 3}),
            ("image_rgba", "image.rgba", {"rid": "$image"}, {"bytes": pixels}),
            ("short", "image.new", {"rgba": pixels, "width": 3, "height": 3},
             ("rejected", "an RGBA image of 3 x 3 needs 36 bytes, not 24")),
            ("close", "resources.close", {"rid": "$image"}, None),
            ("closed", "image.size", {"rid": "$image"},
             ("rejected", re.compile(r"^there is no resource \d+$"))),
            ("hide", "application.hide", {}, ("rejected", refusal("application.hide", "application:allow-hide"))),
            ("close_window", "window.close", {}, ("rejected", refusal("window.close", "window:allow-close"))),
            ("set_size", "window.set_size", {"width": 10, "height": 10},
             ("rejected", refusal("window.set_size", "window:allow-set-size"))),
            ("unknown", "window.nope", {}, ("rejected", "Command window.nope not found")),
            ("bad_args", "path.join", {"paths": "a"},
             ("rejected", "invalid args `paths` for command `path.join`: invalid type: string \"a\", "
                          "expected a sequence")),
            ("program", "echo", {"a": 1}, {"a": 1}),
        ])
        self.assertEqual(self.calls_seen()[before:], ["echo"])  # built-ins never reach the program
        self.assertEqual(len(toplevels(self.probe.process.pid)), 1)  # still open

    def test_events_reach_the_pages_that_listen(self):
        outcome = self.probe.check("events")["resolved"]
        self.assertTrue(all("resolved" in call for call in outcome["calls"].values()), outcome)
        self.assertEqual(outcome["received"], [{"event": "ping", "payload": {"n": 1}},
                                               {"event": "ping", "payload": {"n": 2}}])

    def test_a_call_from_another_origin_is_refused(self):
        before = len(self.calls_seen())
        outcome = self.probe.check("frame", key=self.key)["resolved"]
        self.assertEqual(outcome["answer"]["shell"], "undefined")
        self.assertNotEqual(outcome["answer"]["outcome"].get("status"), 200)
        self.assertEqual(outcome["received"], [])  # the event was never sent
        self.assertEqual(self.calls_seen()[before:], [])

    def test_a_menu_built_by_the_page_pops_up_and_its_item_answers(self):
        self.cases([
            ("first", "menu.new", {"kind": "item", "id": "first", "text": "First item",
                                   "accelerator": "<Primary>k"}, ANY),
            ("mark", "menu.new", {"kind": "check", "id": "mark", "text": "Mark", "checked": True}, ANY),
            ("menu", "menu.new", {"kind": "menu", "items": ["$first"]}, ANY),
            ("append", "menu.append", {"rid": "$menu", "items": ["$mark"]}, None),
            ("items", "menu.items", {"rid": "$menu"}, ANY),
            ("get", "menu.get", {"rid": "$menu", "id": "mark"}, ANY),
            ("checked", "menu.is_checked", {"rid": "$mark"}, True),
            ("rename", "menu.set_text", {"rid": "$first", "text": "First"}, None),
            ("text", "menu.text", {"rid": "$first"}, "First"),
            ("bad_key", "menu.set_accelerator", {"rid": "$first", "accelerator": "<Nope>"},
             ("rejected", "\"<Nope>\" is not an accelerator, such as \"<Primary>q\"")),
            ("into_itself", "menu.append", {"rid": "$menu", "items": ["$menu"]},
             ("rejected", re.compile("cannot go into another"))),
            ("popup", "menu.popup", {"rid": "$menu", "x": 40, "y": 60}, None),
        ])
        popup = None
        deadline = time.monotonic() + xdnd.HANG
        while popup is None and time.monotonic() < deadline:
            for window in run("xdotool", "search", "--onlyvisible", "--pid",
                              str(self.probe.process.pid)).stdout.split():
                info = run("xwininfo", "-id", window).stdout
                width = int(re.search(r"Width: (\d+)", info).group(1))
                if "Override Redirect State: yes" in info and width > 40:
                    x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
                    y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
                    popup = (x, y, width)
            time.sleep(0.2)
        self.assertIsNotNone(popup, "no popup menu window appeared")
        run("xdotool", "mousemove", "--sync", str(popup[0] + popup[2] // 3), str(popup[1] + 14))
        time.sleep(0.3)
        run("xdotool", "click", "1")
        heard = self.probe.check("heard", event="menu-activated")["resolved"]
        self.assertIn({"event": "menu-activated", "payload": {"id": "first"}}, heard)

    def test_a_tray_icon_appears_on_the_session_bus(self):
        acid = [217, 255, 63, 255] * (16 * 16)
        self.cases([
            ("icon", "image.new", {"rgba": acid, "width": 16, "height": 16}, ANY),
            ("item", "menu.new", {"kind": "item", "id": "tray-item", "text": "Tray item"}, ANY),
            ("menu", "menu.new", {"kind": "menu", "items": ["$item"]}, ANY),
            ("tray", "tray.new", {"id": "probe-tray", "icon": "$icon", "menu": "$menu",
                                  "title": "Probe tray", "tooltip": "a tip"}, ANY),
            ("again", "tray.new", {"id": "probe-tray"},
             ("rejected", "there is a tray icon \"probe-tray\" already")),
            ("by_id", "tray.get_by_id", {"id": "probe-tray"}, ANY),
            ("template", "tray.set_icon_as_template", {"rid": "$tray.rid", "as_template": True}, None),
        ])
        registered = watcher.lines.until("registered", xdnd.HANG)
        self.assertIsNotNone(registered, f"no tray icon registered with the tray host; {self.bus_state()}")
        item = watcher.lines.until("item", xdnd.HANG)
        self.assertIsNotNone(item)
        self.assertIn("'Title': <'Probe tray'>", item[-1])
        self.assertIn("'Status': <'Active'>", item[-1])
        self.assertRegex(item[-1], r"'IconName': <'tray-\d+'>")
        menu = watcher.lines.until("menu", xdnd.HANG)
        self.assertIsNotNone(menu)
        self.assertIn("Tray item", menu[-1])
        self.cases([
            ("remove", "tray.remove_by_id", {"id": "probe-tray"}, None),
            ("gone", "tray.get_by_id", {"id": "probe-tray"}, None),
        ])


class EveryAdmittedCommand(Probe, unittest.TestCase):
    def test_each_is_reachable_from_the_page(self):
        names = json.loads(subprocess.run([os.environ["LUMOQ_PRINT_GRANT"]], capture_output=True,
                                          text=True, timeout=xdnd.HANG, check=True).stdout)
        self.assertEqual(len(names), 92)
        done = self.probe.check("sweep", names=names)["resolved"]
        for name in names:
            with self.subTest(name):
                rejected = done[name].get("rejected", "")
                self.assertNotRegex(str(rejected), r"is not allowed|not found|is not available")


if __name__ == "__main__":
    unittest.main(verbosity=2)
