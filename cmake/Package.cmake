# Debian packages of a shared build (cpack -G DEB in the build folder):
#   libwidokan1     the shared library
#   libwidokan-dev  headers, the link file, the CMake package and the pkg-config file
#   widokan-demo    the program, its textures, menu entry, icons, metainfo and manual page
# Their dependencies on other libraries come from the files they hold (dpkg-shlibdeps, from
# dpkg-dev). `cpack --config CPackSourceConfig.cmake` (target package_source) makes the source
# package: the tracked source alone.
set(CPACK_PACKAGE_NAME widokan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Widokan authors")
# Each package's summary is the first line of its component's description; CPack would put a
# summary of its own before it unless this one is its default.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_NAME} built using CMake")
set(CPACK_PACKAGE_CONTACT "Widokan developers <widokan@users.noreply.github.com>")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL libraries development demo)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # under /usr, CPack's default for Debian packages
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The package's own version, Debian-native: no separate Debian revision.
set(CPACK_DEBIAN_PACKAGE_RELEASE "")
# The demo links the library of its sibling package, which dpkg-shlibdeps finds in the build tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/src)

set(WIDOKAN_ABOUT
    "Widokan turns a window into an OpenGL 1.1 view with a mouse-driven camera,\n\
an inertial spin, global lighting and fog, for programs that derive their\n\
own scene form from it.")
set(WIDOKAN_RUNTIME_PACKAGE libwidokan${PROJECT_VERSION_MAJOR})
set(WIDOKAN_EXACT_RUNTIME "${WIDOKAN_RUNTIME_PACKAGE} (= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_LIBRARIES_PACKAGE_NAME ${WIDOKAN_RUNTIME_PACKAGE})
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_SECTION libs)
# Its shlibs file tells the packages built on it what to depend on; the dynamic linker's cache is
# refreshed by dpkg's ldconfig trigger, not by maintainer scripts.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
file(WRITE ${PROJECT_BINARY_DIR}/package/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/package/triggers)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianLibraryScripts.cmake)
set(CPACK_COMPONENT_LIBRARIES_DESCRIPTION "OpenGL scene-window framework (shared library)\n\
${WIDOKAN_ABOUT}\n\
.\n\
This package holds the shared library.")

# The development package depends on what WidokanConfig.cmake and widokan.pc of a shared build
# ask for: GL and GLU.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libwidokan-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "${WIDOKAN_EXACT_RUNTIME}, libgl-dev, libglu1-mesa-dev | libglu-dev")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SHLIBDEPS OFF)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "OpenGL scene-window framework (development files)\n\
${WIDOKAN_ABOUT}\n\
.\n\
This package holds the headers, the link file, the CMake package and the\n\
pkg-config file.")

# The demo asks for Arial, Courier New and Times New Roman, which fontconfig answers with the
# Liberation fonts; on a Wayland desktop Qt needs its Wayland plugin.
set(CPACK_DEBIAN_DEMO_PACKAGE_NAME widokan-demo)
set(CPACK_DEBIAN_DEMO_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_DEMO_PACKAGE_DEPENDS "${WIDOKAN_EXACT_RUNTIME}")
set(CPACK_DEBIAN_DEMO_PACKAGE_RECOMMENDS "fonts-liberation2, qt6-wayland")
set(CPACK_COMPONENT_DEMO_DESCRIPTION "OpenGL scene-window framework (demonstration)\n\
${WIDOKAN_ABOUT}\n\
.\n\
This package holds the demonstration program widokan-demo, which shows text\n\
in bitmap and extruded 3D fonts turning under two lights, with its menu\n\
entry, icons and textures.")

# The source package: what the repository tracks, no build folder, no version-control data.
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME widokan-${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/\\\\.git$" "/build[^/]*/" "/out/" "\\\\.swp$" "~$")

include(CPack)
