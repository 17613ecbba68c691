"""Drop to drawn result in the real application: how long from releasing a dropped file over the
window until its result is on the screen.

    python3 bench/e2e/drop_to_result.py --build build [--drops 5]   (make bench runs it)

It runs the end-to-end test build (lumoq-fingerprint-e2e, with the registry double on the
loopback and the License Manager double signed in, tests/e2e) under a private Xvfb, with the
program and its web process on CPUs 0 and 1 (taskset -c 0,1); the display, the doubles and the
watcher run on the other CPUs when the machine has them. Two files of 4 minutes, made with sox:
a 44.1 kHz stereo WAV (fingerprinted by "inspect") and an MP3 of it at 128 kb/s (fingerprinted
in the web view: read_audio, the web view's decoder, the mono mix and the module).

One drop is timed from the moment the drag's button is released (just before xdotool is asked
to release it) until lumoq-pixel-watch sees the result's first rows drawn: a band of the window
under the name line, which holds only the page's ground colour while the step lines show and
gets marks when the result is drawn. The registry double stamps each request it gets, which
splits the time: until the first lookup request (the file's analysis: inspect, and for the MP3
the web view's fingerprint), the lookup itself, and the drawing after its last answer. The first
MP3 drop also instantiates the module, so it is reported on its own and the rest are the
steady figures. For each MP3 drop the page's own timing of its web-view step (User Timing
measures, read from the program over its stdin and stdout) splits that step further: reading
the bytes ("read_audio" over the bridge), waiting for the module, the web view's decoder, the
mono mix into the module's memory, the module's fingerprint and the Base64 text. Not a Google Benchmark program: the time runs across four processes
and the screen, which only an outside watcher can see.

Targets: medians of the timed drops of at most 0.5 s for the WAV and 1.5 s for the MP3, and at
most 2 s for the page's first MP3 drop. Exits 1 when one is missed."""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path[:0] = [os.path.join(TOP, "tests", "e2e"), os.path.join(TOP, "tests", "shell", "xdnd")]
import xdnd  # noqa: E402
from e2e_session import DROP_POINT, Session  # noqa: E402

TARGETS = {"wav": 0.5, "mp3": 1.5, "first mp3": 2.0}
# Window pixels below the name line, across the AI-training box: ground colour until drawn.
BAND = (24, 445, 470, 60)
GROUND = "08080a"
APP_CPUS = "0,1"


def other_cpus():
    rest = sorted(os.sched_getaffinity(0) - {0, 1})
    return ",".join(map(str, rest)) if rest else None


def make_files(folder):
    wav = os.path.join(folder, "four minutes.wav")
    mp3 = os.path.join(folder, "four minutes.mp3")
    subprocess.run(["sox", "-R", "-r", "44100", "-n", "-c", "2", "-b", "16", wav, "synth",
                    "240", "sine", "300-3000", "pinknoise", "vol", "0.5"], check=True)
    subprocess.run(["sox", "-R", wav, "-C", "128", mp3], check=True)
    return {"wav": wav, "mp3": mp3}


