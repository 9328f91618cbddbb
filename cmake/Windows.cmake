# The Windows edition's zip: the programs, a README for Windows users (CRLF line ends) and the
# licence, in build-windows/kalm-windows-x86_64.zip (make windows).
set(kalm_zip ${CMAKE_BINARY_DIR}/kalm-windows-${CMAKE_SYSTEM_PROCESSOR}.zip)
set(kalm_zip_programs kalmen kalmir) # targets
set(kalm_zip_names kalmen kalmir)    # their .exe files
if(TARGET kalm_command)
    list(APPEND kalm_zip_programs kalm_command)
    list(APPEND kalm_zip_names kalm)
endif()
set(kalm_zip_files)
foreach(program ${kalm_zip_programs})
    list(APPEND kalm_zip_files $<TARGET_FILE:${program}>)
endforeach()
add_custom_command(
    OUTPUT ${kalm_zip}
    COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/windows/make-zip.sh ${kalm_zip}
            ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${PROJECT_SOURCE_DIR}/LICENSE
            ${kalm_zip_files}
    DEPENDS ${kalm_zip_programs} ${PROJECT_SOURCE_DIR}/packaging/windows/make-zip.sh
            ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${PROJECT_SOURCE_DIR}/LICENSE
    COMMENT "Writing ${kalm_zip}")
add_custom_target(windows_zip ALL DEPENDS ${kalm_zip})
