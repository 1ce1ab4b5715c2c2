# The demo as a desktop program: its menu entry, its icon in the hicolor theme (the scalable SVG
# and PNG sizes rendered from it at build time), its AppStream metainfo and manual page, and the
# copyright note and changelog a Debian package carries.
set(WIDOKAN_APP_ID org.widokan.Demo)
set(WIDOKAN_PACKAGE_FILES ${PROJECT_SOURCE_DIR}/assets/package)
set(WIDOKAN_ICON_SVG ${WIDOKAN_PACKAGE_FILES}/${WIDOKAN_APP_ID}.svg)
set(WIDOKAN_ICON_SIZES 16 24 32 48 64 128 256)

install(FILES ${WIDOKAN_PACKAGE_FILES}/${WIDOKAN_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT demo)
install(FILES ${WIDOKAN_PACKAGE_FILES}/${WIDOKAN_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT demo)
install(FILES ${WIDOKAN_ICON_SVG}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT demo)

# Each Debian package carries the copyright note and the changelog in a folder of its own name.
set(WIDOKAN_DOC_FOLDERS "libraries|libwidokan${PROJECT_VERSION_MAJOR}" "development|libwidokan-dev"
    "demo|widokan-demo")

# The manual page and the changelog, compressed the way Debian wants them (best, no timestamp).
find_program(WIDOKAN_GZIP gzip REQUIRED)
set(WIDOKAN_MAN_PAGE ${PROJECT_BINARY_DIR}/widokan-demo.1.gz)
set(WIDOKAN_CHANGELOG ${PROJECT_BINARY_DIR}/changelog.gz)
foreach(pair "widokan-demo.1|${WIDOKAN_MAN_PAGE}" "changelog|${WIDOKAN_CHANGELOG}")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 compressed)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${WIDOKAN_GZIP} -9n -c ${WIDOKAN_PACKAGE_FILES}/${source} > ${compressed}
    DEPENDS ${WIDOKAN_PACKAGE_FILES}/${source}
    VERBATIM)
endforeach()
add_custom_target(widokan-docs ALL DEPENDS ${WIDOKAN_MAN_PAGE} ${WIDOKAN_CHANGELOG})
install(FILES ${WIDOKAN_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT demo)
foreach(pair IN LISTS WIDOKAN_DOC_FOLDERS)
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 component)
  list(GET pair 1 folder)
  install(FILES ${WIDOKAN_PACKAGE_FILES}/copyright ${WIDOKAN_CHANGELOG}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${folder} COMPONENT ${component})
endforeach()

find_program(WIDOKAN_RSVG_CONVERT rsvg-convert)
if(NOT WIDOKAN_RSVG_CONVERT)
  message(WARNING "rsvg-convert (package librsvg2-bin) is missing: only the scalable icon will be "
                  "installed")
  return()
endif()
set(icons)
foreach(size IN LISTS WIDOKAN_ICON_SIZES)
  set(png ${PROJECT_BINARY_DIR}/icons/${size}/${WIDOKAN_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}
    COMMAND ${WIDOKAN_RSVG_CONVERT} --width=${size} --height=${size} --output=${png}
            ${WIDOKAN_ICON_SVG}
    DEPENDS ${WIDOKAN_ICON_SVG}
    COMMENT "Rendering the ${size}x${size} icon"
    VERBATIM)
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    COMPONENT demo)
  list(APPEND icons ${png})
endforeach()
add_custom_target(widokan-icons ALL DEPENDS ${icons})
