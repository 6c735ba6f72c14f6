# Finds HarfBuzz (Debian: libharfbuzz-dev) with its FreeType functions (hb-ft.h).
#
# Defines HarfBuzz_FOUND and the imported target HarfBuzz::HarfBuzz. Set
# HarfBuzz_ROOT to search a prefix. A static HarfBuzz (the Windows build's)
# needs FreeType after it, which the target brings.

find_path(HarfBuzz_INCLUDE_DIR NAMES hb-ft.h PATH_SUFFIXES harfbuzz)
find_library(HarfBuzz_LIBRARY NAMES harfbuzz)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(HarfBuzz REQUIRED_VARS HarfBuzz_LIBRARY HarfBuzz_INCLUDE_DIR)

if(HarfBuzz_FOUND AND NOT TARGET HarfBuzz::HarfBuzz)
  add_library(HarfBuzz::HarfBuzz UNKNOWN IMPORTED)
  set_target_properties(HarfBuzz::HarfBuzz PROPERTIES
    IMPORTED_LOCATION "${HarfBuzz_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${HarfBuzz_INCLUDE_DIR}")
  if(TARGET Freetype::Freetype)
    set_property(TARGET HarfBuzz::HarfBuzz APPEND PROPERTY INTERFACE_LINK_LIBRARIES Freetype::Freetype)
  endif()
endif()
mark_as_advanced(HarfBuzz_INCLUDE_DIR HarfBuzz_LIBRARY)
