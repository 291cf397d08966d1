# The layout an administrator takes to a server (cmake --install build --prefix DIR): the suite's seven
# libraries in DIR/lib, finding each other there through RUNPATH $ORIGIN; the batch programs in DIR/bin;
# the public headers of the base tool library and the toolkit in DIR/include/jolv; the demo's
# registration files and site settings in DIR/share/jolv/examples. The stand-in platform, the host and
# the tests are not installed.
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
install(FILES ${PROJECT_SOURCE_DIR}/demo/libuxhooks.ini ${PROJECT_SOURCE_DIR}/demo/libsvhooks.ini
              ${PROJECT_SOURCE_DIR}/demo/site.cfg
        DESTINATION share/jolv/examples)
