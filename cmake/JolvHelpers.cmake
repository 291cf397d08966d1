# One place for the build rules every suite target shares: language standard,
# warnings, hidden visibility, no undefined symbols and the sanitizers.

set(JOLV_WARNINGS -Wall -Wextra -Werror)
set(JOLV_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

function(jolv_apply_common target)
  target_compile_options(${target} PRIVATE ${JOLV_WARNINGS})
  # A source's __FILE__ is its path in the source tree: the installed programs and libraries name no folder
  # of the build machine.
  target_compile_options(${target} PRIVATE -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
  if(JOLV_COVERAGE)
    jolv_coverage_exit_hook(${target})
  endif()
  if(JOLV_FUZZ_COVERAGE)
    # the fuzzers' coverage counters and comparison hooks; the fuzz programs link libFuzzer itself
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(JOLV_SANITIZE)
    target_compile_options(${target} PRIVATE ${JOLV_SANITIZER_FLAGS})
    target_link_options(${target} PRIVATE ${JOLV_SANITIZER_FLAGS})
    get_target_property(_type ${target} TYPE)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND _type MATCHES "^(SHARED|MODULE)_LIBRARY$")
      # clang links its sanitizer runtime into the programs only (gcc's is a shared library that every
      # library links too): a library takes the runtime's symbols from the program that loads it. So here
      # the libraries may leave symbols undefined; every other build keeps --no-undefined.
      target_link_options(${target} PRIVATE -Wl,-z,undefs)
    endif()
  endif()
endfunction()

# The platform's libraries: in the build tree the stand-in's targets, in the installed package the
# platform's own as cmake/FindVelmora.cmake imports them (libvelmora as Velmora::velmora, libl7z as
# Velmora::l7z), so that a library's links read the same from a module built against the install.
set(JOLV_PLATFORM_LINKS libvelmora libl7z)

# jolv_library(<name> FOLDER <dir> [LINKS <libs...>] [SOURCES <extra sources...>])
# A shared library built from the sources under <dir>/src (sub-folders too) with public headers in <dir>/include (in the build tree;
# installed, its headers lie in DIR/include).
function(jolv_library name)
  cmake_parse_arguments(ARG "" "FOLDER" "LINKS;SOURCES" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${ARG_FOLDER}/src/*.cpp ${ARG_FOLDER}/src/*.c)
  add_library(${name} SHARED ${_srcs} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${ARG_FOLDER}/include> PRIVATE ${ARG_FOLDER}/src)
  foreach(_link IN LISTS ARG_LINKS)
    if(_link IN_LIST JOLV_PLATFORM_LINKS)
      string(REGEX REPLACE "^lib" "" _platform_name ${_link})
      target_link_libraries(${name} PRIVATE ${_link}
                            INTERFACE $<BUILD_INTERFACE:${_link}> $<INSTALL_INTERFACE:Velmora::${_platform_name}>)
    else()
      target_link_libraries(${name} PUBLIC ${_link})
    endif()
  endforeach()
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  jolv_apply_common(${name})
endfunction()

# jolv_test(<name> SOURCES <files...> [LINKS <libs...>])
# A GoogleTest binary registered with CTest, one ctest entry per test case (the failure sweeps of a build
# without sanitizers as MovingClock.<suite>.<case>).
function(jolv_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gtest_main)
  jolv_apply_common(${name})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET default)
  list(LENGTH ARG_SOURCES _sources)
  if(JOLV_PCH AND _sources GREATER 3)
    # GoogleTest's header and the standard headers every test includes, parsed once per binary instead of
    # once per source: about a third of each test source's compile time. A binary of a few sources (a fuzz
    # target's replay) would spend longer on the precompiled header than it saves.
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <functional> <map> <set> <sstream> <string> <vector>)
  endif()
  # Decision D-BLD-018: the tests' own sources at -O1 in the optimized builds; what they test keeps its level.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Release,MinSizeRel,RelWithDebInfo>:-O1>)
  if(JOLV_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports maybe-uninitialized inside libstdc++'s <regex> (its std::function members) when it
    # optimizes ASan-instrumented code; the tests' regular expressions are sound. The libraries keep it.
    target_compile_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Wno-maybe-uninitialized>)
  endif()
  if(JOLV_SANITIZE)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  else()
    # Without the sanitizers, the failure sweeps run with the wall clock moving on 300 ms at every read (the
    # tests' preload library jolv_test_moving_clock), so that none depends on where a second falls; the
    # sanitizer build runs them on the plain clock. A preload library would have to follow the sanitizers'
    # runtime there.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-*Sweep*")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "*Sweep*" TEST_PREFIX "MovingClock."
      PROPERTIES LABELS moving_clock
                 ENVIRONMENT "LD_PRELOAD=${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/jolv_test_moving_clock.so;JOLV_TEST_CLOCK_STEP_MS=300")
    add_dependencies(${name} jolv_test_moving_clock)
  endif()
endfunction()

# jolv_test_link(<library> [OBJECTS <object libraries...>])
# <library>_testlink hands the library's object files, include folders and links to a test binary, so
# tests can call the functions that the shared library keeps hidden. OBJECTS names the object libraries
# the library links (their objects and include folders come along).
function(jolv_test_link name)
  cmake_parse_arguments(ARG "" "" "OBJECTS" ${ARGN})
  add_library(${name}_testlink INTERFACE)
  target_sources(${name}_testlink INTERFACE $<TARGET_OBJECTS:${name}>)
  foreach(_objects IN LISTS ARG_OBJECTS)
    target_sources(${name}_testlink INTERFACE $<TARGET_OBJECTS:${_objects}>)
    target_include_directories(${name}_testlink INTERFACE $<TARGET_PROPERTY:${_objects},INCLUDE_DIRECTORIES>)
  endforeach()
  target_include_directories(${name}_testlink INTERFACE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${name}_testlink INTERFACE $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
  target_link_libraries(${name}_testlink INTERFACE $<TARGET_PROPERTY:${name},LINK_LIBRARIES>)
endfunction()

# jolv_with_object_paths(<library> [REDUCED])
# Builds the object-path engine (one source under libjolv_rtp/objpath, which no library's
# pattern picks up) into the library; REDUCED chooses the reduced form (JOLV_OBJPATH_REDUCED).
function(jolv_with_object_paths name)
  cmake_parse_arguments(ARG "REDUCED" "" "" ${ARGN})
  set(_dir ${PROJECT_SOURCE_DIR}/libjolv_rtp/objpath)
  target_sources(${name} PRIVATE ${_dir}/jolv_fct_dyn_prop.cpp)
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${_dir}/include> PRIVATE ${_dir})
  if(ARG_REDUCED)
    target_compile_definitions(${name} PRIVATE JOLV_OBJPATH_REDUCED)
  endif()
endfunction()

# jolv_batch_program(<target>)
# Marks an administrator batch program for the install layout (DIR/bin, finding the suite in DIR/lib).
function(jolv_batch_program target)
  set_property(GLOBAL APPEND PROPERTY JOLV_BATCH_PROGRAMS ${target})
endfunction()
