# What the cross trees need beyond the toolchain files.
if(KR_TARGET STREQUAL web)
  # Programs run under Node and see the real file system (tests, tools that
  # make the game's files at build time); memory grows as a war needs.
  option(KR_WEB_NODERAWFS "Link web programs to use the real file system under Node" ON)
  add_link_options(-sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
  # Exceptions are caught as on the other targets (emscripten aborts on any
  # throw by default): a thread that cannot start throws, and the host then
  # makes its fonts on first use.
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions)
  if(KR_WEB_NODERAWFS)
    add_link_options(-sNODERAWFS=1 "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/node_env.js")
    # Every program links again when the script it carries changes.
    function(kr_web_link_depends dir)
      get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
      foreach(t ${targets})
        get_target_property(type ${t} TYPE)
        if(type STREQUAL EXECUTABLE)
          set_property(TARGET ${t} APPEND PROPERTY LINK_DEPENDS ${KR_NODE_ENV_JS})
        endif()
      endforeach()
      get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
      foreach(d ${subdirs})
        kr_web_link_depends(${d})
      endforeach()
    endfunction()
    set(KR_NODE_ENV_JS ${CMAKE_CURRENT_LIST_DIR}/node_env.js)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kr_web_link_depends ${CMAKE_SOURCE_DIR})
  endif()
endif()
if(KR_TARGET STREQUAL windows)
  # M_PI and the other constants of <cmath>, which glibc gives by default.
  add_compile_definitions(_USE_MATH_DEFINES)
endif()

# The fonts of the machine that runs the tests, as the Linux tree sees them
# (Liberation for ARIAL, DejaVu for SERIF): cmake/wine-run and cmake/node-run
# point FONTCONFIG_FILE here when it is not set. Its cache stays in the tree.
if(NOT KR_TARGET STREQUAL linux)
  file(WRITE ${CMAKE_BINARY_DIR}/fonts.conf
    "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
    "  <dir>/usr/share/fonts</dir>\n"
    "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
    "  <cachedir>${CMAKE_BINARY_DIR}/fontconfig-cache</cachedir>\n"
    "</fontconfig>\n")
endif()
