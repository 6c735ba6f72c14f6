# Finds ICU's common library and its data (Debian: libicu-dev) with CMake's own
# FindICU: the imported targets ICU::uc and ICU::data. The line break iterator
# lives in the common library; i18n is not needed.
#
# A static ICU (the Windows build's, from scripts/windows/build-deps) needs two
# things FindICU does not give, and the targets carry both, so linking
# `ICU::uc ICU::data` is all a user writes:
# - its headers must see U_STATIC_IMPLEMENTATION, or on Windows they declare
#   every function as imported from a DLL and the link fails;
# - the common library needs the data library after it.
# ICU's own static build names its libraries with an 's' on Windows
# (libsicuuc.a, libsicudt.a), which FindICU looks for only with Microsoft's
# compiler; they are found here first. Set ICU_ROOT to search a prefix.

if(WIN32 AND NOT MSVC)
  set(_VelquinICU_hints ${ICU_ROOT} $ENV{ICU_ROOT})
  find_library(ICU_UC_LIBRARY_RELEASE NAMES icuuc sicuuc HINTS ${_VelquinICU_hints}
    PATH_SUFFIXES lib DOC "ICU uc library (release)")
  find_library(ICU_DATA_LIBRARY_RELEASE NAMES icudt icudata sicudt HINTS ${_VelquinICU_hints}
    PATH_SUFFIXES lib DOC "ICU data library (release)")
  unset(_VelquinICU_hints)
endif()

find_package(ICU REQUIRED COMPONENTS uc data)

# Static when ICU's naming says so on Windows (its import libraries and DLLs
# have no 's'), when the file is an archive elsewhere.
function(_velquin_icu_is_static library result)
  get_filename_component(name "${library}" NAME)
  if(WIN32)
    if(name MATCHES "^(lib)?sicu")
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
  elseif(name MATCHES "\\.a$")
    set(${result} TRUE PARENT_SCOPE)
    return()
  endif()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

_velquin_icu_is_static("${ICU_UC_LIBRARY}" VELQUIN_ICU_STATIC)
if(VELQUIN_ICU_STATIC)
  get_target_property(_VelquinICU_done ICU::uc VELQUIN_STATIC_SETTINGS)
  if(NOT _VelquinICU_done)
    set_property(TARGET ICU::uc APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS U_STATIC_IMPLEMENTATION)
    set_property(TARGET ICU::uc APPEND PROPERTY INTERFACE_LINK_LIBRARIES ICU::data)
    set_property(TARGET ICU::uc PROPERTY VELQUIN_STATIC_SETTINGS TRUE)
  endif()
  unset(_VelquinICU_done)
endif()
