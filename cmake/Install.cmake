# Installs the framework's library (static, or shared with BUILD_SHARED_LIBS) with its public
# headers (its file set HEADERS, src/CMakeLists.txt), a CMake package and a pkg-config file, so
# that other programs build on it with find_package(Widokan) and link Widokan::widokan, or
# through pkg-config. The demo and its textures are installed too.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(WIDOKAN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Widokan)
set(WIDOKAN_HEADER_DIR ${CMAKE_INSTALL_INCLUDEDIR}/widokan)

# The library alone is the runtime package; headers, link files, the CMake package and the
# pkg-config file are the development package.
install(TARGETS widokan
  EXPORT WidokanTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libraries NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  FILE_SET HEADERS DESTINATION ${WIDOKAN_HEADER_DIR} COMPONENT development
  INCLUDES DESTINATION ${WIDOKAN_HEADER_DIR})

# A static library links Qt, FreeType, fontconfig and libjpeg into the consumer: its exported
# target names them, and WidokanConfig.cmake then finds them. A shared one needs only GL and GLU.
if(WIDOKAN_LIBRARY_KIND STREQUAL "STATIC")
  set(WIDOKAN_STATIC_LIBRARY TRUE)
else()
  set(WIDOKAN_STATIC_LIBRARY FALSE)
endif()
install(EXPORT WidokanTargets
  NAMESPACE Widokan::
  FILE WidokanTargets.cmake
  DESTINATION ${WIDOKAN_CMAKE_DIR}
  COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/WidokanConfig.cmake.in
  ${PROJECT_BINARY_DIR}/WidokanConfig.cmake
  INSTALL_DESTINATION ${WIDOKAN_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/WidokanConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/WidokanConfig.cmake
  ${PROJECT_BINARY_DIR}/WidokanConfigVersion.cmake
  DESTINATION ${WIDOKAN_CMAKE_DIR}
  COMPONENT development)

# pkg-config, for Makefile and Meson users. The prefix is found from the file's own place, so
# the installed tree can be moved (cmake --install --prefix, a package's staging folder).
set(WIDOKAN_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH WIDOKAN_PC_TO_PREFIX /prefix/${WIDOKAN_PKGCONFIG_DIR} /prefix)
# A consumer of the static library links its dependencies too, in the plain form (`--libs`, as
# pkg_check_modules and Meson ask): they are listed as libraries, not as required packages,
# so that `--cflags` gives only the framework's own include folder, GL's and GLU's.
set(WIDOKAN_PC_LIBS "-L\${libdir} -lwidokan")
if(WIDOKAN_STATIC_LIBRARY)
  find_package(PkgConfig REQUIRED)
  execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --libs Qt6Widgets Qt6Gui x11 xcb freetype2
                          fontconfig libjpeg
                  OUTPUT_VARIABLE WIDOKAN_DEPENDENCY_LIBS OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  string(APPEND WIDOKAN_PC_LIBS " ${WIDOKAN_DEPENDENCY_LIBS}")
endif()
string(TOLOWER ${WIDOKAN_LIBRARY_KIND} WIDOKAN_LIBRARY_KIND_TEXT)
configure_file(${PROJECT_SOURCE_DIR}/cmake/widokan.pc.in ${PROJECT_BINARY_DIR}/widokan.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/widokan.pc DESTINATION ${WIDOKAN_PKGCONFIG_DIR}
  COMPONENT development)

# The demo reads its textures from the working directory, or else from share/widokan beside its
# bin folder, which is where they are installed.
install(TARGETS widokan-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT demo)
install(FILES assets/tekstura1.bmp assets/tekstura2.bmp assets/tekstura3.bmp
  DESTINATION ${CMAKE_INSTALL_DATADIR}/widokan COMPONENT demo)
include(${CMAKE_CURRENT_LIST_DIR}/DesktopFiles.cmake)
