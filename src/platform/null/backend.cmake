# The null back-end: no window system, so nothing to link.
set(backend_sources ${CMAKE_CURRENT_LIST_DIR}/NullBackend.cpp)
set(backend_seam_sources "")
set(backend_libraries "")
