"""What a screenshot of the page says, read by tesseract.

The page is light text on a near-black ground in small type, some of it faint; tesseract reads it
best inverted, upscaled and cut to black and white. Each shot is read so at two scalings, and once
not inverted for the dark text of the light button; a phrase counts as shown when any reading
holds it closely enough (OCR confuses I and l, 0 and
O, drops a dot): `holds` compares letters and digits only, case-folded, with those confusions
folded too, and accepts a small share of differing characters."""

import difflib
import os
import re
import subprocess
import tempfile

READINGS = (
    ("-negate", "-resize", "400%", "-threshold", "88%"),
    ("-negate", "-filter", "Triangle", "-resize", "300%", "-threshold", "85%"),
    ("-resize", "300%", "-threshold", "50%"),  # dark text on a light ground: the button
)
CONFUSED = str.maketrans({"l": "i", "1": "i", "|": "i", "!": "i", "0": "o", "5": "s", "8": "b"})


def fold(text):
    """Letters and digits only, lower case, OCR confusions folded."""
    return re.sub(r"[^a-z0-9]", "", text.lower()).translate(CONFUSED)


class Reading:
    """The words of one screenshot, each with its box in the shot's pixels."""

    def __init__(self, png):
        self.words = []  # (text, left, top, width, height, line key)
        with tempfile.TemporaryDirectory() as folder:
            readers = []
            for index, steps in enumerate(READINGS):
                scale = float(steps[steps.index("-resize") + 1].rstrip("%")) / 100
                prepared = os.path.join(folder, f"{index}.png")
                subprocess.run(["convert", png, "-colorspace", "Gray", *steps,
                                prepared], check=True, timeout=60)
                reader = subprocess.Popen(["tesseract", prepared, "-", "--psm", "4", "tsv"],
                                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                          text=True, env={**os.environ, "OMP_THREAD_LIMIT": "1"})
                readers.append((reader, scale, index))
            for reader, scale, index in readers:
                tsv, _ = reader.communicate(timeout=60)
                if reader.returncode != 0:
                    raise RuntimeError("tesseract failed on " + png)
                self._read(tsv, scale, index)

    def _read(self, tsv, scale, reading):
        for row in tsv.splitlines()[1:]:
            cells = row.split("\t")
            if len(cells) < 12 or not cells[11].strip():
                continue
            left, top, width, height = (int(c) / scale for c in cells[6:10])
            line = (reading, cells[2], cells[3], cells[4])  # reading, block, paragraph, line
            self.words.append((cells[11], left, top, width, height, line))

    def lines(self):
        """The text of each line, per reading, in reading order."""
        lines = {}
        for text, *_, line in self.words:
            lines.setdefault(line, []).append(text)
        return [" ".join(words) for words in lines.values()]

    def text(self):
        return "\n".join(self.lines())

    def holds(self, phrase, tolerance=0.12):
        """Whether a line (or two lines together) reads as the phrase, give or take OCR slips."""
        wanted = fold(phrase)
        lines = [fold(line) for line in self.lines()]
        joined = lines + [a + b for a, b in zip(lines, lines[1:])]
        return any(_close(wanted, line, tolerance) for line in joined)

    def where(self, phrase, tolerance=0.12):
        """The middle (x, y), in the shot's pixels, of the run of words on one line that reads
        most like the phrase; None when none is close enough."""
        wanted = fold(phrase)
        by_line = {}
        for word in self.words:
            by_line.setdefault(word[5], []).append(word)
        best, where = 1 - tolerance, None
        for words in by_line.values():
            for start in range(len(words)):
                for end in range(start + 1, len(words) + 1):
                    chosen = words[start:end]
                    ratio = _ratio(wanted, fold("".join(w[0] for w in chosen)))
                    if ratio > best or (where is None and ratio == best):
                        left = min(w[1] for w in chosen)
                        right = max(w[1] + w[3] for w in chosen)
                        top = min(w[2] for w in chosen)
                        bottom = max(w[2] + w[4] for w in chosen)
                        best, where = ratio, (round((left + right) / 2), round((top + bottom) / 2))
        return where


def _ratio(a, b):
    return difflib.SequenceMatcher(None, a, b, autojunk=False).ratio()


def _close(wanted, line, tolerance):
    """Whether some stretch of line matches wanted with at most `tolerance` of it differing."""
    if not wanted:
        return True
    if wanted in line:
        return True
    size = len(wanted)
    if len(line) < size * (1 - tolerance):
        return False
    matcher = difflib.SequenceMatcher(None, line, wanted, autojunk=False)
    matched = sum(block.size for block in matcher.get_matching_blocks())
    if matched < size * (1 - tolerance):
        return False
    best = 0.0
    for start in range(0, max(1, len(line) - size + 1)):
        for width in (size - 1, size, size + 1):
            piece = line[start:start + width]
            best = max(best, _ratio(wanted, piece))
            if best >= 1 - tolerance:
                return True
    return False
