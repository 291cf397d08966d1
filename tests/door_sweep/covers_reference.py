#!/usr/bin/env python3
"""The door sweep's rows cover the reference: every function the reference must hold
(scripts/check-config --list, its "export" lines: each handler, rule handler, exit, method action,
runtime property, user service and function a site's own module calls) stands in
tests/door_sweep/doors.txt with the row that sweeps it, or with "-" and why it is no door of its own;
every function there is one of those, and every row named there is a demo step or a row of the sweep's
own (tests/door_sweep/rows/). Each row checks, when it runs, that it swept the doors given to it here
(judge.py); so each function is swept when every row passes.

    covers_reference.py ROOT
"""
import os
import subprocess
import sys


def main():
    root = sys.argv[1]
    listing = subprocess.run([sys.executable, os.path.join(root, "scripts", "check-config"), "--list", root],
                             capture_output=True, text=True, check=True).stdout
    exports = {line.split()[1] for line in listing.splitlines() if line.startswith("export ")}
    doors_file = os.path.join(root, "tests", "door_sweep", "doors.txt")
    listed, problems = {}, []
    with open(doors_file, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = [field.strip() for field in line.split("|")]
            if len(fields) < 3 or not fields[2]:
                problems.append("doors.txt:%d: not FUNCTION | ROW | DOOR (or FUNCTION | - | why)" % number)
                continue
            if fields[0] in listed:
                problems.append("doors.txt:%d: %s stands twice" % (number, fields[0]))
            listed[fields[0]] = fields[1]
    for function in sorted(exports - set(listed)):
        problems.append("%s: in the reference, but no row of the door sweep sweeps it (doors.txt)" % function)
    for function in sorted(set(listed) - exports):
        problems.append("%s: in doors.txt, but not a function the reference lists" % function)
    for function, row in sorted(listed.items()):
        if row in ("-", "registration"):
            continue
        steps = [os.path.join(root, "demo", "steps", row + ".sh"),
                 os.path.join(root, "tests", "door_sweep", "rows", row + ".sh")]
        if not any(os.path.isfile(step) for step in steps):
            problems.append("%s: its row %s is neither a demo step nor a row of the sweep" % (function, row))
    for problem in problems:
        print(problem)
    swept = sum(1 for row in listed.values() if row != "-")
    print("%d functions of the reference, %d swept through a door, %d no door of their own, %d problems"
          % (len(exports), swept, len(listed) - swept, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
