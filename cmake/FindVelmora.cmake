# Finds the Velmora platform's development kit: its module headers (<velmora/wkf.h> and the others) and
# its libraries libvelmora and libl7z (the archiver libjolv_wkf links). Velmora_ROOT, a CMake or an
# environment variable, names the platform's folder (PLATFORM/include, PLATFORM/lib); without it the
# usual places are searched (CMAKE_PREFIX_PATH, the system's folders).
# Gives Velmora_FOUND, Velmora_INCLUDE_DIR, Velmora_LIBRARY, Velmora_l7z_LIBRARY and the imported targets
# Velmora::velmora (with the headers) and Velmora::l7z.
find_path(Velmora_INCLUDE_DIR velmora/base.h HINTS ${Velmora_ROOT} ENV Velmora_ROOT PATH_SUFFIXES include)
find_library(Velmora_LIBRARY NAMES velmora HINTS ${Velmora_ROOT} ENV Velmora_ROOT PATH_SUFFIXES lib)
find_library(Velmora_l7z_LIBRARY NAMES l7z HINTS ${Velmora_ROOT} ENV Velmora_ROOT PATH_SUFFIXES lib)
mark_as_advanced(Velmora_INCLUDE_DIR Velmora_LIBRARY Velmora_l7z_LIBRARY)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Velmora REQUIRED_VARS Velmora_LIBRARY Velmora_l7z_LIBRARY Velmora_INCLUDE_DIR)

if(Velmora_FOUND)
  if(NOT TARGET Velmora::velmora)
    add_library(Velmora::velmora SHARED IMPORTED)
    set_target_properties(Velmora::velmora PROPERTIES IMPORTED_LOCATION "${Velmora_LIBRARY}"
                          INTERFACE_INCLUDE_DIRECTORIES "${Velmora_INCLUDE_DIR}")
  endif()
  if(NOT TARGET Velmora::l7z)
    add_library(Velmora::l7z SHARED IMPORTED)
    set_target_properties(Velmora::l7z PROPERTIES IMPORTED_LOCATION "${Velmora_l7z_LIBRARY}")
  endif()
endif()
