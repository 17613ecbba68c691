#!/usr/bin/env python3
"""The house plan of src/, checked on every '#include "..."': an include may only go down.

Floors, top to bottom (folders on one floor do not include each other):
  app/  ->  shell/, commands/  ->  registry/, manager/  ->  runtime/, call/  ->  json/  ->  sdk
Inside shell/ the rooms go down the same way: assets/ -> bridge/ -> builtins/ -> window/.
The headers beside shell/shell.hpp are the rooms' common vocabulary, open to every room;
shell.cpp, which puts the rooms together, is included by none of them.

Usage: include_floors.py <src directory>; prints every include that goes up or sideways and
ends with status 1 when there is one.
"""
import pathlib
import re
import sys

FLOORS = [["app"], ["shell", "commands"], ["registry", "manager"], ["runtime", "call"], ["json"],
          ["lumoq"]]  # "lumoq/..." is the SDK's public headers
ROOMS = [["assets"], ["bridge"], ["builtins"], ["window"], ["icon"]]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def rank(table, name):
    for level, names in enumerate(table):
        if name in names:
            return level
    return None


def wrong(source_parts, target):
    """Why this include breaks the plan, or None. Both are paths relative to src/."""
    target_parts = target.split("/")
    if len(target_parts) < 2:
        return None  # a file beside the includer, or a generated one
    mine, theirs = rank(FLOORS, source_parts[0]), rank(FLOORS, target_parts[0])
    if theirs is None:
        return None
    if mine is None:
        return "from a folder outside the plan"
    if source_parts[0] != target_parts[0]:
        return None if theirs > mine else "up or sideways, floor to floor"
    if source_parts[0] != "shell" or len(source_parts) < 3 or len(target_parts) < 3:
        return None  # within one folder, or a room using the shell's vocabulary
    my_room, their_room = rank(ROOMS, source_parts[1]), rank(ROOMS, target_parts[1])
    if my_room is None or their_room is None or my_room == their_room:
        return None
    return None if their_room > my_room else "up, room to room"


def main(src):
    root = pathlib.Path(src)
    faults = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".cpp", ".hpp", ".h", ".c"):
            continue
        parts = path.relative_to(root).parts
        for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if target.split("/")[0] == "shell" and target.endswith("shell.cpp"):
                faults.append(f"{path}: includes {target}")
                continue
            why = wrong(parts, target)
            if why:
                faults.append(f"{path}: includes {target} ({why})")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "src"))
