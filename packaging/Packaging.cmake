# The Debian package: `cmake --build <dir> --target package` (or `make package`) writes
# kalm_<version>-<revision>_<arch>.deb into the build directory. It holds what `cmake --install`
# installs (the programs, their manual pages, the READMEs with their pictures and the example
# design, under /usr), and the two files Debian asks of every package: a machine-readable copyright and a changelog.

# No default: an address that nobody reads must not end up in a package. Empty, the package
# target stops with a message that says how to set it; configure and the build don't need it.
set(KALM_PACKAGE_MAINTAINER "" CACHE STRING
    "Maintainer of the Debian package, \"Name <address>\"; `make package` needs it")

set(CPACK_GENERATOR DEB)
# The programs only: the library (component "library") is for cmake --install.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};kalm;Unspecified;/")
set(CPACK_PACKAGE_NAME kalm)
set(CPACK_PACKAGE_VENDOR "The KALMIR and KALMEN authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "lengthening of a half-wave antenna element mounted on a metal boom")
# The debug information of RelWithDebInfo stays in the build tree.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Upstream version 1.0.0, first Debian revision: the changelog is changelog.Debian.gz.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KALM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps (dpkg-dev) reads the programs' dynamic dependencies and writes Depends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# kalm's pictures set their text in DejaVu Sans; without it fontconfig picks another font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-dejavu-core)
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
text terminal of 80x25 and also work in pipes. kalm gives the same results
from the command line, for one element or for the cut list of a whole
antenna read from a CSV design file, as text, CSV or JSON.")

# Read by cpack itself: the maintainer check, then the Debian files written into the staged
# tree before it is packed. CPACK_KALM_* reach them through CPackConfig.cmake.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/require-maintainer.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian-files.cmake)
set(CPACK_KALM_SOURCE_DIR ${CMAKE_SOURCE_DIR})
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(CPACK_KALM_GZIP ${GZIP_EXECUTABLE})

include(CPack)

if(BUILD_TESTING)
    find_program(DPKG_SHLIBDEPS_EXECUTABLE dpkg-shlibdeps)
    if(NOT DPKG_SHLIBDEPS_EXECUTABLE)
        message(WARNING "dpkg-shlibdeps not found (Debian: dpkg-dev): the package test is left out")
    else()
        add_test(NAME package.smoke
                 COMMAND ${CMAKE_CURRENT_LIST_DIR}/smoke-test.sh ${CMAKE_BINARY_DIR}
                         ${CMAKE_SOURCE_DIR})
        # The installed sheet draws with fontconfig, whose caches LeakSanitizer reports in the
        # sanitizer build, as in the other picture tests.
        set_tests_properties(package.smoke PROPERTIES TIMEOUT 300 ENVIRONMENT
            "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/fontconfig.supp:print_suppressions=0")
    endif()
endif()
