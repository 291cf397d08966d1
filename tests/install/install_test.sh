#!/usr/bin/env bash
# The install layout: installs the build into a fresh prefix, checks what lies where, then lets the
# build tree's vlserver load the installed libjolv with only the platform's folder on the library path,
# so the suite's libraries can be found only through their RUNPATH. The archiver library stands for an
# outside library of the server, like the platform: it sits in the platform's folder, not in the prefix.
# Last, a host built without sanitizers loads every installed library the same way, unless the build is a
# sanitizer build (BUILD_KIND "sanitized"), whose libraries only a sanitized host can load.
#   install_test.sh BUILD_DIR VLSERVER PLATFORM_LIBRARY ARCHIVER_LIBRARY PLAIN_HOST plain|sanitized
set -euo pipefail
build=$1 vlserver=$2 platform_library=$3 archiver_library=$4 plain_host=$5 build_kind=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/jolv
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$work/install.log"

libraries="libjolv.so libjolv_basetool.so libjolv_qdktool.so libjolv_rtp.so libjolv_se.so libjolv_ue.so libjolv_wkf.so"
[ "$(cd "$prefix/lib" && ls | sort | tr '\n' ' ')" = "$libraries " ] ||
  fail "lib holds $(ls "$prefix/lib" | tr '\n' ' '), expected $libraries"
for lib in $libraries; do
  readelf -d "$prefix/lib/$lib" | grep -q 'RUNPATH.*\[\$ORIGIN\]' || fail "$lib has no RUNPATH \$ORIGIN"
done
for header in jolv_export.h jolv_log.h jolv_ini.h jolv_handler_args.h jolv_preferences.h; do
  [ -f "$prefix/include/jolv/$header" ] || fail "include/jolv/$header is missing"
done
for example in libuxhooks.ini libsvhooks.ini site.cfg; do
  [ -f "$prefix/share/jolv/examples/$example" ] || fail "share/jolv/examples/$example is missing"
done
if find "$prefix" -name 'libvelmora*' -o -name 'libl7z*' -o -name 'libvlhost*' -o -name 'vlserver' -o -name 'test_*' | grep -q .; then
  fail "the stand-in, the host or tests were installed"
fi
if [ -d "$prefix/bin" ]; then
  for program in "$prefix"/bin/*; do
    readelf -d "$program" | grep -q 'RUNPATH.*\[\$ORIGIN/../lib\]' || fail "$program has no RUNPATH \$ORIGIN/../lib"
  done
fi

mkdir "$work/platform" "$work/tmp"
cp "$platform_library" "$archiver_library" "$work/platform/"
export LD_LIBRARY_PATH="$work/platform" JOLV_CONFIG="$prefix/share/jolv/examples" TEMP="$work/tmp"
export ASAN_OPTIONS=detect_leaks=0 LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/ld"
unset JOLV_LIBUXHOOKS_INI JOLV_LIBSVHOOKS_INI JOLV_LOCAL VL_TMP_DIR
"$vlserver" --site "$prefix/share/jolv/examples/site.cfg" "$prefix/lib/libjolv.so" > "$work/out.txt" 2>&1 ||
  { cat "$work/out.txt"; fail "vlserver did not start the installed suite"; }
unset LD_DEBUG
grep -q "registered (status 0)" "$work/out.txt" || { cat "$work/out.txt"; fail "no registration"; }
grep -q "^exit     libjolv UX_new_item_id" "$work/out.txt" || { cat "$work/out.txt"; fail "the exits are not listed"; }
grep -q "JOLV Workflow Handlers" "$work"/tmp/*.log || fail "libjolv_wkf was not loaded and checked at start-up"
for lib in libjolv_basetool libjolv_qdktool libjolv_wkf libjolv_se; do
  grep -hq "calling init: $prefix/lib/$lib.so" "$work"/ld.* || fail "$lib.so was not loaded from $prefix/lib"
done
if grep -h "calling init: " "$work"/ld.* | grep -v "$prefix/lib/" | grep -q "/libjolv"; then
  fail "a suite library was loaded from outside the prefix"
fi

if [ "$build_kind" = plain ]; then
  unset ASAN_OPTIONS
  installed=()
  for lib in $libraries; do installed+=("$prefix/lib/$lib"); done
  "$plain_host" "${installed[@]}" > "$work/plain.txt" 2>&1 ||
    { cat "$work/plain.txt"; fail "a host built without sanitizers cannot load the installed libraries"; }
  echo "the installed libraries load into a host built without sanitizers"
else
  echo "a sanitizer build: its libraries load only into a sanitized host, the plain host is not tried"
fi
echo "install layout and start from $prefix: ok"
