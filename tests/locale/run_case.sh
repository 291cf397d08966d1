#!/usr/bin/env bash
# One case of the locale step: every test of the binary that the GoogleTest filter selects, each in a process
# of its own (as CTest runs them), with LC_ALL set to the locale and the preload library that makes the
# process take it (jolv_test_locale.so; any sanitizer runtime that must come first is in the preload list).
#   run_case.sh <locale> <preload list> <test binary> <filter>
# Fails when the filter selects no test, when any test fails, or when the locale cannot be taken.
set -euo pipefail
locale=$1 preload=$2 binary=$3 filter=$4
# The listing runs in the C locale: "Suite." lines, then "  Test" lines (a "  # GetParam()" note after them).
mapfile -t names < <("$binary" --gtest_list_tests --gtest_filter="$filter" |
  awk '/^[^ ]/ { suite = $1 } /^  [^ ]/ { print suite $1 }')
if [ ${#names[@]} -eq 0 ]; then
  echo "run_case.sh: the filter $filter selects no test of $binary" >&2
  exit 1
fi
failed=()
for name in "${names[@]}"; do
  if ! LC_ALL=$locale LD_PRELOAD=$preload "$binary" --gtest_filter="$name" --gtest_brief=1; then
    failed+=("$name")
  fi
done
echo "run_case.sh: ${#names[@]} tests under $locale, ${#failed[@]} failed${failed:+: ${failed[*]}}"
[ ${#failed[@]} -eq 0 ]
