# kr_pack(target member... [DEPENDS target...])
#
# Appends a resource archive to the program `target` each time it is linked:
# the program itself as "main.exe", then each member, given as a file path
# (stored under its base name) or as NAME=PATH. The program relinks, and so
# is packed again, when a member file changes. DEPENDS names targets that
# make member files.
function(kr_pack target)
  cmake_parse_arguments(P "" "" "DEPENDS" ${ARGN})
  set(members)
  set(files)
  foreach(m ${P_UNPARSED_ARGUMENTS})
    if(m MATCHES "^([^=]+)=(.+)$")
      set(name ${CMAKE_MATCH_1})
      set(path ${CMAKE_MATCH_2})
    else()
      get_filename_component(name ${m} NAME)
      set(path ${m})
    endif()
    if(NOT IS_ABSOLUTE ${path})
      set(path ${CMAKE_CURRENT_SOURCE_DIR}/${path})
    endif()
    list(APPEND members "${name}=${path}")
    list(APPEND files ${path})
  endforeach()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${files})
  # Kept for installing: a stripped program loses its archive and is packed again.
  set_property(TARGET ${target} PROPERTY KR_PACK_MEMBERS ${members})
  # krpack is defined after the folders that use this, so it is named here
  # and found when the build is generated.
  add_dependencies(${target} krpack ${P_DEPENDS})
  if(EMSCRIPTEN)
    # A web program is JavaScript and WebAssembly, which take no archive: it
    # goes in a file of its own beside them, named as the program without
    # .js, which the program under Node takes for its own file
    # (cmake/node_env.js).
    set(carrier $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E rm -f ${carrier}
      COMMAND ${CMAKE_COMMAND} -E touch ${carrier}
      COMMAND krpack ${carrier} ${members}
      COMMENT "Packing the resource archive of ${target}"
      VERBATIM)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND krpack $<TARGET_FILE:${target}> ${members}
    COMMENT "Packing the resource archive into ${target}"
    VERBATIM)
endfunction()
