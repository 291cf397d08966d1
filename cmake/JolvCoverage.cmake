# The coverage build (JOLV_COVERAGE, run by scripts/coverage): every target compiled and linked with gcc's
# --coverage, so each process adds its counts to the .gcda files beside the objects (absolute paths, merged
# under a file lock, so a program run in a folder of its own or with an environment of its own still
# counts, and parallel tests add up). A process that ends with _exit would write nothing: every program
# and library of the suite and the tests is linked with _exit wrapped (jolv_coverage_exit_hook), so that
# such an end first writes the counts of every module of the process.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR NOT CMAKE_C_COMPILER_ID STREQUAL "GNU")
  message(FATAL_ERROR "JOLV_COVERAGE needs gcc and g++ (COMPILER=gcc)")
endif()
if(JOLV_SANITIZE)
  message(FATAL_ERROR "JOLV_COVERAGE is a build without the sanitizers (-DJOLV_SANITIZE=OFF)")
endif()

set(JOLV_COVERAGE_FLAGS --coverage -fprofile-abs-path -fprofile-update=prefer-atomic)
add_compile_options(${JOLV_COVERAGE_FLAGS})
add_link_options(--coverage)

# The hook for libraries, and the one for programs, which also lifts a file-size limit at exit.
foreach(_hook jolv_coverage_exit jolv_coverage_exit_program)
  add_library(${_hook} STATIC ${PROJECT_SOURCE_DIR}/tests/support/coverage_exit.c)
  set_target_properties(${_hook} PROPERTIES C_VISIBILITY_PRESET hidden POSITION_INDEPENDENT_CODE ON)
  target_compile_options(${_hook} PRIVATE ${JOLV_WARNINGS})
endforeach()
target_compile_definitions(jolv_coverage_exit_program PRIVATE JOLV_COVERAGE_PROGRAM)

# jolv_coverage_exit_hook(<target>): an executable or shared library whose calls of _exit first write the
# process's counts (tests/support/coverage_exit.c); object libraries get it where they are linked.
function(jolv_coverage_exit_hook target)
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "EXECUTABLE")
    target_link_libraries(${target} PRIVATE jolv_coverage_exit_program)
    # gcc would write the counts at every exec call too (its own exec wrappers), in a test's child after the
    # test limited its file size for the program (tests/support/full_disk.hpp): cut files, every later merge
    # refused. A child's few steps before its exec go uncounted instead.
    target_compile_options(${target} PRIVATE -fno-builtin-execl -fno-builtin-execlp -fno-builtin-execle
                           -fno-builtin-execv -fno-builtin-execvp -fno-builtin-execve)
  elseif(_type MATCHES "^(SHARED|MODULE)_LIBRARY$")
    target_link_libraries(${target} PRIVATE jolv_coverage_exit)
  else()
    return()
  endif()
  target_link_options(${target} PRIVATE -Wl,--wrap=_exit)
endfunction()
