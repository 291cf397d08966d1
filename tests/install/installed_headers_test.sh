#!/usr/bin/env bash
# Every installed header compiles alone against the two prefixes of the install, the suite's and the
# stand-in platform's (component "platform"): none includes a header the install lacks. A case of its own
# beside install_test.sh, which checks the rest of the install, so that neither runs long; the headers are
# dealt out to SHARDS cases by their place in the sorted list, this one compiling those of place SHARD
# (counted from 0) modulo SHARDS, so that no case runs long either.
#   installed_headers_test.sh BUILD_DIR CXX [SHARD SHARDS]
set -euo pipefail
build=$1 cxx=$2 shard=${3:-0} shards=${4:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/jolv platform=$work/velmora
fail() { echo "FAIL: $*"; exit 1; }
show() { for f in "$@"; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done; return 0; }

unset CPATH C_INCLUDE_PATH CPLUS_INCLUDE_PATH CXXFLAGS
cmake --install "$build" --prefix "$prefix" > "$work/install.log"
cmake --install "$build" --component platform --prefix "$platform" >> "$work/install.log"
place=0 compiled=0
for header in "$prefix"/include/jolv/* "$platform"/include/velmora/*; do
  place=$((place + 1))
  [ $(((place - 1) % shards)) -eq "$shard" ] || continue
  compiled=$((compiled + 1))
  name=${header#*/include/}
  printf '#include <%s>\n' "$name" |
    "$cxx" -x c++ -std=c++17 -Wall -Wextra -Werror -fsyntax-only -I"$prefix/include" -I"$platform/include" - \
    > "$work/header.txt" 2>&1 || { show "$work/header.txt"; fail "$name does not compile alone against the installed prefixes"; }
done
[ "$compiled" -gt 0 ] || fail "no header of place $shard modulo $shards among the $place installed"
echo "$compiled of the $place installed headers (place $shard modulo $shards) compile alone against" \
  "$prefix/include and $platform/include: ok"
