# Cross build for 32-bit Windows with Debian's MinGW-w64 compilers, posix-threads
# variant (the win32-threads variant has no std::mutex or std::thread).
# Test programs run through Wine, so ctest works unchanged on the build host.
#
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-w64-mingw32.cmake
#
# Put the cross-built FreeType, Triangle and GoogleTest prefixes into
# CMAKE_PREFIX_PATH (scripts/windows/build-deps makes them).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(VELQUIN_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${VELQUIN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELQUIN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VELQUIN_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${VELQUIN_MINGW_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${VELQUIN_MINGW_TRIPLET}-ranlib CACHE FILEPATH "")

# SSE2 arithmetic instead of x87: Triangle's exact predicates need every double
# operation rounded to 53 bits, which x87's 80-bit intermediates do not give.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

# Only the target's own libraries and headers; programs come from the host.
# Prefixes given in CMAKE_PREFIX_PATH (the cross-built dependencies) count as
# target roots too, so that the ONLY modes below still search them.
set(CMAKE_FIND_ROOT_PATH /usr/${VELQUIN_MINGW_TRIPLET} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A given emulator (e.g. wine behind env with a WINEPREFIX) takes precedence.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(VELQUIN_WINE NAMES wine)
  if(VELQUIN_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VELQUIN_WINE})
  endif()
endif()
