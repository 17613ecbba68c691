"""The road of a dropped file in the real application, end to end, under a private Xvfb.

lumoq-fingerprint-e2e is the program with its registry settings pointing at the registry double
(tests/e2e/e2e_program.cpp); lumoq-e2e-peers runs that double and the License Manager double
and reports what they receive. Files are dropped with real XDND drags (tests/shell/xdnd); what
the page shows is read from screenshots by tesseract (screen_text.py); the form is filled in
with xdotool. The steps build on each other and run in the order of their names."""

import base64
import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from e2e_session import Session  # noqa: E402
from screen_text import Reading  # noqa: E402
from xdnd import HANG  # noqa: E402  (tests/shell/xdnd)

STATUS = {
    "absent": "LUMOQ License Manager is not running. Lookups work; registering needs it "
              "(it holds this machine's key).",
    "signed-out": "LUMOQ License Manager is running but this machine is not signed in. "
                  "Sign in there to register.",
    "signed-in": "LUMOQ License Manager · signed in as @ana · ana@example.org",
}
REGISTRATION_ID = "reg-e2e-0042"
VERIFY_ADDRESS = "https://lumoq.example/v/reg-e2e-0042"
# The address of the License Manager double's "signed-in-long-address" state: one long word.
LONG_VERIFY_ADDRESS = "https://lumoq.example/verify/" + "0123456789abcdef" * 4

session = None
folder = None


def setUpModule():
    global session, folder
    folder = tempfile.TemporaryDirectory()
    session = Session().__enter__()


def tearDownModule():
    session.__exit__(None, None, None)
    folder.cleanup()


def sox(*args):
    subprocess.run(["sox", "-R", *args], check=True, capture_output=True, timeout=HANG)


def inspect(path):
    run = subprocess.run([os.environ["LUMOQ_INSPECT"], path], capture_output=True, text=True,
                         timeout=HANG, check=True)
    return json.loads(run.stdout)


def words(text):
    raw = base64.b64decode(text, validate=True)
    return [int.from_bytes(raw[i:i + 4], "little") for i in range(0, len(raw), 4)]


def best_mean_differing_bits(a, b):
    """The least mean count of differing bits per word over the offsets -1, 0 and +1 words."""
    best = float("inf")
    for offset in (-1, 0, 1):
        pairs = [(a[i], b[i + offset]) for i in range(max(0, -offset), len(a))
                 if 0 <= i + offset < len(b)]
        if pairs:
            best = min(best, sum(bin(x ^ y).count("1") for x, y in pairs) / len(pairs))
    return best


def clock(seconds):
    whole = int(seconds + 0.5)
    return f"{whole // 60}:{whole % 60:02d}"


def is_attest(value):
    return '"op":"attest"' in value.get("manager", {}).get("request", "")


def compact(value):
    """JSON as the program writes it: no white space, keys in ascending order, UTF-8."""
    return json.dumps(value, separators=(",", ":"), sort_keys=True, ensure_ascii=False)


