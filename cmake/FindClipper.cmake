# Finds Clipper, the polygon clipping and offsetting library (Debian:
# libpolyclipping-dev), through its pkg-config module 'polyclipping'.
#
# Defines Clipper_FOUND and the imported target Clipper::Clipper, whose
# include folder holds clipper.hpp (as the module's Cflags give it).

find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(PC_Clipper QUIET polyclipping)
endif()

find_path(Clipper_INCLUDE_DIR NAMES clipper.hpp
          HINTS ${PC_Clipper_INCLUDEDIR} ${PC_Clipper_INCLUDE_DIRS} PATH_SUFFIXES polyclipping)
find_library(Clipper_LIBRARY NAMES polyclipping HINTS ${PC_Clipper_LIBDIR} ${PC_Clipper_LIBRARY_DIRS})

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Clipper REQUIRED_VARS Clipper_LIBRARY Clipper_INCLUDE_DIR)

if(Clipper_FOUND AND NOT TARGET Clipper::Clipper)
  add_library(Clipper::Clipper UNKNOWN IMPORTED)
  set_target_properties(Clipper::Clipper PROPERTIES
    IMPORTED_LOCATION "${Clipper_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${Clipper_INCLUDE_DIR}")
endif()
mark_as_advanced(Clipper_INCLUDE_DIR Clipper_LIBRARY)
