#!/usr/bin/env bash
# One row of the allocation sweep of the doors (door_sweep.cpp): ROW is a demo step (demo/steps/ROW.sh) or a
# row of the sweep's own (tests/door_sweep/rows/ROW.sh: the doors no demo step reaches), sourced as
# demo/run.sh sources a step but with vlserver_door_sweep as its vlserver, or "registration", the demo's
# start-up with the registration's doors and the naming exits swept. Passes when every swept door holds at
# every point but for the faults tests/door_sweep/pending.txt lists for the row, at least one door was
# swept, and every door tests/door_sweep/doors.txt gives to the row was swept (judge.py).
#   door_sweep.sh ROW BUILD_DIR VLSERVER_DOOR_SWEEP
set -uo pipefail
ROW=$1
REAL_BUILD=$(cd "$2" && pwd)
SWEEP_SERVER=$(readlink -f "$3")
SWEEP=$(cd "$(dirname "$0")" && pwd)
DEMO=$(cd "$SWEEP/../../demo" && pwd)
ROOT=$(mktemp -d)
trap 'rm -rf "$ROOT"' EXIT
WORK="$ROOT/work"
BUILD="$ROOT/build"
mkdir -p "$WORK" "$BUILD/bin"
# The step's build folder: the real one's programs and libraries, with the sweeping server as vlserver.
for program in "$REAL_BUILD"/bin/*; do ln -s "$program" "$BUILD/bin/"; done
ln -sf "$SWEEP_SERVER" "$BUILD/bin/vlserver"
ln -s "$REAL_BUILD/lib" "$BUILD/lib"
export JOLV_CONFIG="$DEMO" TEMP="$WORK" VL_TMP_DIR="$WORK"
export LD_LIBRARY_PATH="$BUILD/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export JOLVTEST_SWEEP_REPORT="$ROOT/report"
# A small call at every point, a large one at 64 (the start-up's, whose every child loads the suite, at 8):
# the whole sweep stays within a few CPU-minutes of the sanitizer build.
# Decision D-TST-600: 64 points a door, 8 at the start-up
export JOLVTEST_SWEEP_POINTS=${JOLVTEST_SWEEP_POINTS:-64}
# Leaks are the sweep's to find, in each child (LeakSanitizer's check when the call is back); the server's
# own exit is not checked.
export ASAN_OPTIONS=detect_leaks=1:leak_check_at_exit=0:abort_on_error=0:quarantine_size_mb=0:malloc_context_size=4
: >"$JOLVTEST_SWEEP_REPORT"
if [ "$ROW" = registration ]; then
  JOLVTEST_SWEEP_DOORS="register,registration exit,property callbacks,exit" JOLVTEST_SWEEP_POINTS=8 \
    "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --fire UX_new_item_id --fire UX_new_revision_id >/dev/null
else
  step="$DEMO/steps/$ROW.sh"
  [ -f "$step" ] || step="$SWEEP/rows/$ROW.sh"
  [ -f "$step" ] || { echo "door_sweep.sh: no demo step or sweep row $ROW"; exit 2; }
  # A step that works on what an earlier step wrote under WORK gets it from that step, run first with the
  # real vlserver, unswept.
  case "$ROW" in
    76-user-exits-dispatcher-siblings|77-user-exits-dispatcher-post-action) before=75-user-exits-task-decisions ;;
    *) before= ;;
  esac
  if [ -n "$before" ]; then
    # shellcheck source=/dev/null
    (BUILD="$REAL_BUILD"; unset JOLVTEST_SWEEP_REPORT; source "$DEMO/steps/$before.sh") >/dev/null 2>&1
  fi
  # shellcheck source=/dev/null
  (source "$step") >/dev/null 2>&1
fi
cat "$JOLVTEST_SWEEP_REPORT"
python3 "$SWEEP/judge.py" "$JOLVTEST_SWEEP_REPORT" "$ROW" "$SWEEP/doors.txt" "$SWEEP/pending.txt"
