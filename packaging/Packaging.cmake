# The Debian package: `cmake --build <dir> --target package` (or `make package`) writes
# kalm_<version>_<arch>.deb into the build directory. It holds what `cmake --install` installs:
# both programs and their manual pages, under /usr.

set(KALM_PACKAGE_MAINTAINER "KALMIR/KALMEN maintainers <kalm-maintainers@example.invalid>"
    CACHE STRING "Maintainer field of the Debian package (a team address, not a person's)")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kalm)
set(CPACK_PACKAGE_VENDOR "KALMIR/KALMEN maintainers")
set(CPACK_PACKAGE_CONTACT "${KALM_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "lengthening of a half-wave antenna element mounted on a metal boom")
# The debug information of RelWithDebInfo stays in the build tree.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KALM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps (dpkg-dev) reads the programs' dynamic dependencies and writes Depends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The long description: CPack puts the summary line before it, indents every line and turns
# the empty line into " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A half-wave (lambda/2) element fixed to a metal boom, as the elements of a
Yagi antenna are, resonates at another length than in free space. Two
interactive console programs ask how the element is mounted (beside the
boom, through it insulated, through it bonded), the frequency and the
dimensions, show with each dimension the range in which their fits hold,
and tell how much longer the element must be, in mm and in percent.

kalmen is the English edition, kalmir the Russian edition. Both need a
text terminal of 80x25 and also work in pipes.")

include(CPack)

if(BUILD_TESTING)
    find_program(DPKG_SHLIBDEPS_EXECUTABLE dpkg-shlibdeps)
    if(NOT DPKG_SHLIBDEPS_EXECUTABLE)
        message(WARNING "dpkg-shlibdeps not found (Debian: dpkg-dev): the package test is left out")
    else()
        add_test(NAME package.smoke
                 COMMAND ${CMAKE_CURRENT_LIST_DIR}/smoke-test.sh ${CMAKE_BINARY_DIR}
                         ${CMAKE_SOURCE_DIR})
        set_tests_properties(package.smoke PROPERTIES TIMEOUT 300)
    endif()
endif()
