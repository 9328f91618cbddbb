# Testing the Windows build: GoogleTest compiled with the cross compiler from Debian's
# googletest sources, and every test program run under Wine in a prefix of this build.
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh
                                  ${CMAKE_BINARY_DIR}/wine-prefix)
set(KALM_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian: googletest)")
if(EXISTS ${KALM_GOOGLETEST_SOURCE}/CMakeLists.txt)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(${KALM_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    set(GTest_FOUND TRUE)
else()
    message(STATUS "GoogleTest sources not found in ${KALM_GOOGLETEST_SOURCE}: the unit tests "
                   "of the Windows build are left out")
endif()
