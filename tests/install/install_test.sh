#!/usr/bin/env bash
# The install. In a build without sanitizers it runs the README's worked example as written (the block
# after "<!-- install-example: install and run -->", from a folder where build-release is this build, with
# HOME in a fresh folder): the suite installed into ~/jolv and the stand-in platform (component
# "platform") into ~/velmora, vlserver started on the installed examples, both batch programs run on a
# copy of the example site. A sanitizer build (BUILD_KIND "sanitized") installs the same two prefixes
# itself and starts its own vlserver, since only a sanitized host can load its libraries.
# Then it checks what lies where (that every installed header compiles alone against the two prefixes is
# the case of installed_headers_test.sh), that start-up loaded every suite library from the prefix and
# none from elsewhere, the platform's libraries from their own folder, and that start-up logged no warning.
# Then it builds the installed example of a site's own module (share/jolv/examples/site_module) from the
# two prefixes alone, once through the CMake package (find_package(jolv)) and once through pkg-config,
# with the compiler CXX and without sanitizers, registers each build in a copy of the example registration
# files and runs its handler through vlserver (the installed one; in a sanitizer build the build's, into
# which a module built without sanitizers loads as well). Last, in a build without sanitizers, a host built
# without them loads every installed library.
#   install_test.sh BUILD_DIR README VLSERVER PLAIN_HOST plain|sanitized CXX
set -euo pipefail
build=$1 readme=$2 vlserver=$3 plain_host=$4 build_kind=$5 cxx=$6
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
      VL_PASSWORD_FILE VL_BIN CPATH C_INCLUDE_PATH CPLUS_INCLUDE_PATH LIBRARY_PATH CMAKE_PREFIX_PATH PKG_CONFIG_PATH \
      Velmora_ROOT CXXFLAGS LDFLAGS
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
listing() { (cd "$1" && ls -p | sort | tr '\n' ' '); }
libraries="libjolv.so libjolv_basetool.so libjolv_qdktool.so libjolv_rtp.so libjolv_se.so libjolv_ue.so libjolv_wkf.so"
[ "$(listing "$prefix/lib")" = "cmake/ $libraries pkgconfig/ " ] ||
  fail "lib holds $(listing "$prefix/lib"), expected cmake/ $libraries pkgconfig/"
for lib in $libraries; do
  readelf -d "$prefix/lib/$lib" | grep -q 'RUNPATH.*\[\$ORIGIN\]' || fail "$lib has no RUNPATH \$ORIGIN"
done
for header in jolv_export.h jolv_log.h jolv_ini.h jolv_handler_args.h jolv_preferences.h jolv_ah_arguments.h \
              jolv_bom_handlers.h jolv_job_item.h; do
  [ -f "$prefix/include/jolv/$header" ] || fail "include/jolv/$header is missing"
done
[ "$(listing "$prefix/include")" = "jolv/ " ] || fail "include holds $(listing "$prefix/include")"
# The development files: the CMake package, a pkg-config file per library a module links, and the
# platform's own; none names a folder of this machine (the prefixes may move).
[ "$(listing "$prefix/lib/cmake/jolv" | sed 's/jolvTargets-[a-z]*\.cmake //')" = \
  "FindVelmora.cmake jolvConfig.cmake jolvConfigVersion.cmake jolvTargets.cmake " ] ||
  fail "lib/cmake/jolv holds $(listing "$prefix/lib/cmake/jolv")"
[ "$(listing "$prefix/lib/pkgconfig")" = "libjolv_basetool.pc libjolv_qdktool.pc libjolv_se.pc libjolv_wkf.pc " ] ||
  fail "lib/pkgconfig holds $(listing "$prefix/lib/pkgconfig")"
if grep -r -e "$home" -e "$source_dir" -e "$build" "$prefix/lib/cmake" "$prefix/lib/pkgconfig" "$platform/lib/pkgconfig"; then
  fail "a package file names a folder of this machine"
