# A Debian package of the whole installed tree: cpack -G DEB in the build folder. The package's
# dependencies come from the shared libraries the demo links (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_PACKAGE_NAME widokan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Widokan authors")
set(CPACK_PACKAGE_CONTACT "Widokan developers <widokan@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "OpenGL scene-window framework and its demonstration")
set(CPACK_PACKAGE_DESCRIPTION
    "Widokan turns a window into an OpenGL 1.1 view with a mouse-driven camera,\n\
an inertial spin, global lighting and fog, for programs that derive their\n\
own scene form from it.\n\
.\n\
The package holds the demonstration program widokan-demo, which shows text\n\
in bitmap and extruded 3D fonts turning under two lights, with its menu\n\
entry, icon and textures, and the framework's static libraries, headers,\n\
CMake package and pkg-config file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The package's own version, Debian-native: no separate Debian revision.
set(CPACK_DEBIAN_PACKAGE_RELEASE "")

include(CPack)
