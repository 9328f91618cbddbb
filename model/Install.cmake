# Installing the kalm library for other programs: headers, the shared library with its
# SONAME, the static one, a CMake package (find_package(Kalm CONFIG): Kalm::kalm,
# Kalm::kalm_static) and a pkg-config file (kalm.pc). All of it is the component
# "library", which the programs' Debian package leaves out.
include(CMakePackageConfigHelpers)

install(TARGETS kalm kalm_static EXPORT KalmTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library)
install(FILES ${PROJECT_SOURCE_DIR}/include/kalm/kalm.h ${PROJECT_SOURCE_DIR}/include/kalm/kalm.hpp
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kalm COMPONENT library)

set(kalm_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Kalm)
install(EXPORT KalmTargets NAMESPACE Kalm:: DESTINATION ${kalm_cmake_dir} COMPONENT library)
configure_package_config_file(${PROJECT_SOURCE_DIR}/model/KalmConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/KalmConfig.cmake
                              INSTALL_DESTINATION ${kalm_cmake_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/KalmConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/KalmConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/KalmConfigVersion.cmake
        DESTINATION ${kalm_cmake_dir} COMPONENT library)

file(RELATIVE_PATH kalm_pc_up /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" kalm_pc_up "${kalm_pc_up}")
configure_file(${PROJECT_SOURCE_DIR}/model/kalm.pc.in ${CMAKE_CURRENT_BINARY_DIR}/kalm.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kalm.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT library)
