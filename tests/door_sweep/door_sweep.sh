#!/usr/bin/env bash
# One row of the allocation sweep of the doors (door_sweep.cpp): ROW is a demo step (demo/steps/ROW.sh),
# sourced as demo/run.sh sources it but with vlserver_door_sweep as its vlserver, or "registration", the
# demo's start-up with the registration's doors and the naming exits swept. Passes when every swept door
# holds at every point, and at least one door was swept.
#   door_sweep.sh ROW BUILD_DIR VLSERVER_DOOR_SWEEP
set -uo pipefail
ROW=$1
REAL_BUILD=$(cd "$2" && pwd)
SWEEP_SERVER=$(readlink -f "$3")
DEMO=$(cd "$(dirname "$0")/../../demo" && pwd)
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
# A small call at every point, a large one at 8 (the start-up's, whose every child loads the suite, at 6):
# the whole sweep stays within a few CPU-minutes of the sanitizer build.
export JOLVTEST_SWEEP_POINTS=${JOLVTEST_SWEEP_POINTS:-8}
# Leaks are the sweep's to find, in each child (LeakSanitizer's check when the call is back); the server's
# own exit is not checked.
export ASAN_OPTIONS=detect_leaks=1:leak_check_at_exit=0:abort_on_error=0:quarantine_size_mb=0:malloc_context_size=4
: >"$JOLVTEST_SWEEP_REPORT"
if [ "$ROW" = registration ]; then
  JOLVTEST_SWEEP_DOORS="register,registration exit,property callbacks,exit" JOLVTEST_SWEEP_POINTS=6 \
    "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --fire UX_new_item_id --fire UX_new_revision_id >/dev/null
else
  step="$DEMO/steps/$ROW.sh"
  [ -f "$step" ] || { echo "door_sweep.sh: no demo step $ROW"; exit 2; }
  # shellcheck source=/dev/null
  (source "$step") >/dev/null 2>&1
fi
cat "$JOLVTEST_SWEEP_REPORT"
doors=$(grep -c '^door ' "$JOLVTEST_SWEEP_REPORT")
faulty=$(grep '^door ' "$JOLVTEST_SWEEP_REPORT" | grep -vc ' 0 failed' || true)
echo "$ROW: $doors doors swept, $faulty with faults"
[ "$doors" -gt 0 ] && [ "$faulty" -eq 0 ]
