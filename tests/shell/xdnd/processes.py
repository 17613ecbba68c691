"""What a failed window or end-to-end test says about the program's processes, read from /proc."""

import os


def descendants(pid):
    """The process and all its descendants, parents first."""
    children = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, queue = [], [pid]
    while queue:
        found.append(queue.pop(0))
        queue.extend(children.get(found[-1], []))
    return found


def command_of(pid):
    """The process's command name; empty once it is gone."""
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except OSError:
        return ""


def state_of(pid):
    """A process's state letter (R, S, D, Z…) with its user and system CPU ticks."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return f"state {fields[0]} utime {fields[11]} stime {fields[12]}"
    except OSError:
        return "gone"


def described(pid):
    """One line for the process and each of its descendants: pid, command and state."""
    return [f"{p} {command_of(p)} {state_of(p)}" for p in descendants(pid)]
