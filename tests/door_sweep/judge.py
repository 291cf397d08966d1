#!/usr/bin/env python3
"""The verdict on one row of the door sweep, from the report its server wrote (door_sweep.cpp).

    judge.py REPORT ROW DOORS PENDING

Fails (exit 1) when no door was swept, when a fault of a door is not one that PENDING lists for the row,
or when a door that DOORS gives to the row was not swept (or not with the function it names). Prints one
line per such fault, one per pending fault seen, one per pending entry that no longer shows (to be taken
off the list), and the row's summary.

DOORS: "FUNCTION | ROW | KIND NAME [| CALLER]" a line: the row that sweeps the function through that
door. The door's "functions:" line must name the function, or CALLER when given (a function a site's own
module calls, swept through a handler of the test module that calls it); an exit's door names the entry
library's exit function, so only the door is checked there. "FUNCTION | - | why" is a function that is no
door of its own.

PENDING: "ROW | KIND NAME | FAULT | why" a line: at that door of that row, a fault line that starts with
FAULT ("platform blocks left", "locks left", "ended by signal 6") is a known one, mended elsewhere.
Lines starting with "#" and blank lines are passed over in both files.
"""
import sys


def rows_of(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                yield [field.strip() for field in line.split("|")]


def read_report(path):
    """{door: {"functions": [...], "faults": [(point, text)], "failed": n}} in the report's order."""
    doors = {}
    current = None
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("door "):
                head, _, rest = line[5:].partition(": ")
                current = doors.setdefault(head, {"functions": [], "faults": [], "line": line})
                if rest.startswith("the clean call did not come back"):
                    current["faults"].append(("N=0", "the clean call did not come back"))
            elif current is not None and line.startswith("  functions: "):
                current["functions"] = line[len("  functions: "):].split()
            elif current is not None and line.startswith("  N="):
                point, _, text = line[2:].partition(": ")
                if not text.startswith("  "):  # a fault's own detail lines ("  open: ...") go with it
                    current["faults"].append((point, text))
    return doors


def main():
    report, row, doors_file, pending_file = sys.argv[1:5]
    doors = read_report(report)
    entries = ((p + [""] * 4)[:4] for p in rows_of(pending_file))
    pending = [(door, fault, why) for r, door, fault, why in entries if r == row]
    problems, known = [], set()
    for door, seen in doors.items():
        for point, text in seen["faults"]:
            match = [p for p in pending if p[0] == door and text.startswith(p[1])]
            if match:
                known.add(match[0])
                print("pending: door %s %s: %s (%s)" % (door, point, text, match[0][2]))
            else:
                problems.append("door %s %s: %s" % (door, point, text))
    for entry in pending:
        if entry not in known:
            print("pending entry no longer seen (take it off tests/door_sweep/pending.txt): %s | %s" % entry[:2])
    for fields in rows_of(doors_file):
        if len(fields) < 3 or fields[1] != row:
            continue
        function, door = fields[0], fields[2]
        caller = fields[3] if len(fields) > 3 else function
        if door not in doors:
            problems.append("%s: door %s not swept" % (function, door))
        elif not door.startswith("exit ") and caller not in doors[door]["functions"]:
            runs = " ".join(doors[door]["functions"])
            problems.append("%s: door %s runs %s, not %s" % (function, door, runs, caller))
    for problem in problems:
        print("FAULT " + problem)
    print("%s: %d doors swept, %d faults, %d pending" % (row, len(doors), len(problems), len(known)))
    return 0 if doors and not problems else 1


if __name__ == "__main__":
    sys.exit(main())
