# kalm's libraries for the Windows cross build. CLI11, {fmt} (header-only) and nlohmann-json
# are Debian's headers, each library through a folder that holds only its own headers (never
# the whole /usr/include). libcsv, which Debian builds for Linux only, is compiled from its
# Debian source (cmake/debian-source.sh, run by make windows). Cairo has no MinGW build in
# Debian: kalm.exe has no pictures. Sets KALM_WINDOWS_PACKAGES when all of them are there;
# without them kalmen.exe and kalmir.exe are built all the same.
set(KALM_LIBCSV_SOURCE ${CMAKE_BINARY_DIR}/debian-sources/libcsv CACHE PATH
    "libcsv's source (Debian source package libcsv)")
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
set(host_packages ${CMAKE_BINARY_DIR}/host-packages)

set(KALM_WINDOWS_PACKAGES ON)
foreach(headers CLI fmt nlohmann)
    if(NOT EXISTS /usr/include/${headers})
        set(KALM_WINDOWS_PACKAGES OFF)
        message(STATUS "kalm.exe off: /usr/include/${headers} not found "
                       "(Debian: libcli11-dev, libfmt-dev, nlohmann-json3-dev)")
    endif()
endforeach()
if(NOT EXISTS ${KALM_LIBCSV_SOURCE}/libcsv.c)
    set(KALM_WINDOWS_PACKAGES OFF)
    message(STATUS "kalm.exe off: libcsv's source not in ${KALM_LIBCSV_SOURCE} "
                   "(make windows fetches it)")
endif()
if(NOT KALM_WINDOWS_PACKAGES)
    return()
endif()

# One imported target and one package file for each header-only library, so that the
# find_package calls of the build find them.
function(kalm_header_package package target headers definitions)
    file(MAKE_DIRECTORY ${host_headers}/${headers})
    file(CREATE_LINK /usr/include/${headers} ${host_headers}/${headers}/${headers} SYMBOLIC)
    file(WRITE ${host_packages}/${package}/${package}Config.cmake
         "if(NOT TARGET ${target})\n"
         "    add_library(${target} INTERFACE IMPORTED)\n"
         "    set_target_properties(${target} PROPERTIES\n"
         "        INTERFACE_INCLUDE_DIRECTORIES \"${host_headers}/${headers}\"\n"
         "        INTERFACE_COMPILE_DEFINITIONS \"${definitions}\")\n"
         "endif()\n")
    set(${package}_DIR ${host_packages}/${package} CACHE PATH "" FORCE)
endfunction()
kalm_header_package(CLI11 CLI11::CLI11 CLI "")
kalm_header_package(fmt fmt::fmt-header-only fmt "FMT_HEADER_ONLY=1")
kalm_header_package(nlohmann_json nlohmann_json::nlohmann_json nlohmann "")

enable_language(C)
add_library(kalm_libcsv STATIC ${KALM_LIBCSV_SOURCE}/libcsv.c)
target_compile_options(kalm_libcsv PRIVATE -w) # its own code, as Debian builds it
set(CSV_LIBRARY kalm_libcsv CACHE STRING "" FORCE)
set(CSV_INCLUDE_DIR ${KALM_LIBCSV_SOURCE} CACHE PATH "" FORCE)