fi
# The installed programs and libraries name no folder of the source tree either (a __FILE__ is the path in
# the tree). A sanitizer build's instrumentation records its sources' paths itself: the plain build only.
if [ "$build_kind" = plain ]; then
  for file in "$prefix"/bin/* "$prefix"/lib/*.so; do
    objcopy --strip-debug "$file" "$work/stripped"
    if strings -a "$work/stripped" | grep -F "$source_dir/"; then
      fail "${file#"$prefix"/} names the source folder $source_dir"
    fi
  done
fi
[ -f "$platform/include/velmora/wkf.h" ] || fail "the platform's include/velmora/wkf.h is missing"
[ "$(listing "$platform/include")" = "velmora/ " ] || fail "the platform's include holds $(listing "$platform/include")"
if ls "$platform/include/velmora" | grep testing; then fail "the stand-in's test control headers were installed"; fi
# (That every installed header compiles alone against the two prefixes: installed_headers_test.sh.)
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
[ "$(listing "$platform/lib")" = "libl7z.so libvelmora.so libvlhost.so pkgconfig/ " ] ||
  fail "the platform's lib holds $(listing "$platform/lib")"
[ "$(listing "$platform/lib/pkgconfig")" = "libvelmora.pc " ] ||
  fail "the platform's lib/pkgconfig holds $(listing "$platform/lib/pkgconfig")"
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

# A site's own module: the installed example built from the two prefixes alone, through the CMake package
# and through pkg-config, registered under [AddonModulCheck] and as the next action handler in a copy of
# the example registration files, and its handler run by vlserver on the example site's first job.
module_source=$examples/site_module
[ -f "$module_source/CMakeLists.txt" ] && [ -f "$module_source/site_hello.cpp" ] ||
  fail "share/jolv/examples/site_module is missing"
server=$platform/bin/vlserver
[ "$build_kind" = plain ] || server=$vlserver
cmake -S "$module_source" -B "$work/module-cmake" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
      -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" -DCMAKE_PREFIX_PATH="$prefix" -DVelmora_ROOT="$platform" \
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF > "$work/module-cmake.txt" 2>&1 &&
  cmake --build "$work/module-cmake" >> "$work/module-cmake.txt" 2>&1 ||
  { show "$work/module-cmake.txt"; fail "the example module did not build with find_package(jolv)"; }
if grep -e "$source_dir" -e "$build" "$work/module-cmake/build.ninja"; then
  fail "the example module's build reached into the source or build tree"
fi
mkdir "$work/module-pkgconfig"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig:$platform/lib/pkgconfig
module_flags=$(pkg-config --cflags --libs libjolv_wkf libjolv_qdktool libjolv_basetool) &&
  module_libdir=$(pkg-config --variable=libdir libjolv_wkf) || fail "pkg-config does not know the suite's libraries"
# shellcheck disable=SC2086 # the flags are words
"$cxx" -std=c++17 -Wall -Wextra -Werror -fPIC -shared -fvisibility=hidden -Wl,--no-undefined \
  -o "$work/module-pkgconfig/libsite_hello.so" "$module_source/site_hello.cpp" $module_flags \
  -Wl,-rpath,"$module_libdir" > "$work/module-pkgconfig.txt" 2>&1 ||
  { show "$work/module-pkgconfig.txt"; fail "the example module did not build with pkg-config"; }
unset PKG_CONFIG_PATH
count() { grep -c -i "$1" "$2" || true; }
modul=$(($(count '^modul[0-9]*=' "$examples/libuxhooks.ini") + 1))
handler=$(($(count '^\[WKF_register_action_handler_[0-9]*\]' "$examples/libuxhooks.ini") + 1))
for kind in cmake pkgconfig; do
  module=$work/module-$kind/libsite_hello
  [ -f "$module.so" ] || fail "the $kind build made no libsite_hello.so"
  config=$work/config-$kind run=$work/run-$kind
  mkdir "$config" "$run"
  cp "$examples/libsvhooks.ini" "$config/"
  sed "/^\[AddonModulCheck\]/a Modul$modul=$module" "$examples/libuxhooks.ini" > "$config/libuxhooks.ini"
  printf '\n[WKF_register_action_handler_%d]\nHandler=SITE-AH-hello\nModule=%s\nFunction=SITE_AH_hello\n' \
    "$handler" "$module" >> "$config/libuxhooks.ini"
  (cd "$run" && LD_LIBRARY_PATH=$platform/lib JOLV_CONFIG=$config TEMP=$run ASAN_OPTIONS=detect_leaks=0 \
     LD_DEBUG=libs LD_DEBUG_OUTPUT=$work/ld-module "$server" --site "$examples/site.cfg" \
     --handler SITE-AH-hello -greeting=Moin "$prefix/lib/libjolv.so") > "$run/out.txt" 2>&1 ||
    { show "$run/out.txt"; fail "vlserver did not run the $kind build's handler"; }
  logs=("$run"/vlserver_JOLV_*.log)
  [ -f "${logs[0]}" ] || fail "the $kind build's run wrote no log"
  grep -q '^handler  SITE-AH-hello on job release-shaft' "$run/out.txt" && grep -qx '  status 0' "$run/out.txt" ||
    { show "$run/out.txt"; fail "the $kind build's handler did not run with status 0"; }
  grep -q '^ *Site Hello Module .*(V1.0.0)' "${logs[@]}" ||
    { show "${logs[@]}"; fail "the $kind build's JOLV_Version was not called"; }
  grep -qx 'site_hello: Moin, jdoe may change 000100/B' "${logs[@]}" ||
    { show "${logs[@]}"; fail "the $kind build's handler logged no greeting for the job's target"; }
  if grep -E "can't load|can't find|VersionInfo|\*\*\* (Warning|WARNING|Reason)" "$run/out.txt" "${logs[@]}"; then
    fail "the $kind build's run logged a warning"
  fi
  grep -h "calling init: " "$work"/ld-module.* | sed -e 's|^.*calling init: ||' -e 's|/[^/]*/\.\./|/|g' |
    sort -u > "$work/loaded-module"
  grep -qx "$module.so" "$work/loaded-module" || fail "libsite_hello.so was not loaded from $work/module-$kind"
  if grep -v "^$prefix/lib/" "$work/loaded-module" | grep "/libjolv"; then
    fail "the $kind build's run loaded a suite library from outside the prefix"
  fi
  rm -f "$work"/ld-module.*
done

if [ "$build_kind" = plain ]; then
  installed=()
  for lib in $libraries; do installed+=("$prefix/lib/$lib"); done
  LD_LIBRARY_PATH=$platform/lib "$plain_host" "${installed[@]}" > "$work/plain.txt" 2>&1 ||
    { show "$work/plain.txt"; fail "a host built without sanitizers cannot load the installed libraries"; }
  echo "the README's worked example ran; the installed libraries load into a host built without sanitizers"
else
  echo "a sanitizer build: its own vlserver started the installed suite; the README's example and the plain host are not tried"
fi
echo "the example module, built with find_package(jolv) and with pkg-config, ran its handler through vlserver"
echo "install layout and start from $prefix: ok"
