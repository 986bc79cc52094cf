# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: packaging/build-deb lays the built desk out as Debian keeps a program
# and packs it. `cmake --build build --target deb` writes build/package/<program>_*.deb;
# scripts/package builds it with Debian's compiler flags and checks it with lintian.

set(DESK_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# The menu icon, made from the login logo.
add_executable(make-icon ${DESK_PACKAGING_DIR}/make-icon.cpp)
target_link_libraries(make-icon PRIVATE Qt6::Gui)
target_compile_options(make-icon PRIVATE ${DESK_WARNINGS})
set(DESK_ICON ${CMAKE_BINARY_DIR}/packaging/adminloket.png)
add_custom_command(OUTPUT ${DESK_ICON}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND make-icon ${PROJECT_SOURCE_DIR}/assets/image/logo1.bmp ${DESK_ICON}
    DEPENDS make-icon ${PROJECT_SOURCE_DIR}/assets/image/logo1.bmp VERBATIM)
add_custom_target(desk_icon DEPENDS ${DESK_ICON})

# One package per program, all from this build: the desk, and the hall display, the ticket
# kiosk and the office program with the folders they are built into.
set(DESK_DEB_DIR ${CMAKE_BINARY_DIR}/package)
set(DESK_DEB_COMMANDS COMMAND ${DESK_PACKAGING_DIR}/build-deb ${CMAKE_BINARY_DIR} ${DESK_DEB_DIR})
set(DESK_DEB_DEPENDS adminloket desk_assets desk_icon)
foreach(program layarantrian ambilantrian kelolaantrian)
    if(TARGET ${program})
        list(APPEND DESK_DEB_COMMANDS
            COMMAND ${DESK_PACKAGING_DIR}/build-deb ${CMAKE_BINARY_DIR} ${DESK_DEB_DIR} ${program})
        list(APPEND DESK_DEB_DEPENDS ${program})
    endif()
endforeach()
add_custom_target(deb ${DESK_DEB_COMMANDS} DEPENDS ${DESK_DEB_DEPENDS} VERBATIM)
