# The layout an administrator takes to a server (cmake --install build --prefix DIR): the suite's seven
# libraries in DIR/lib, finding each other there through RUNPATH $ORIGIN; the batch programs in DIR/bin;
# the public headers of the base tool library and the toolkit in DIR/include/jolv; examples of the
# registration files, the status manager's rules and a small site in DIR/share/jolv/examples. The tests
# are not installed, nor is the stand-in platform unless asked for as the component "platform" (below).
set(JOLV_INSTALLED_LIBRARIES libjolv_basetool libjolv_qdktool libjolv libjolv_wkf libjolv_ue libjolv_rtp libjolv_se)
set_target_properties(${JOLV_INSTALLED_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${JOLV_INSTALLED_LIBRARIES} LIBRARY DESTINATION lib)

# The batch programs (jolv_batch_program) are known once every folder is read.
function(jolv_install_batch_programs)
  get_property(_programs GLOBAL PROPERTY JOLV_BATCH_PROGRAMS)
  if(_programs)
    set_target_properties(${_programs} PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
    install(TARGETS ${_programs} RUNTIME DESTINATION bin)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL jolv_install_batch_programs)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/base_tool/include/jolv/ ${PROJECT_SOURCE_DIR}/toolkit/include/jolv/
        DESTINATION include/jolv)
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
        DESTINATION share/jolv/examples)

# The stand-in platform as a component of its own, to try the installed suite without a server:
# cmake --install build --component platform --prefix PLATFORM lays out libvelmora, libvlhost and libl7z
# (the archiver libjolv_wkf needs) in PLATFORM/lib and vlserver and vl_mail_smtp in PLATFORM/bin. The
# suite's libraries find these as a server's own, through the library path (LD_LIBRARY_PATH=PLATFORM/lib),
# which so holds none of the suite. A plain cmake --install leaves the component out.
set(JOLV_PLATFORM_LIBRARIES libvelmora libvlhost libl7z)
set(JOLV_PLATFORM_PROGRAMS vlserver vl_mail_smtp)
set_target_properties(${JOLV_PLATFORM_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(${JOLV_PLATFORM_PROGRAMS} PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
install(TARGETS ${JOLV_PLATFORM_LIBRARIES} LIBRARY DESTINATION lib COMPONENT platform EXCLUDE_FROM_ALL)
install(TARGETS ${JOLV_PLATFORM_PROGRAMS} RUNTIME DESTINATION bin COMPONENT platform EXCLUDE_FROM_ALL)
