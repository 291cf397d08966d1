#!/usr/bin/env bash
# Runs the stand-in server on the demo site, then shows the suite's log file.
set -euo pipefail
DEMO=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$DEMO/../build}" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

export JOLV_CONFIG="$DEMO" TEMP="$WORK" VL_TMP_DIR="$WORK"
export LD_LIBRARY_PATH="$BUILD/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export ASAN_OPTIONS=detect_leaks=0

echo "== vlserver on the demo site (configuration in demo/)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --fire UX_new_item_id --fire UX_new_revision_id; then
  echo "(the server did not start the suite: see its log below)"
fi

# Each area of the suite shows its own work in a step of its own (demo/steps/NN-topic.sh, in name
# order); a step sees DEMO, BUILD and WORK and runs vlserver as above.
for step in "$DEMO"/steps/*.sh; do
  [ -e "$step" ] || break
  echo
  # shellcheck source=/dev/null
  source "$step"
done
echo
echo "== the suite's log file"
for log in "$WORK"/*.log; do
  [ -e "$log" ] || { echo "(no log file written)"; break; }
  sed "s|$WORK|\$TEMP|g" "$log"
done
