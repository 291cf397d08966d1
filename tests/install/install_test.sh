#!/usr/bin/env bash
# The install. In a build without sanitizers it runs the README's worked example as written (the block
# after "<!-- install-example: install and run -->", from a folder where build-release is this build, with
# HOME in a fresh folder): the suite installed into ~/jolv and the stand-in platform (component
# "platform") into ~/velmora, vlserver started on the installed examples, both batch programs run on a
# copy of the example site. A sanitizer build (BUILD_KIND "sanitized") installs the same two prefixes
# itself and starts its own vlserver, since only a sanitized host can load its libraries.
# Then it checks what lies where, that start-up loaded every suite library from the prefix and none from
# elsewhere, the platform's libraries from their own folder, and that start-up logged no warning. Last, in
# a build without sanitizers, a host built without them loads every installed library.
#   install_test.sh BUILD_DIR README VLSERVER PLAIN_HOST plain|sanitized
set -euo pipefail
build=$1 readme=$2 vlserver=$3 plain_host=$4 build_kind=$5
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
prefix=$home/jolv platform=$home/velmora try=$home/jolv-try
examples=$prefix/share/jolv/examples
fail() { echo "FAIL: $*"; exit 1; }
show() { for f in "$@"; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done; return 0; }

mkdir -p "$home" "$work/repo"
unset LD_LIBRARY_PATH JOLV_CONFIG JOLV_LOCAL JOLV_LIBUXHOOKS_INI JOLV_LIBSVHOOKS_INI VL_TMP_DIR TMP VL_SITE VL_USER \
      VL_PASSWORD_FILE VL_BIN
