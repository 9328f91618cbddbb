# Run by cpack on the staged tree, before it is packed: /usr/share/doc/kalm gets the
# machine-readable copyright (the licence text from LICENSE, which it replaces there) and the
# Debian changelog, signed by the package's maintainer, gzipped as Debian packages ship it.
set(doc_dir "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/kalm")
if(NOT IS_DIRECTORY "${doc_dir}")
    message(FATAL_ERROR "the staged tree has no ${doc_dir}")
endif()

file(READ "${CPACK_KALM_SOURCE_DIR}/LICENSE" licence)
# The copyright format puts the licence text after the License line, each line indented by
# one space and an empty line written as " .".
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" licence_body "${licence}")
string(REGEX REPLACE "\n+$" "" licence_body "${licence_body}")
string(REPLACE "\n\n" "\n.\n" licence_body "${licence_body}")
string(REPLACE "\n" "\n " licence_body "${licence_body}")
file(WRITE "${doc_dir}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: kalm

Files: *
Copyright: 2026 The KALMIR and KALMEN authors
License: Expat

License: Expat
 ${licence_body}
")
file(REMOVE "${doc_dir}/LICENSE")

configure_file("${CPACK_KALM_SOURCE_DIR}/packaging/changelog.Debian.in" "${doc_dir}/changelog.Debian"
               @ONLY)
execute_process(COMMAND "${CPACK_KALM_GZIP}" -9 -n -f "${doc_dir}/changelog.Debian"
                RESULT_VARIABLE gzip_status)
if(NOT gzip_status EQUAL 0)
    message(FATAL_ERROR "gzip of ${doc_dir}/changelog.Debian failed: ${gzip_status}")
endif()
