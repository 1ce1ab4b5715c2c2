# Installs the framework as a static library with its public headers and a CMake package, so that
# other programs build on it with find_package(Widokan) and link Widokan::widokan. The demo and
# its textures are installed too.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(WIDOKAN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Widokan)
set(WIDOKAN_HEADER_DIR ${CMAKE_INSTALL_INCLUDEDIR}/widokan)

# The public headers. They include no Qt, FreeType, fontconfig or libjpeg header, so a consumer
# compiles against them with the standard library and GL alone; the platform's private headers
# stay in the source tree.
set(WIDOKAN_PUBLIC_HEADERS
  src/Widokan.h
  src/Teksturowanie.h
  src/Glnapisy.h
  src/ProgramEntry.h
)
set(WIDOKAN_PUBLIC_PLATFORM_HEADERS
  src/platform/Types.h
  src/platform/Objects.h
  src/platform/Strings.h
  src/platform/Forms.h
  src/platform/Wgl.h
  src/platform/Graphics.h
  src/platform/Fonts.h
)

# Consumers compile the headers as C++20 too.
target_compile_features(widokan_platform PUBLIC cxx_std_20)
target_compile_features(widokan PUBLIC cxx_std_20)

install(TARGETS widokan widokan_platform
  EXPORT WidokanTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${WIDOKAN_HEADER_DIR})
install(FILES ${WIDOKAN_PUBLIC_HEADERS} DESTINATION ${WIDOKAN_HEADER_DIR})
install(FILES ${WIDOKAN_PUBLIC_PLATFORM_HEADERS} DESTINATION ${WIDOKAN_HEADER_DIR}/platform)

# The static platform library links Qt, FreeType, fontconfig and libjpeg privately; its exported
# target still names them, and WidokanConfig.cmake finds them for the consumer.
install(EXPORT WidokanTargets
  NAMESPACE Widokan::
  FILE WidokanTargets.cmake
  DESTINATION ${WIDOKAN_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/WidokanConfig.cmake.in
  ${PROJECT_BINARY_DIR}/WidokanConfig.cmake
  INSTALL_DESTINATION ${WIDOKAN_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/WidokanConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/WidokanConfig.cmake
  ${PROJECT_BINARY_DIR}/WidokanConfigVersion.cmake
  DESTINATION ${WIDOKAN_CMAKE_DIR})

# pkg-config, for Makefile and Meson users. The prefix is found from the file's own place, so
# the installed tree can be moved (cmake --install --prefix, a package's staging folder).
set(WIDOKAN_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH WIDOKAN_PC_TO_PREFIX /prefix/${WIDOKAN_PKGCONFIG_DIR} /prefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/widokan.pc.in ${PROJECT_BINARY_DIR}/widokan.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/widokan.pc DESTINATION ${WIDOKAN_PKGCONFIG_DIR})

# The demo reads its textures from the working directory, or else from share/widokan beside its
# bin folder, which is where they are installed.
install(TARGETS widokan-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES assets/tekstura1.bmp assets/tekstura2.bmp assets/tekstura3.bmp
  DESTINATION ${CMAKE_INSTALL_DATADIR}/widokan)
include(${CMAKE_CURRENT_LIST_DIR}/DesktopFiles.cmake)
