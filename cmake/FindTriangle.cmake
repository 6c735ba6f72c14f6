# Finds Jonathan Shewchuk's Triangle built as a library (Debian: libtriangle-dev).
#
# Defines Triangle_FOUND, Triangle_INCLUDE_DIR, Triangle_LIBRARY and the
# imported target Triangle::Triangle. Set Triangle_ROOT to search a prefix.

find_path(Triangle_INCLUDE_DIR NAMES triangle.h PATH_SUFFIXES triangle)
find_library(Triangle_LIBRARY NAMES triangle triangle-1.6)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Triangle REQUIRED_VARS Triangle_LIBRARY Triangle_INCLUDE_DIR)

if(Triangle_FOUND AND NOT TARGET Triangle::Triangle)
  add_library(Triangle::Triangle UNKNOWN IMPORTED)
  set_target_properties(Triangle::Triangle PROPERTIES
    IMPORTED_LOCATION "${Triangle_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${Triangle_INCLUDE_DIR}")
endif()
mark_as_advanced(Triangle_INCLUDE_DIR Triangle_LIBRARY)
