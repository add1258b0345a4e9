# Cross build for the web with Debian's emscripten. The libraries come from
# scripts/xdeps, in KR_DEPS (default: the tree's deps/); programs run under
# Node by cmake/node-run.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

if(NOT KR_DEPS)
  set(KR_DEPS ${CMAKE_BINARY_DIR}/deps)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KR_DEPS)
list(PREPEND CMAKE_FIND_ROOT_PATH ${KR_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} ${KR_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_ARGN --static)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/node-run)
