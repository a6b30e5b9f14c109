# What a Linux installation carries besides the programs (man pages, the AppStream description,
# the copyright and changelog), and the Debian package CPack makes of it all (make dist).
#
# The version is the project's; the changelog's newest entry must name the same one, and its date
# is the release's date in the AppStream description.
set(TESSARINE_URL "https://tessarine.example.org" CACHE STRING "The project's home page")
set(TESSARINE_APPSTREAM_ID "org.example.tessarine")
set(TESSARINE_CONTACT "Tessarine developers <tessarine@example.org>")

set(changelog ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} changelog_lines)
list(GET changelog_lines 0 newest)
if(NOT newest MATCHES "^tessarine \\(([^)]+)\\)")
  message(FATAL_ERROR "${changelog}: the first line names no version")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "${changelog}: the newest entry is ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}")
endif()
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^ -- .*>  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
    set(day ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_3})
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(FIND months ${CMAKE_MATCH_2} month)
    math(EXPR month "${month} + 1")
    if(month LESS 10)
      set(month 0${month})
    endif()
    if(day LESS 10)
      set(day 0${day})
    endif()
    set(TESSARINE_RELEASE_DATE ${year}-${month}-${day})
    break()
  endif()
endforeach()

set(generated ${PROJECT_BINARY_DIR}/packaging)
configure_file(packaging/tessarine.metainfo.xml.in ${generated}/${TESSARINE_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${generated}/${TESSARINE_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Man pages and the changelog compressed as Debian has them: gzip -9, no name or time inside.
find_program(GZIP gzip REQUIRED)
set(compressed)
foreach(page tessarine.6 tessarine-replay.6)
  configure_file(packaging/${page} ${generated}/${page} @ONLY)
  add_custom_command(OUTPUT ${generated}/${page}.gz
    COMMAND ${GZIP} -9nf ${generated}/${page} -c > ${generated}/${page}.gz
    DEPENDS ${generated}/${page} VERBATIM)
  list(APPEND compressed ${generated}/${page}.gz)
  install(FILES ${generated}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endforeach()
add_custom_command(OUTPUT ${generated}/changelog.gz
  COMMAND ${GZIP} -9nc ${changelog} > ${generated}/changelog.gz
  DEPENDS ${changelog} VERBATIM)
add_custom_target(packaging_files ALL DEPENDS ${compressed} ${generated}/changelog.gz)
install(FILES ${generated}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tessarine)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessarine)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TESSARINE_CONTACT})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps works out the libraries' packages and versions from the programs themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The synopsis, then the extended description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shaded ring of twelve cubes spinning full screen")
set(CPACK_PACKAGE_DESCRIPTION "A solid ring of twelve cubes, its 48 faces shaded in greys with white
outlines, turning on black, drawn on the CPU: a desktop animation steered
with the mouse, an xscreensaver hack, and on Wayland the desktop's animated
background. Also tessarine-replay, which runs the program without a display
against a script and writes its frames as PNG and animated PNG files.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TESSARINE_URL})
include(CPack)