class Road(unittest.TestCase):
    wav = None
    report = None

    def shows(self, name, phrases, absent=(), again=None):
        """Screenshots until one shows every phrase (and none of `absent`); its reading.
        again: what to do once more before each new look (a turn of the wheel that a busy
        machine may have dropped)."""
        deadline = time.monotonic() + HANG
        while True:
            shot = session.screenshot(name, folder.name)
            reading = Reading(shot)
            missing = [p for p in phrases if not reading.holds(p)]
            present = [p for p in absent if reading.holds(p)]
            if not missing and not present:
                return reading
            if time.monotonic() > deadline:
                self.fail(f"{name}: missing {missing}, present {present}; "
                          f"the shot: {session.kept(shot)}; processes: {session.processes(name)}; "
                          f"the program's last errors:\n{session.errors()}\n"
                          f"the page read:\n{reading.text()}")
            time.sleep(0.5)
            if again:
                again()

    def scrolled_to_bottom(self, name, phrases):
        session.scroll(25)
        return self.shows(name, phrases, again=lambda: session.scroll(25))

    def test_1_the_status_line_follows_the_license_manager(self):
        for state in ("absent", "signed-out", "signed-in"):
            with self.subTest(state):
                start = len(session.peers.seen)
                session.set_manager(state)
                others = [text for key, text in STATUS.items() if key != state]
                self.shows("status-" + state, [STATUS[state]], absent=others)
                if state != "absent":
                    session.peers.until(lambda v: "manager" in v, HANG, start)
                    requests = session.peers.manager_requests(start)
                    self.assertEqual(set(requests), {'{"op":"status"}'})

    def test_2_a_dropped_wav_shows_its_registrations_and_codes(self):
        Road.wav = os.path.join(folder.name, "session take.wav")
        # 30 s of stereo at 44.1 kHz: a rising tone on the left, pink noise on the right.
        sox("-r", "44100", "-n", "-c", "2", "-b", "16", Road.wav,
            "synth", "30", "sine", "300-3000", "pinknoise", "vol", "0.5")
        Road.report = report = inspect(Road.wav)
        start = len(session.peers.seen)
        session.drop(Road.wav)
        session.peers.until(lambda v: v.get("registry", {}).get("target") == "/match", HANG, start)
        self.assertEqual(session.peers.registry(start), [
            {"method": "GET", "target": "/verify/" + report["audio_sha256"], "content_type": "",
             "body": ""},
            {"method": "GET", "target": "/verify/" + report["file_sha256"], "content_type": "",
             "body": ""},
            {"method": "POST", "target": "/match", "content_type": "application/json",
             "body": compact({"fingerprint": report["fingerprint"]})},
        ])
        self.shows("wav-top", [
            "session take.wav · " + clock(report["seconds"]),
            "AI TRAINING", "Allowed. @ben allows AI training on it.",
            "THIS FILE", "OWNER OF RECORD", "@ana", "Night Drive · track · registered",
            "Registered from their LUMOQ account · reserved from AI training",
            "Signed by LUMOQ: checked here.",
            "THIS RECORDING",
            "The same sound in a different file: re-encoded, trimmed, quieter or cut from a "
            "longer track.",
        ])
        self.scrolled_to_bottom("wav-bottom", [
            "@ben", "Lights Out · stem · registered",
            "Found at 1:02 of their recording, over 12.3 s · 3.0 of 32 bits differ",
            "Registered with a machine's hardware key · AI training allowed",
            "REGISTER AS YOURS", "Already registered by @ben (",
            "Registering adds your claim after theirs, in its history.",
            "REGISTER AS MINE", "CODES",
            "file " + report["file_sha256"],
            "audio " + report["audio_sha256"],
            report["iscc"],
        ])

    def test_3_registering_through_the_form(self):
        self.assertIsNotNone(Road.report, "needs the dropped WAV's result")
        reading = Reading(session.screenshot("form", folder.name))
        title = reading.where("session take")
        terms = reading.where("Licensing terms (optional): https://")
        allow = reading.where("Allow AI training")
        button = reading.where("REGISTER AS MINE")
        self.assertTrue(title and terms and allow and button, reading.text())
        session.focus()
        session.click(title)
        session.keys("ctrl+a")
        session.type("Night Drive (live take)")
        session.click(allow)
        session.click(terms)
        session.type("  https://ana.example/terms ")
        start = len(session.peers.seen)
        session.click(button)
        sent = session.peers.until(is_attest, HANG, start)["manager"]
        self.assertTrue(sent["complete"])
        self.assertEqual(sent["request"], compact({
            "fingerprint": Road.report["fingerprint"], "from": "LUMOQ Fingerprint",
            "kind": "track", "op": "attest", "path": Road.wav,
            "reservation": {"policy": "https://ana.example/terms", "train_ai": "y"},
            "title": "Night Drive (live take)"}))
        self.shows("registered", ["Registered · " + REGISTRATION_ID,
                                  "Anyone can check it: " + VERIFY_ADDRESS],
                   absent=["REGISTER AS MINE"])

    def test_4_a_dropped_mp3_is_fingerprinted_in_the_web_view(self):
        self.assertIsNotNone(Road.report, "needs the WAV's native fingerprint")
        mp3 = os.path.join(folder.name, "session take.mp3")
        sox(Road.wav, "-C", "128", mp3)
        native = inspect(mp3)
        self.assertIsNone(native["fingerprint"])  # no native decoder: the web view's road
        session.scroll(-25)
        start = len(session.peers.seen)
        session.drop(mp3)
        match = session.peers.until(lambda v: v.get("registry", {}).get("target") == "/match",
                                    HANG, start)["registry"]
        self.assertEqual([r["target"] for r in session.peers.registry(start)],
                         ["/verify/" + native["file_sha256"], "/match"])
        heard = words(json.loads(match["body"])["fingerprint"])
        reference = words(Road.report["fingerprint"])
        self.assertLessEqual(abs(len(heard) - len(reference)), 1)
        self.assertLessEqual(best_mean_differing_bits(heard, reference), 3.0)
        self.shows("mp3", ["session take.mp3 · 0:30", "AI TRAINING", "THIS FILE"],
                   again=lambda: session.scroll(-25))

    def test_5_a_file_named_in_latin_1_is_inspected_and_registered_by_its_bytes(self):
        # "café déjà vu.wav" in Latin-1, as old archives hold it: no UTF-8, legal on Linux.
        # Python carries each such byte as a lone surrogate (\udce9 for 0xE9), as the page does.
        legacy = os.fsdecode(os.path.join(os.fsencode(folder.name), b"caf\xe9 d\xe9j\xe0 vu.wav"))
        sox("-r", "44100", "-n", "-c", "1", "-b", "16", legacy, "synth", "10", "sine", "300-900")
        report = inspect(legacy)
        self.assertEqual(report["path"], legacy)
        session.set_manager("signed-in-long-address")
        session.scroll(-25)
        start = len(session.peers.seen)
        session.drop(legacy)
        session.peers.until(lambda v: v.get("registry", {}).get("target") == "/match", HANG, start)
        # The page asked with the hashes and the fingerprint that "inspect" gave for those bytes.
        self.assertEqual([(r["target"], r["body"]) for r in session.peers.registry(start)], [
            ("/verify/" + report["audio_sha256"], ""), ("/verify/" + report["file_sha256"], ""),
            ("/match", compact({"fingerprint": report["fingerprint"]}))])
        self.shows("latin-1-top", ["vu.wav · 0:10", "AI TRAINING", "THIS FILE"],
                   absent=["cannot read", "No such file"], again=lambda: session.scroll(-25))
        reading = self.scrolled_to_bottom("latin-1-form", ["REGISTER AS MINE"])
        button = reading.where("REGISTER AS MINE")
        self.assertTrue(button, reading.text())
        session.focus()
        start = len(session.peers.seen)
        session.click(button)
        sent = session.peers.until(is_attest, HANG, start)["manager"]
        # The License Manager gets the path as the page gave it, the bytes as \udcXX escapes, and
        # reading it back so (as Python's os.fsencode does) opens the same file.
        self.assertIn(r'/caf\udce9 d\udce9j\udce0 vu.wav"', sent["request"])
        claim = json.loads(sent["request"])
        self.assertEqual(claim["path"], legacy)
        self.assertTrue(os.path.isfile(os.fsencode(claim["path"])))
        self.assertEqual(claim["title"], os.fsdecode(b"caf\xe9 d\xe9j\xe0 vu"))  # from the name
        # The long address breaks onto the next lines instead of running past the window's edge
        # (cut there, its second half would be missing).
        self.shows("latin-1-registered", ["Registered · " + REGISTRATION_ID,
                                          "Anyone can check it:", LONG_VERIFY_ADDRESS],
                   absent=["REGISTER AS MINE"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