class Watcher:
    """lumoq-pixel-watch over the band: the times at which it turned to ground and to marks."""

    def __init__(self, program, prefix):
        self.process = subprocess.Popen(prefix + [program, *map(str, BAND), GROUND],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.lines = xdnd.Lines(self.process.stdout)
        if self.lines.next(10) != "ready":
            raise RuntimeError("the pixel watcher did not start")

    def next_change(self, state, after, timeout):
        """The time of the first change to `state` at or after `after`."""
        deadline = time.monotonic() + timeout
        while (left := deadline - time.monotonic()) > 0:
            line = self.lines.next(left)
            if line is None:
                break
            at, seen = line.split()
            if seen == state and float(at) >= after:
                return float(at)
        raise RuntimeError(f"the band did not turn to {state} in time")

    def stop(self):
        self.process.stdin.close()
        self.process.wait(timeout=10)
        self.process.stdout.close()


def tree_cpu_seconds(root):
    """CPU seconds (user and system) used so far by the process root and its descendants (the
    web view's processes): a figure that a busy machine distorts less than the wall clock."""
    parents, used = {}, {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue  # it ended meanwhile
        parents[int(entry)] = int(fields[1])
        used[int(entry)] = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    tree, grew = {root}, True
    while grew:
        more = {pid for pid, parent in parents.items() if parent in tree} - tree
        tree |= more
        grew = bool(more)
    return sum(used.get(pid, 0.0) for pid in tree)


def timed_drop(session, watcher, path):
    """One drop: (drop to drawn, drop to first lookup request, lookup, drawing, CPU seconds of
    the program and its web view meanwhile) in seconds."""
    start = len(session.peers.seen)
    cpu_before = tree_cpu_seconds(session.app.pid)
    with xdnd.DragSource([path]) as source:
        with xdnd.button_held():
            xdnd.glide(xdnd.SOURCE_CENTRE, DROP_POINT)
            xdnd.settle(DROP_POINT)
            released = time.monotonic()
        source.wait_for_end(15)
    watcher.next_change("ground", released, 30)  # the step lines replaced the last result
    drawn = watcher.next_change("marks", released, 60)
    cpu = tree_cpu_seconds(session.app.pid) - cpu_before
    session.peers.until(lambda v: v.get("registry", {}).get("target") == "/match", 10, start)
    stamps = [v["registry"]["at"] for v in session.peers.seen[start:] if "registry" in v]
    return (drawn - released, stamps[0] - released, stamps[-1] - stamps[0], drawn - stamps[-1],
            cpu)


def page_split(session):
    """The page's measures of the last web-view step: {step: seconds}, in the page's order."""
    prefix = "fingerprint: "
    return {name[len(prefix):]: ms / 1000 for name, ms in session.page_measures()
            if name.startswith(prefix)}


def split_text(splits):
    """The median of each step over the drops that measured it."""
    steps = list(dict.fromkeys(step for split in splits for step in split))
    return ", ".join(f"{step} {statistics.median(s[step] for s in splits if step in s):.3f} s"
                     for step in steps)


def report(kind, times, splits):
    total = [t[0] for t in times]
    parts = [statistics.median(t[i] for t in times) for i in (1, 2, 3, 4)]
    print(f"{kind}: drop to drawn result, median {statistics.median(total):.3f} s "
          f"(min {min(total):.3f}, max {max(total):.3f}, {len(total)} drops); "
          f"median split: to the lookup {parts[0]:.3f} s, lookup {parts[1]:.3f} s, "
          f"drawing {parts[2]:.3f} s; CPU time of the program and its web view, median "
          f"{parts[3]:.3f} s")
    if any(splits):
        print(f"{kind}: web-view step, median split: {split_text(splits)}")
    return statistics.median(total)


def load_text():
    with open("/proc/loadavg") as f:
        one, five, fifteen = f.read().split()[:3]
    return f"load average {one}, {five}, {fifteen} on {os.cpu_count()} CPUs"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="the build directory")
    parser.add_argument("--drops", type=int, default=5, help="timed drops of each file")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    os.environ.update(
        LUMOQ_E2E_APP=os.path.join(build, "lumoq-fingerprint-e2e"),
        LUMOQ_E2E_PEERS=os.path.join(build, "lumoq-e2e-peers"),
        LUMOQ_DRAG_SOURCE=os.path.join(build, "lumoq-drag-source"))
    os.environ.pop("LUMOQ_E2E_SHOTS", None)
    watcher_program = os.path.join(build, "lumoq-pixel-watch")
    rest = other_cpus()
    if rest:
        os.sched_setaffinity(0, {int(c) for c in rest.split(",")})  # Xvfb and the doubles too
    with tempfile.TemporaryDirectory() as folder:
        files = make_files(folder)
        with Session(app_prefix=["taskset", "-c", APP_CPUS], measures=True) as session:
            session.set_manager("signed-in")
            time.sleep(1)
            watcher = Watcher(watcher_program, [])
            try:
                print(f"before the drops: {load_text()}")
                first_mp3 = timed_drop(session, watcher, files["mp3"])
                print(f"mp3, first drop of the page's life (module instantiated): "
                      f"{first_mp3[0]:.3f} s (CPU {first_mp3[4]:.3f} s); web-view step: "
                      f"{split_text([page_split(session)])}")
                medians = {"first mp3": first_mp3[0]}
                for kind in ("wav", "mp3"):
                    times, splits = [], []
                    for _ in range(args.drops):
                        times.append(timed_drop(session, watcher, files[kind]))
                        splits.append(page_split(session) if kind == "mp3" else {})
                    medians[kind] = report(kind, times, splits)
                print(f"after the drops: {load_text()}")
            finally:
                watcher.stop()
    missed = [k for k, target in TARGETS.items() if medians[k] > target]
    for kind in missed:
        print(f"{kind}: over its target of {TARGETS[kind]} s")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
