# Run by cpack before anything is installed or packed.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEBIAN_PACKAGE_MAINTAINER STREQUAL "")
    message(FATAL_ERROR
        "The Debian package needs a maintainer: configure with "
        "-DKALM_PACKAGE_MAINTAINER=\"Name <address>\" (the person or team that answers "
        "for the package; docs/DEVELOPING.md, The Debian package)")
endif()