if [ "$build_kind" = plain ]; then
  sed -n '/^<!-- install-example: install and run -->$/,/^<!-- \/install-example -->$/p' "$readme" |
    sed '1,/^```sh$/d; /^```$/,$d' > "$work/example.sh"
  grep -q 'cmake --install build-release' "$work/example.sh" || fail "no worked example found in $readme"
  ln -s "$build" "$work/repo/build-release"
  (cd "$work/repo" && HOME=$home LD_DEBUG=libs LD_DEBUG_OUTPUT=$work/ld bash -euo pipefail "$work/example.sh") \
    > "$work/out.txt" 2>&1 || { show "$work/example.sh" "$work/out.txt" "$try"/*.log; fail "the README's worked example did not run"; }
  start_output=$work/out.txt
  grep -q "^call     JOLV_StatusManager: status 0," "$start_output" || { show "$start_output"; fail "the status manager call failed"; }
  [ -s "$try/purge.log" ] || fail "jolv_purge_dataset wrote no result log"
  grep -q '^V1;' "$try/volumes.txt" || { show "$try/volumes.txt"; fail "jolv_change_volumes listed no volume"; }
  [ -s "$try/volumes.log" ] || fail "the dry run of jolv_change_volumes wrote no log"
else
  cmake --install "$build" --prefix "$prefix" > "$work/install.log"
  cmake --install "$build" --component platform --prefix "$platform" >> "$work/install.log"
  mkdir -p "$try"
  (cd "$try" && LD_LIBRARY_PATH=$platform/lib JOLV_CONFIG=$examples TEMP=$try ASAN_OPTIONS=detect_leaks=0 \
     LD_DEBUG=libs LD_DEBUG_OUTPUT=$work/ld "$vlserver" --site "$examples/site.cfg" "$prefix/lib/libjolv.so") \
    > "$work/out.txt" 2>&1 || { show "$work/out.txt"; fail "vlserver did not start the installed suite"; }
  start_output=$work/out.txt
fi

# What lies where.
libraries="libjolv.so libjolv_basetool.so libjolv_qdktool.so libjolv_rtp.so libjolv_se.so libjolv_ue.so libjolv_wkf.so"
[ "$(cd "$prefix/lib" && ls | sort | tr '\n' ' ')" = "$libraries " ] ||
  fail "lib holds $(ls "$prefix/lib" | tr '\n' ' '), expected $libraries"
for lib in $libraries; do
  readelf -d "$prefix/lib/$lib" | grep -q 'RUNPATH.*\[\$ORIGIN\]' || fail "$lib has no RUNPATH \$ORIGIN"
done
for header in jolv_export.h jolv_log.h jolv_ini.h jolv_handler_args.h jolv_preferences.h; do
  [ -f "$prefix/include/jolv/$header" ] || fail "include/jolv/$header is missing"
done
for example in libuxhooks.ini libsvhooks.ini jolv_statusmanager.ini site.cfg purge_input.txt volumes_modify.txt; do
  [ -f "$examples/$example" ] || fail "share/jolv/examples/$example is missing"
done
if grep -v '^[#;]' "$examples"/*.ini | grep -q libjolv_demo; then
  fail "an installed example names libjolv_demo, which is not installed"
fi
mkdir "$work/examples-root" && ln -s "$examples" "$work/examples-root/demo"
python3 "$source_dir/scripts/check-demo-ini" "$work/examples-root" || fail "a numbered series of the examples has a gap"
if find "$prefix" -name 'libvelmora*' -o -name 'libl7z*' -o -name 'libvlhost*' -o -name 'vlserver' -o -name 'test_*' |
   grep -q .; then
  fail "the stand-in, the host or tests were installed with the suite"
fi
for program in "$prefix"/bin/*; do
  readelf -d "$program" | grep -q 'RUNPATH.*\[\$ORIGIN/../lib\]' || fail "$program has no RUNPATH \$ORIGIN/../lib"
done
[ "$(cd "$platform/lib" && ls | sort | tr '\n' ' ')" = "libl7z.so libvelmora.so libvlhost.so " ] ||
  fail "the platform's lib holds $(ls "$platform/lib" | tr '\n' ' ')"
[ "$(cd "$platform/bin" && ls | sort | tr '\n' ' ')" = "vl_mail_smtp vlserver " ] ||
  fail "the platform's bin holds $(ls "$platform/bin" | tr '\n' ' ')"

# Start-up: registered, every standard library loaded from the prefix, none of the suite from elsewhere,
# the platform's libraries from their folder, and no warning.
server_logs=("$try"/vlserver_JOLV_*.log)
[ -f "${server_logs[0]}" ] || fail "vlserver wrote no log into $try"
grep -q "registered (status 0)" "$start_output" || { show "$start_output"; fail "no registration"; }
grep -q "^exit     libjolv UX_new_item_id" "$start_output" || { show "$start_output"; fail "the exits are not listed"; }
grep -q "JOLV Workflow Handlers" "${server_logs[@]}" || fail "libjolv_wkf was not loaded and checked at start-up"
# (the output holds the batch programs' reports too, among them a warning for the unknown item of
# purge_input.txt: only the start-up's forms count there)
if grep -i -E 'warning|\*\*\* Reason' "${server_logs[@]}" ||
   grep -E "can't load|VersionInfo|DYNREG: Warning|\*\*\* (Warning|WARNING|Reason)" "$start_output"; then
  fail "start-up on the installed examples logged a warning"
fi
# every library that any process of the run loaded, as one path each (DIR/bin/../lib as DIR/lib)
grep -h "calling init: " "$work"/ld.* | sed -e 's|^.*calling init: ||' -e 's|/[^/]*/\.\./|/|g' | sort -u > "$work/loaded"
for lib in libjolv_basetool libjolv_qdktool libjolv_wkf libjolv_rtp libjolv_se libjolv_ue; do
  grep -qx "$prefix/lib/$lib.so" "$work/loaded" || fail "$lib.so was not loaded from $prefix/lib"
done
if grep -v "^$prefix/lib/" "$work/loaded" | grep "/libjolv"; then
  fail "a suite library was loaded from outside the prefix"
fi
for lib in libvelmora libl7z libvlhost; do
  grep -qx "$platform/lib/$lib.so" "$work/loaded" || fail "$lib.so was not loaded from $platform/lib"
done
if grep -E '/(libvelmora|libl7z|libvlhost)\.so' "$work/loaded" | grep -v "^$platform/lib/"; then
  fail "a platform library was loaded from outside its folder"
fi

if [ "$build_kind" = plain ]; then
  installed=()
  for lib in $libraries; do installed+=("$prefix/lib/$lib"); done
  LD_LIBRARY_PATH=$platform/lib "$plain_host" "${installed[@]}" > "$work/plain.txt" 2>&1 ||
    { show "$work/plain.txt"; fail "a host built without sanitizers cannot load the installed libraries"; }
  echo "the README's worked example ran; the installed libraries load into a host built without sanitizers"
else
  echo "a sanitizer build: its own vlserver started the installed suite; the README's example and the plain host are not tried"
fi
echo "install layout and start from $prefix: ok"
