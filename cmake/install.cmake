# Installing Kettlerain the way a Debian desktop game is laid out:
#
#   games/kettlerain                the launcher (prepares the player's data folder)
#   libexec/kettlerain/kettlerain   the program with its resource archive
#   libexec/kettlerain/krhelp       the help viewer, found beside the program
#   share/kettlerain/               maps, sounds and help file copied to each player
#
# Included from the top CMakeLists.txt after every target is made.
include(GNUInstallDirs)

set(KR_INSTALL_GAMES games)
set(KR_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/kettlerain)
set(KR_INSTALL_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/kettlerain)

# The launcher finds the program and the shared files from where it lies, so
# a tree installed under any prefix or DESTDIR works as it is.
file(RELATIVE_PATH KR_LAUNCH_PROGRAM /${KR_INSTALL_GAMES} /${KR_INSTALL_PROGRAM_DIR}/kettlerain)
file(RELATIVE_PATH KR_LAUNCH_SHARE /${KR_INSTALL_GAMES} /${KR_INSTALL_SHARE_DIR})
configure_file(${CMAKE_SOURCE_DIR}/data/launcher.sh.in ${CMAKE_BINARY_DIR}/install/kettlerain @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/install/kettlerain DESTINATION ${KR_INSTALL_GAMES})

if(TARGET kettlerain)
  # install(PROGRAMS) is never stripped, so the archive appended to the file
  # survives a plain install. With --strip the program is stripped here and
  # packed again, as the build packs it after linking.
  install(PROGRAMS $<TARGET_FILE:kettlerain> DESTINATION ${KR_INSTALL_PROGRAM_DIR})
  get_target_property(members kettlerain KR_PACK_MEMBERS)
  list(JOIN members "\" \"" members)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      set(program \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${KR_INSTALL_PROGRAM_DIR}/kettlerain\")
      message(STATUS \"Stripping and packing again: \${program}\")
      execute_process(COMMAND \"${CMAKE_STRIP}\" \"\${program}\" RESULT_VARIABLE failed)
      if(NOT failed)
        execute_process(COMMAND \"$<TARGET_FILE:krpack>\" \"\${program}\"
                                \"${members}\"
                        RESULT_VARIABLE failed)
      endif()
      if(failed)
        message(FATAL_ERROR \"Could not strip and pack \${program}\")
      endif()
    endif()")
endif()
if(TARGET krhelp)
  install(TARGETS krhelp RUNTIME DESTINATION ${KR_INSTALL_PROGRAM_DIR})
endif()

install(FILES ${CMAKE_SOURCE_DIR}/data/sml.map ${CMAKE_SOURCE_DIR}/data/med.map ${CMAKE_SOURCE_DIR}/data/lrg.map
              ${CMAKE_SOURCE_DIR}/data/help.hlp
              ${KR_RUN_DIR}/crunch.wav ${KR_RUN_DIR}/cheer.wav ${KR_RUN_DIR}/boo.wav ${KR_RUN_DIR}/taps.wav
        DESTINATION ${KR_INSTALL_SHARE_DIR})

# The desktop's view of the game: menu entry, icons, software-centre data,
# manual page.
install(FILES ${CMAKE_SOURCE_DIR}/data/kettlerain.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/kettlerain.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/data/kettlerain.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(s ${KR_ICON_SIZES})
  install(FILES ${KR_ICON_DIR}/${s}x${s}/apps/kettlerain.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${s}x${s}/apps)
endforeach()
