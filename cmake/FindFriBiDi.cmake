# Finds GNU FriBiDi (Debian: libfribidi-dev).
#
# Defines FriBiDi_FOUND and the imported target FriBiDi::FriBiDi. Set
# FriBiDi_ROOT to search a prefix.

find_path(FriBiDi_INCLUDE_DIR NAMES fribidi.h PATH_SUFFIXES fribidi)
find_library(FriBiDi_LIBRARY NAMES fribidi)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(FriBiDi REQUIRED_VARS FriBiDi_LIBRARY FriBiDi_INCLUDE_DIR)

if(FriBiDi_FOUND AND NOT TARGET FriBiDi::FriBiDi)
  add_library(FriBiDi::FriBiDi UNKNOWN IMPORTED)
  set_target_properties(FriBiDi::FriBiDi PROPERTIES
    IMPORTED_LOCATION "${FriBiDi_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${FriBiDi_INCLUDE_DIR}")
endif()
mark_as_advanced(FriBiDi_INCLUDE_DIR FriBiDi_LIBRARY)
