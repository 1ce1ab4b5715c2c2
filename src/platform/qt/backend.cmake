# The Qt back-end's sources and libraries (Qt and X11 are found by the top-level CMakeLists.txt,
# since the tests and benchmarks use them too).
set(backend_sources
  ${CMAKE_CURRENT_LIST_DIR}/Toolkit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NativeWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeyTranslation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowSystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XlibConnection.cpp)
# Compiled apart for the installed library and the test-support one: the kept frames are a seam.
set(backend_seam_sources ${CMAKE_CURRENT_LIST_DIR}/GlContext.cpp)
set(backend_libraries Qt6::Gui Qt6::Widgets X11::X11 X11::xcb)
