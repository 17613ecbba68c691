"""A real XDND drop and a hover under a private Xvfb: lumoq-drag-source driven by xdnd.py,
onto lumoq-drop-target, which reports what GTK delivered. The programs come from the
environment variables LUMOQ_DRAG_SOURCE and LUMOQ_DROP_TARGET."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xdnd  # noqa: E402

# lumoq-drop-target's window: 320 x 320 at (400,100).
TARGET_MIDDLE = (560, 260)
NAMES = ["a b.wav", "Grüße ü.flac", "x #1 100%.mp3"]

display = None


def setUpModule():
    global display
    display = xdnd.use_private_display()


def tearDownModule():
    display.terminate()
    display.wait(timeout=10)


class DropTarget:
    """lumoq-drop-target from its "ready" line; its report lines after that."""

    def __enter__(self):
        self._process = subprocess.Popen([os.environ["LUMOQ_DROP_TARGET"]],
                                         stdout=subprocess.PIPE)
        self.lines = xdnd.Lines(self._process.stdout)
        if self.lines.until("ready ", xdnd.HANG) is None:
            raise RuntimeError("the drop target did not come up")
        return self

    def __exit__(self, *exc):
        self._process.terminate()
        self._process.wait(timeout=xdnd.HANG)
        self._process.stdout.close()
        return False

    def rest(self, quiet=0.5):
        """The lines reported until none comes for `quiet` seconds (nothing more came)."""
        seen = []
        while (line := self.lines.next(quiet)) is not None:
            seen.append(line)
        return seen


class RealXdnd(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="lumoq-xdnd-")
        self.addCleanup(shutil.rmtree, self.folder)

    def test_a_drop_delivers_the_exact_paths_in_order(self):
        paths = [os.path.join(self.folder, name) for name in NAMES]
        for path in paths:
            open(path, "wb").close()
        with DropTarget() as target:
            xdnd.drop(paths, *TARGET_MIDDLE)
            report = target.lines.until("received ", xdnd.HANG)
        self.assertIsNotNone(report, "no drop reached the target")
        # GTK sends a leave just before the drop.
        self.assertEqual(report, ["enter", "leave", "drop"] +
                         ["path " + path for path in paths] + ["received 3"])

    def test_a_relative_path_is_dropped_as_its_absolute_path(self):
        with DropTarget() as target:
            xdnd.drop(["x.mp3"], *TARGET_MIDDLE)
            report = target.lines.until("received ", xdnd.HANG)
        self.assertIsNotNone(report, "no drop reached the target")
        self.assertEqual(report[-2:], ["path " + os.path.join(os.getcwd(), "x.mp3"), "received 1"])

    def test_a_hover_enters_and_leaves_without_a_drop(self):
        with DropTarget() as target:
            xdnd.hover(*TARGET_MIDDLE)
            report = target.lines.until("leave", xdnd.HANG)
            self.assertIsNotNone(report, "the drag did not leave the target")
            report += target.rest()
        self.assertEqual(report, ["enter", "leave"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
