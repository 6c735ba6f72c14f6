# Finds Angus Johnson's Clipper 6, the polygon clipping and offsetting library
# (Debian: libpolyclipping-dev, pkg-config module 'polyclipping').
#
# Defines Clipper_FOUND, Clipper_VERSION, Clipper_INCLUDE_DIR, Clipper_LIBRARY
# and the imported target Clipper::Clipper, whose include directory is the one
# above polyclipping/, so code includes <polyclipping/clipper.hpp> (Debian's
# layout, and the one scripts/windows/build-deps installs). Set Clipper_ROOT
# to search a prefix.

# pkg-config only as a hint, and not when cross-compiling: there it would
# describe the build machine's library, not the target's.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(PC_Clipper QUIET polyclipping)
  endif()
endif()
# The module's include directory is polyclipping/ itself; the target's is the
# one above it.
set(_Clipper_include_hints)
foreach(dir IN LISTS PC_Clipper_INCLUDE_DIRS)
  get_filename_component(parent "${dir}" DIRECTORY)
  list(APPEND _Clipper_include_hints "${parent}")
endforeach()

find_path(Clipper_INCLUDE_DIR NAMES polyclipping/clipper.hpp HINTS ${_Clipper_include_hints})
find_library(Clipper_LIBRARY NAMES polyclipping HINTS ${PC_Clipper_LIBRARY_DIRS})
unset(_Clipper_include_hints)

if(Clipper_INCLUDE_DIR AND EXISTS "${Clipper_INCLUDE_DIR}/polyclipping/clipper.hpp")
  file(STRINGS "${Clipper_INCLUDE_DIR}/polyclipping/clipper.hpp" _Clipper_version_line
    REGEX "^#define[ \t]+CLIPPER_VERSION[ \t]+\"[^\"]*\"")
  string(REGEX REPLACE ".*\"([^\"]*)\".*" "\\1" Clipper_VERSION "${_Clipper_version_line}")
  unset(_Clipper_version_line)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Clipper
  REQUIRED_VARS Clipper_LIBRARY Clipper_INCLUDE_DIR
  VERSION_VAR Clipper_VERSION)

if(Clipper_FOUND AND NOT TARGET Clipper::Clipper)
  add_library(Clipper::Clipper UNKNOWN IMPORTED)
  set_target_properties(Clipper::Clipper PROPERTIES
    IMPORTED_LOCATION "${Clipper_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${Clipper_INCLUDE_DIR}")
endif()
mark_as_advanced(Clipper_INCLUDE_DIR Clipper_LIBRARY)
