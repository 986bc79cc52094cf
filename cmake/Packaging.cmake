# The Debian package: the desk folder under /opt/adminloket, a launcher in /usr/bin, a
# desktop entry and icon, and the reference queue service's SQL under
# /usr/share/adminloket/server. Built by scripts/package.
#
# The files outside /opt/adminloket belong to the component "system", left out of a plain
# `cmake --install`, so that installing into a prefix never touches /usr.

set(DESK_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# The icon, the login logo with its see-through colour left out, on a square canvas.
find_program(DESK_CONVERT convert)
set(DESK_ICON ${CMAKE_BINARY_DIR}/packaging/adminloket.png)
add_custom_command(OUTPUT ${DESK_ICON}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND ${DESK_CONVERT} ${PROJECT_SOURCE_DIR}/assets/image/logo1.bmp
            -transparent "#FF00FF" -background none -gravity center -extent 145x145
            -resize 128x128 ${DESK_ICON}
    DEPENDS ${PROJECT_SOURCE_DIR}/assets/image/logo1.bmp VERBATIM)
add_custom_target(desk_icon DEPENDS ${DESK_ICON})

# The configuration folder ships empty; postinst fills it and opens it to the operators.
install(DIRECTORY DESTINATION config)
install(PROGRAMS ${DESK_PACKAGING_DIR}/adminloket
    DESTINATION /usr/bin COMPONENT system EXCLUDE_FROM_ALL)
install(FILES ${DESK_PACKAGING_DIR}/adminloket.desktop
    DESTINATION /usr/share/applications COMPONENT system EXCLUDE_FROM_ALL)
install(FILES ${DESK_ICON}
    DESTINATION /usr/share/icons/hicolor/128x128/apps COMPONENT system EXCLUDE_FROM_ALL)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/server/
    DESTINATION /usr/share/adminloket/server COMPONENT system EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME adminloket)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Admin Loket developers <adminloket@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Counter desk of a public-service queue")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The operator at a service counter signs in, sees how many visitors wait,\n\
calls the next one (F9) and calls earlier ones again (F12). The desk talks to\n\
the queue service on a MariaDB server; the reference service's SQL is in\n\
/usr/share/adminloket/server.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/adminloket)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6widgets6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6core6 (>= 6.4), qt6-qpa-plugins, \
libsndfile1, libasound2, libfontconfig1, libmariadb3, libcap2-bin")
# The faces the desk puts in place of its Windows fonts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${DESK_PACKAGING_DIR}/postinst ${DESK_PACKAGING_DIR}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# One package holding the desk folder and the system files.
set(CPACK_COMPONENTS_ALL Unspecified system)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
include(CPack)
