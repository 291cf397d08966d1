# The layout an administrator takes to a server (cmake --install build --prefix DIR): the suite's seven
# libraries in DIR/lib, finding each other there through RUNPATH $ORIGIN; the batch programs in DIR/bin;
# in DIR/include/jolv the public headers of the base tool library and the toolkit and the headers of the
# workflow library's functions for a site's own modules; a CMake package (DIR/lib/cmake/jolv) and a
# pkg-config file per library a site's module links (DIR/lib/pkgconfig); examples of the registration
# files, the status manager's rules, a small site and a site's own module in DIR/share/jolv/examples. The
# tests are not installed, nor is the stand-in platform unless asked for as the component "platform"
# (below). DIR/lib and the others are GNUInstallDirs' folders (lib, bin, include, share for any prefix but
# /usr).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
set(JOLV_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/jolv)
set(JOLV_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
# Programs find the libraries through RUNPATH $ORIGIN/<this> (../lib).
file(RELATIVE_PATH JOLV_LIBDIR_FROM_BINDIR /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})

# The libraries a site's module links, exported as jolv::basetool, jolv::qdktool, jolv::wkf and jolv::se
# (libjolv_wkf links libjolv_se); the entry library, libjolv_ue and libjolv_rtp are loaded by the
# platform and by libjolv and bound by name, never linked.
set(JOLV_EXPORTED_LIBRARIES libjolv_basetool libjolv_qdktool libjolv_wkf libjolv_se)
set(JOLV_INSTALLED_LIBRARIES ${JOLV_EXPORTED_LIBRARIES} libjolv libjolv_ue libjolv_rtp)
set_target_properties(${JOLV_INSTALLED_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")
foreach(_library IN LISTS JOLV_EXPORTED_LIBRARIES)
  string(REGEX REPLACE "^libjolv_" "" _export_name ${_library})
  set_target_properties(${_library} PROPERTIES EXPORT_NAME ${_export_name})
endforeach()
install(TARGETS ${JOLV_EXPORTED_LIBRARIES} EXPORT jolvTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS libjolv libjolv_ue libjolv_rtp LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

# The batch programs (jolv_batch_program) are known once every folder is read.
function(jolv_install_batch_programs)
  get_property(_programs GLOBAL PROPERTY JOLV_BATCH_PROGRAMS)
  if(_programs)
    set_target_properties(${_programs} PROPERTIES INSTALL_RPATH "$ORIGIN/${JOLV_LIBDIR_FROM_BINDIR}")
    install(TARGETS ${_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL jolv_install_batch_programs)

# The headers: every header of the base tool library and the toolkit (they include only each other and
# the platform's), and of the workflow library the declarations of the functions docs/reference/README.md
# lists for a site's own modules: the handler arguments and targets, the BOM entries, the job items.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/base_tool/include/jolv/ ${PROJECT_SOURCE_DIR}/toolkit/include/jolv/
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/jolv)
install(FILES ${PROJECT_SOURCE_DIR}/libjolv_wkf/include/jolv/jolv_ah_arguments.h
              ${PROJECT_SOURCE_DIR}/libjolv_wkf/include/jolv/jolv_bom_handlers.h
              ${PROJECT_SOURCE_DIR}/job_item/jolv_job_item.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/jolv)

# The CMake package: find_package(jolv) with DIR in CMAKE_PREFIX_PATH (or jolv_DIR=DIR/lib/cmake/jolv)
# gives the exported targets; jolvConfig.cmake finds the platform with FindVelmora.cmake (Velmora_ROOT).
# Every path in it is relative to where it lies, so the prefix may move.
install(EXPORT jolvTargets NAMESPACE jolv:: FILE jolvTargets.cmake DESTINATION ${JOLV_PACKAGE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/jolvConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/cmake/jolvConfig.cmake INSTALL_DESTINATION ${JOLV_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/jolvConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cmake/jolvConfig.cmake ${CMAKE_BINARY_DIR}/cmake/jolvConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/FindVelmora.cmake
        DESTINATION ${JOLV_PACKAGE_DIR})

# jolv_pkg_config(<library> <description> [REQUIRES <packages...>] [REQUIRES_PRIVATE <packages...>]
#                 [VERSION <version>] [COMPONENT <component>]): DIR/lib/pkgconfig/<library>.pc (the suite's
# version unless VERSION is given), its prefix found from where the file lies (${pcfiledir}), so that
# the prefix may move.
file(RELATIVE_PATH JOLV_PKGCONFIG_TO_PREFIX /${JOLV_PKGCONFIG_DIR} /)
string(REGEX REPLACE "/$" "" JOLV_PKGCONFIG_TO_PREFIX "${JOLV_PKGCONFIG_TO_PREFIX}")
function(jolv_pkg_config library description)
  cmake_parse_arguments(ARG "" "COMPONENT;VERSION" "REQUIRES;REQUIRES_PRIVATE" ${ARGN})
  set(JOLV_PC_NAME ${library})
  set(JOLV_PC_DESCRIPTION "${description}")
  set(JOLV_PC_VERSION ${PROJECT_VERSION})
  if(ARG_VERSION)
    set(JOLV_PC_VERSION ${ARG_VERSION})
  endif()
  string(REGEX REPLACE "^lib" "" JOLV_PC_LINK ${library})
  list(JOIN ARG_REQUIRES " " JOLV_PC_REQUIRES)
  list(JOIN ARG_REQUIRES_PRIVATE " " JOLV_PC_REQUIRES_PRIVATE)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/jolv.pc.in ${CMAKE_BINARY_DIR}/pkgconfig/${library}.pc @ONLY)
  if(ARG_COMPONENT)
    install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/${library}.pc DESTINATION ${JOLV_PKGCONFIG_DIR}
            COMPONENT ${ARG_COMPONENT} EXCLUDE_FROM_ALL)
  else()
    install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/${library}.pc DESTINATION ${JOLV_PKGCONFIG_DIR})
  endif()
endfunction()
# The same links as the CMake targets: the platform is the package libvelmora of the component "platform",
# found on PKG_CONFIG_PATH (PLATFORM/lib/pkgconfig).
jolv_pkg_config(libjolv_basetool "JOLV base tool library: log, ini files, preference profile, small helpers")
jolv_pkg_config(libjolv_qdktool "JOLV toolkit over the Velmora platform interface"
                REQUIRES libjolv_basetool libvelmora)
jolv_pkg_config(libjolv_se "JOLV server exits: user services, rename engine, status manager"
                REQUIRES libjolv_qdktool libjolv_basetool libvelmora)
jolv_pkg_config(libjolv_wkf "JOLV workflow handlers and the functions for a site's own modules"
                REQUIRES libjolv_qdktool libjolv_basetool libvelmora REQUIRES_PRIVATE libjolv_se)
# The examples: the demo's registration files without the rows of the demo's module libjolv_demo, which
# is not installed (made at build time by JolvExamples.cmake into build/share/jolv/examples), and the
# demo's status-manager rules, site and batch-program inputs as they are.
set(_examples ${CMAKE_BINARY_DIR}/share/jolv/examples)
set(_example_registrations)
foreach(_ini libuxhooks.ini libsvhooks.ini)
  add_custom_command(OUTPUT ${_examples}/${_ini}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_examples}
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/demo/${_ini} -DOUT=${_examples}/${_ini}
            -DMODULE=libjolv_demo -P ${PROJECT_SOURCE_DIR}/cmake/JolvExamples.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/demo/${_ini} ${PROJECT_SOURCE_DIR}/cmake/JolvExamples.cmake
    COMMENT "Example ${_ini}: demo/${_ini} without the rows of libjolv_demo")
  list(APPEND _example_registrations ${_examples}/${_ini})
endforeach()
add_custom_target(jolv_examples ALL DEPENDS ${_example_registrations})
install(FILES ${_example_registrations} ${PROJECT_SOURCE_DIR}/demo/jolv_statusmanager.ini
              ${PROJECT_SOURCE_DIR}/demo/site.cfg ${PROJECT_SOURCE_DIR}/demo/purge_input.txt
              ${PROJECT_SOURCE_DIR}/demo/volumes_modify.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/jolv/examples)
# A site's own module (docs/site-modules.md), built from the installed prefix alone.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/examples/site_module DESTINATION ${CMAKE_INSTALL_DATADIR}/jolv/examples)

# The stand-in platform as a component of its own, to try the installed suite without a server:
# cmake --install build --component platform --prefix PLATFORM lays out libvelmora, libvlhost and libl7z
# (the archiver libjolv_wkf needs) in PLATFORM/lib and vlserver and vl_mail_smtp in PLATFORM/bin. The
# suite's libraries find these as a server's own, through the library path (LD_LIBRARY_PATH=PLATFORM/lib),
# which so holds none of the suite. As a platform's development kit would, it also lays out the platform's
# module headers in PLATFORM/include/velmora (not the stand-in's test control velmora/testing*.h, nor the
# host's and the archiver's headers, which no module includes) and the pkg-config file libvelmora.pc in
# PLATFORM/lib/pkgconfig. A plain cmake --install leaves the component out.
set(JOLV_PLATFORM_LIBRARIES libvelmora libvlhost libl7z)
set(JOLV_PLATFORM_PROGRAMS vlserver vl_mail_smtp)
set_target_properties(${JOLV_PLATFORM_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(${JOLV_PLATFORM_PROGRAMS} PROPERTIES INSTALL_RPATH "$ORIGIN/${JOLV_LIBDIR_FROM_BINDIR}")
install(TARGETS ${JOLV_PLATFORM_LIBRARIES} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        COMPONENT platform EXCLUDE_FROM_ALL)
install(TARGETS ${JOLV_PLATFORM_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT platform EXCLUDE_FROM_ALL)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/include/velmora/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velmora
        COMPONENT platform EXCLUDE_FROM_ALL PATTERN "testing*" EXCLUDE)
jolv_pkg_config(libvelmora "The Velmora platform's function interface (the stand-in)" VERSION 11.2.2
                COMPONENT platform)
