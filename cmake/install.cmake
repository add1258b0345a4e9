# Installing Kettlerain the way a Debian desktop game is laid out:
#
#   games/kettlerain                the launcher (prepares the player's data folder)
#   libexec/kettlerain/kettlerain   the program with its resource archive
#   libexec/kettlerain/krhelp       the help viewer, found beside the program
#   share/kettlerain/               maps, sounds and help file copied to each player
#
# Included from the top CMakeLists.txt after every target is made.
#
# Libraries go in the multiarch folder (lib/x86_64-linux-gnu and so on) where
# the compiler has one, as Debian lays them out, whatever the prefix.
if(NOT DEFINED CMAKE_INSTALL_LIBDIR AND CMAKE_LIBRARY_ARCHITECTURE)
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (lib)")
endif()
include(GNUInstallDirs)

# With --strip (and in the .deb) installed files also lose what Debian's own
# packages leave out: the compiler's .comment and .note sections, and the
# debug sections of static libraries, which plain install --strip keeps.
function(kr_install_strip_more file component)
  list(JOIN ARGN "\" \"" options)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP AND NOT \"${CMAKE_STRIP}\" STREQUAL \"\")
      set(f \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${file}\")
      execute_process(COMMAND \"${CMAKE_STRIP}\" \"${options}\" \"\${f}\" RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR \"Could not strip \${f}\")
      endif()
    endif()" COMPONENT ${component})
endfunction()

set(KR_INSTALL_GAMES games)
set(KR_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/kettlerain)
set(KR_INSTALL_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/kettlerain)

# The launcher finds the program and the shared files from where it lies, so
# a tree installed under any prefix or DESTDIR works as it is.
file(RELATIVE_PATH KR_LAUNCH_PROGRAM /${KR_INSTALL_GAMES} /${KR_INSTALL_PROGRAM_DIR}/kettlerain)
file(RELATIVE_PATH KR_LAUNCH_SHARE /${KR_INSTALL_GAMES} /${KR_INSTALL_SHARE_DIR})
configure_file(${CMAKE_SOURCE_DIR}/data/launcher.sh.in ${CMAKE_BINARY_DIR}/install/kettlerain @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/install/kettlerain DESTINATION ${KR_INSTALL_GAMES} COMPONENT game)

if(TARGET kettlerain)
  # install(PROGRAMS) is never stripped, so the archive appended to the file
  # survives a plain install. With --strip the program is stripped here and
  # packed again, as the build packs it after linking.
  install(PROGRAMS $<TARGET_FILE:kettlerain> DESTINATION ${KR_INSTALL_PROGRAM_DIR} COMPONENT game)
  get_target_property(members kettlerain KR_PACK_MEMBERS)
  list(JOIN members "\" \"" members)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP AND NOT \"${CMAKE_STRIP}\" STREQUAL \"\")
      set(program \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${KR_INSTALL_PROGRAM_DIR}/kettlerain\")
      message(STATUS \"Stripping and packing again: \${program}\")
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\${program}\" RESULT_VARIABLE failed)
      if(NOT failed)
        execute_process(COMMAND \"$<TARGET_FILE:krpack>\" \"\${program}\"
                                \"${members}\"
                        RESULT_VARIABLE failed)
      endif()
      if(failed)
        message(FATAL_ERROR \"Could not strip and pack \${program}\")
      endif()
    endif()" COMPONENT game)
endif()
if(TARGET krhelp)
  install(TARGETS krhelp RUNTIME DESTINATION ${KR_INSTALL_PROGRAM_DIR} COMPONENT game)
  kr_install_strip_more("${KR_INSTALL_PROGRAM_DIR}/krhelp" game --remove-section=.comment --remove-section=.note)
endif()

install(FILES ${CMAKE_SOURCE_DIR}/data/sml.map ${CMAKE_SOURCE_DIR}/data/med.map ${CMAKE_SOURCE_DIR}/data/lrg.map
              ${CMAKE_SOURCE_DIR}/data/help.hlp
              ${KR_RUN_DIR}/crunch.wav ${KR_RUN_DIR}/cheer.wav ${KR_RUN_DIR}/boo.wav ${KR_RUN_DIR}/taps.wav
        DESTINATION ${KR_INSTALL_SHARE_DIR} COMPONENT game)

# The desktop's view of the game: menu entry, icons, software-centre data,
# manual page.
install(FILES ${CMAKE_SOURCE_DIR}/data/kettlerain.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/data/kettlerain.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
# Debian keeps manual pages and changelogs compressed, without a time stamp
# in the gzip header so that a package built twice is the same.
set(KR_DOC_DIR ${CMAKE_BINARY_DIR}/install/doc)
set(kr_gzipped)
foreach(pair "data/kettlerain.6|kettlerain.6.gz" "cmake/package/changelog.Debian|changelog.Debian.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  add_custom_command(OUTPUT ${KR_DOC_DIR}/${to}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${KR_DOC_DIR}
                     COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/${from} > ${KR_DOC_DIR}/${to}
                     DEPENDS ${CMAKE_SOURCE_DIR}/${from} VERBATIM)
  list(APPEND kr_gzipped ${KR_DOC_DIR}/${to})
endforeach()
add_custom_target(kr_docs ALL DEPENDS ${kr_gzipped})
install(FILES ${KR_DOC_DIR}/kettlerain.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
# Each package carries its own copyright file and changelog.
foreach(pair "game|kettlerain" "toolkit|kettlerain-toolkit-dev")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${CMAKE_SOURCE_DIR}/cmake/package/copyright ${KR_DOC_DIR}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  install(FILES ${CMAKE_SOURCE_DIR}/cmake/package/${package}.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${package} COMPONENT ${component})
endforeach()
foreach(s ${KR_ICON_SIZES})
  install(FILES ${KR_ICON_DIR}/${s}x${s}/apps/kettlerain.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${s}x${s}/apps COMPONENT game)
endforeach()

# cpack -G DEB: the game as kettlerain_1.0-1_amd64.deb (and the toolkit for
# developers as kettlerain-toolkit-dev), installed under /usr, stripped, with
# the shared libraries it needs found by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME kettlerain)
set(CPACK_PACKAGE_VENDOR "Vorli")
set(CPACK_PACKAGE_CONTACT "Vorli <vorli@kettlerain.invalid>")
# Each package's description: its own synopsis on the first line, then
# lines of at most 79 characters.
set(CPACK_PACKAGE_DESCRIPTION "turn-based missile war of Humania against Computerdom
Each turn you mark targets on the hidden map of Computerdom and fire; the
strike is animated with sound, then the computer answers on Humania. Three
maps, two computer strategies, save and resume.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game toolkit)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME kettlerain)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# The fonts are found by name at run time, not linked; so is libSDL2, which
# the sdl backend opens when it starts (2.0.12: the oldest version Debian's
# symbols file gives for the functions it takes).
# libdecor's frames come from a plugin it opens at run time, which
# dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS
    "fonts-liberation2, fonts-dejavu-core, libsdl2-2.0-0 (>= 2.0.12), libdecor-0-plugin-1-cairo | libdecor-0-plugin-1")
set(CPACK_DEBIAN_GAME_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_TOOLKIT_PACKAGE_NAME kettlerain-toolkit-dev)
set(CPACK_DEBIAN_TOOLKIT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_TOOLKIT_PACKAGE_DEPENDS
    "libsdl2-2.0-0 (>= 2.0.12), libwayland-dev, libxkbcommon-dev, libdecor-0-dev, libfreetype-dev, libfontconfig-dev, libpng-dev, libpixman-1-dev, libjpeg62-turbo-dev, zlib1g-dev, fonts-liberation2, fonts-dejavu-core")
set(CPACK_DEBIAN_TOOLKIT_DESCRIPTION "small portable GUI toolkit of Kettlerain (development files)
The toolkit the game Kettlerain runs on, for other C++20 programs: an
application object with an event loop, windows, a tree of controls, a
graphics context with a software renderer, bitmap and host fonts, widgets and
dialogs (buttons, menus, text fields, scroll bars, list boxes, a file
selection dialog), and readers for GIF, PNG and JPEG files.
.
This package holds the headers, the static libraries, a CMake package
(Kettlerain::toolkit) and a pkg-config file (kettlerain-toolkit).")
include(CPack)

# The toolkit for other programs: headers under include/kettlerain, the
# static libraries, a CMake package (Kettlerain::toolkit) and a pkg-config
# file (kettlerain-toolkit); programs include <kettlerain/app.h> and so on.
# The library's private headers stay behind.
set(KR_INSTALL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kettlerain)
set(headers)
foreach(dir toolkit app widgets imagefiles host)
  file(GLOB h ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  list(FILTER h EXCLUDE REGEX "_private\\.h$")
  list(APPEND headers ${h})
endforeach()
install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kettlerain COMPONENT toolkit)
target_include_directories(krtk INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_include_directories(krhost INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(krtk INTERFACE cxx_std_20)
set_target_properties(krtk PROPERTIES EXPORT_NAME toolkit)
set_target_properties(krhost PROPERTIES EXPORT_NAME host)
install(TARGETS krtk krhost EXPORT KettlerainTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT toolkit)
foreach(lib krtk krhost)
  kr_install_strip_more("${CMAKE_INSTALL_LIBDIR}/lib${lib}.a" toolkit --strip-debug --remove-section=.comment
                        --remove-section=.note --enable-deterministic-archives)
endforeach()
install(EXPORT KettlerainTargets NAMESPACE Kettlerain:: DESTINATION ${KR_INSTALL_CMAKE_DIR} COMPONENT toolkit)
include(CMakePackageConfigHelpers)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/package/KettlerainConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/install/KettlerainConfig.cmake
                              INSTALL_DESTINATION ${KR_INSTALL_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/install/KettlerainConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/install/KettlerainConfig.cmake ${CMAKE_BINARY_DIR}/install/KettlerainConfigVersion.cmake
        DESTINATION ${KR_INSTALL_CMAKE_DIR} COMPONENT toolkit)
set(KR_PC_WAYLAND "")
if(KR_HAVE_WAYLAND)
  set(KR_PC_WAYLAND "wayland-client wayland-cursor xkbcommon libdecor-0")
endif()
file(RELATIVE_PATH KR_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" KR_PC_TO_PREFIX "${KR_PC_TO_PREFIX}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/package/kettlerain-toolkit.pc.in
               ${CMAKE_BINARY_DIR}/install/kettlerain-toolkit.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/install/kettlerain-toolkit.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT toolkit)

# cmake --build build --target screenshots: the README's pictures of the
# game's screens, from a real headless run, into docs/screenshots.
if(TARGET kettlerain)
  add_custom_target(screenshots
    COMMAND bash ${CMAKE_SOURCE_DIR}/docs/screenshots.sh $<TARGET_FILE:kettlerain> ${KR_RUN_DIR}
            ${CMAKE_SOURCE_DIR}/tests/game/war_script.sh ${CMAKE_BINARY_DIR}/screenshots
            ${CMAKE_SOURCE_DIR}/docs/screenshots
    DEPENDS kettlerain kr_maps kr_sounds kr_help
    COMMENT "Playing a headless war for the README's screenshots"
    VERBATIM)
endif()
