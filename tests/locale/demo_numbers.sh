#!/usr/bin/env bash
# The demo's numbers under a locale: vlserver on the demo site, in a process that has taken the locale (the
# preload library), shows the weights of the bracket 001520/A and of its BOM line as it shows them in the C
# locale ("12,50" and "3,25": the demo's number format 8.2 and its decimal comma).
#   demo_numbers.sh <locale> <preload list> <build dir> <demo dir>
set -euo pipefail
locale=$1 preload=$2 build=$3 demo=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export JOLV_CONFIG="$demo" TEMP="$work" VL_TMP_DIR="$work" ASAN_OPTIONS=detect_leaks=0
export LD_LIBRARY_PATH="$build/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
gets=(--get GadgetRevision.jolv_weight 001520/A --get GadgetRevision.jolv_form_weight 001520/A
      --get BOMLine.jolv_weight bracket-line)
"$build/bin/vlserver" --site "$demo/site.cfg" "${gets[@]}" | grep '^get ' > "$work/c.txt"
LC_ALL=$locale LD_PRELOAD=$preload "$build/bin/vlserver" --site "$demo/site.cfg" "${gets[@]}" |
  grep '^get ' > "$work/locale.txt"
cat "$work/locale.txt"
diff "$work/c.txt" "$work/locale.txt"
for value in '"12,50"' '"3,25"'; do
  grep -q "value $value" "$work/locale.txt" || { echo "demo_numbers.sh: no value $value under $locale" >&2; exit 1; }
done
