# Windows programs of the game: GUI-subsystem programs (no console window)
# with the drawn icon, a version and a manifest as resources; and the faces
# the game ships, with their font configuration, in fonts/ of the run folder.
#
#   kr_windows_program(target "description")   nothing on other targets
include_guard(GLOBAL)

set(KR_WINDOWS_DIR ${CMAKE_BINARY_DIR}/windows)
set(KR_WINDOWS_ICON ${KR_WINDOWS_DIR}/kettlerain.ico)
set(KR_WINDOWS_ICON_SIZES 16 20 24 32 40 48 64 256)

# The faces a Debian desktop gives ARIAL, SERIF and the generic families,
# from the build machine's font packages (fonts-liberation2, fonts-dejavu-core).
set(KR_WINDOWS_FONTS)
foreach(f Sans-Regular Sans-Bold Sans-Italic Sans-BoldItalic Serif-Regular Serif-Bold Serif-Italic
          Serif-BoldItalic Mono-Regular Mono-Bold Mono-Italic Mono-BoldItalic)
  list(APPEND KR_WINDOWS_FONTS /usr/share/fonts/truetype/liberation2/Liberation${f}.ttf)
endforeach()
foreach(f Sans Sans-Bold Sans-Oblique Sans-BoldOblique Serif Serif-Bold Serif-Italic Serif-BoldItalic
          SansMono SansMono-Bold SansMono-Oblique SansMono-BoldOblique)
  list(APPEND KR_WINDOWS_FONTS /usr/share/fonts/truetype/dejavu/DejaVu${f}.ttf)
endforeach()
set(KR_WINDOWS_FONT_LICENCES
    liberation=/usr/share/doc/fonts-liberation2/copyright dejavu=/usr/share/doc/fonts-dejavu-core/copyright)

if(KR_TARGET STREQUAL windows)
  enable_language(RC)
  foreach(f ${KR_WINDOWS_FONTS})
    if(NOT EXISTS ${f})
      message(FATAL_ERROR "${f} is missing: the Windows game ships it (scripts/setup installs "
                          "fonts-liberation2 and fonts-dejavu-core)")
    endif()
  endforeach()
  set(fonts_out ${KR_RUN_DIR}/fonts)
  set(copied ${fonts_out}/fonts.conf)
  set(commands COMMAND ${CMAKE_COMMAND} -E make_directory ${fonts_out}
               COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/windows/fonts.conf ${fonts_out}/)
  foreach(f ${KR_WINDOWS_FONTS})
    get_filename_component(name ${f} NAME)
    list(APPEND copied ${fonts_out}/${name})
  endforeach()
  foreach(l ${KR_WINDOWS_FONT_LICENCES})
    string(REPLACE "=" ";" pair ${l})
    list(GET pair 0 name)
    list(GET pair 1 file)
    if(EXISTS ${file})
      list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy ${file} ${fonts_out}/${name}-copyright.txt)
      list(APPEND copied ${fonts_out}/${name}-copyright.txt)
    endif()
  endforeach()
  add_custom_command(OUTPUT ${copied}
    ${commands}
    COMMAND ${CMAKE_COMMAND} -E copy ${KR_WINDOWS_FONTS} ${fonts_out}/
    DEPENDS ${CMAKE_SOURCE_DIR}/data/windows/fonts.conf ${KR_WINDOWS_FONTS}
    COMMENT "Copying the game's faces into the run folder"
    VERBATIM)
  add_custom_target(kr_windows_fonts ALL DEPENDS ${copied})

  # The icon is drawn by krmkicon (run under the emulator), defined in tools/.
  add_custom_command(OUTPUT ${KR_WINDOWS_ICON}
    COMMAND krmkicon --ico ${KR_WINDOWS_ICON} ${KR_WINDOWS_ICON_SIZES}
    DEPENDS krmkicon
    COMMENT "Drawing the game's Windows icon"
    VERBATIM)
  add_custom_target(kr_windows_icon DEPENDS ${KR_WINDOWS_ICON})
endif()

function(kr_windows_program target description)
  if(NOT KR_TARGET STREQUAL windows)
    return()
  endif()
  # Paths again: this may run in a folder other than the one that included this file.
  set(KR_RC_ICON ${CMAKE_BINARY_DIR}/windows/kettlerain.ico)
  set(KR_RC_NAME ${target})
  set(KR_RC_DESCRIPTION ${description})
  set(KR_RC_MANIFEST ${CMAKE_SOURCE_DIR}/data/windows/kettlerain.manifest)
  set(rc ${CMAKE_BINARY_DIR}/windows/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/data/windows/kettlerain.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${KR_RC_ICON};${KR_RC_MANIFEST}")
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  add_dependencies(${target} kr_windows_icon kr_windows_fonts)
endfunction()
