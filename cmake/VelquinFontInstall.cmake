# Installs the shared library, its headers, a CMake package and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS velquinfont EXPORT VelquinFontTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY include/velquin kernel/vqk DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(VELQUINFONT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/VelquinFont)
install(EXPORT VelquinFontTargets NAMESPACE VelquinFont:: DESTINATION ${VELQUINFONT_CMAKE_DIR})
configure_package_config_file(cmake/VelquinFontConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/VelquinFontConfig.cmake
  INSTALL_DESTINATION ${VELQUINFONT_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VelquinFontConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VelquinFontConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/VelquinFontConfigVersion.cmake
        DESTINATION ${VELQUINFONT_CMAKE_DIR})

# The .pc file finds the prefix from its own place, so that an install with
# `cmake --install --prefix` anywhere works.
file(RELATIVE_PATH VELQUINFONT_PC_TO_PREFIX "/root/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/root")
configure_file(cmake/velquinfont.pc.in ${CMAKE_CURRENT_BINARY_DIR}/velquinfont.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/velquinfont.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
