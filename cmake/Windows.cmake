# The Windows edition's zip: the programs, the example design, a README for Windows users, the
# licence and the notices of the libraries linked in (CRLF line ends), in
# build-windows/kalm-windows-x86_64.zip (make windows).
set(kalm_zip ${CMAKE_BINARY_DIR}/kalm-windows-${CMAKE_SYSTEM_PROCESSOR}.zip)
set(kalm_zip_programs kalmen kalmir) # targets
set(kalm_zip_names kalmen kalmir)    # their .exe files
if(TARGET kalm_command)
    list(APPEND kalm_zip_programs kalm_command)
    list(APPEND kalm_zip_names kalm)
endif()
# The libraries linked into the programs, with their licences: the MinGW-w64 runtime in every
# program, and kalm's libraries in kalm.exe.
set(kalm_notices ${CMAKE_BINARY_DIR}/THIRD-PARTY.txt)
set(kalm_notice_sources
    "The MinGW-w64 runtime (every program)" /usr/share/doc/mingw-w64-x86-64-dev/copyright)
if(TARGET kalm_command)
    list(APPEND kalm_notice_sources
         "CLI11 (kalm.exe)" /usr/share/doc/libcli11-dev/copyright
         "{fmt} (kalm.exe)" /usr/share/doc/libfmt-dev/copyright
         "nlohmann-json (kalm.exe)" /usr/share/doc/nlohmann-json3-dev/copyright
         "libcsv (kalm.exe), from Debian's source package libcsv. The programs' own source, with which kalm.exe can be linked again against a changed libcsv, is the project's source tree"
         ${KALM_LIBCSV_SOURCE}/COPYING.LESSER)
endif()
file(WRITE ${kalm_notices} "The programs contain code of these libraries, under their own licences.\n")
list(LENGTH kalm_notice_sources notice_count)
math(EXPR last "${notice_count} - 1")
foreach(i RANGE 0 ${last} 2)
    math(EXPR file_index "${i} + 1")
    list(GET kalm_notice_sources ${i} title)
    list(GET kalm_notice_sources ${file_index} notice_file)
    file(READ ${notice_file} notice)
    file(APPEND ${kalm_notices} "\n===== ${title}\n\n${notice}")
endforeach()

set(kalm_zip_files)
foreach(program ${kalm_zip_programs})
    list(APPEND kalm_zip_files $<TARGET_FILE:${program}>)
endforeach()
# The example design and the cut list it gives, which README.txt runs kalm.exe on.
set(kalm_zip_examples ${PROJECT_SOURCE_DIR}/examples/yagi-144-12el.csv
                      ${PROJECT_SOURCE_DIR}/examples/yagi-144-12el.expected.txt)
add_custom_command(
    OUTPUT ${kalm_zip}
    COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/windows/make-zip.sh ${kalm_zip}
            ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${PROJECT_SOURCE_DIR}/LICENSE
            ${kalm_notices} ${kalm_zip_examples} -- ${kalm_zip_files}
    DEPENDS ${kalm_zip_programs} ${kalm_notices} ${PROJECT_SOURCE_DIR}/packaging/windows/make-zip.sh
            ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${PROJECT_SOURCE_DIR}/LICENSE
            ${kalm_zip_examples}
    COMMENT "Writing ${kalm_zip}")
add_custom_target(windows_zip ALL DEPENDS ${kalm_zip})
