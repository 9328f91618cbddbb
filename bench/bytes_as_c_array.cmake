# cmake -D input=FILE -D output=FILE.inc -P bytes_as_c_array.cmake
# Writes the bytes of `input` as the initialiser list of a C char array, a line per input line.
file(READ ${input} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REPLACE "'\\x0a'," "'\\x0a',\n" bytes "${bytes}")
file(WRITE ${output} "${bytes}")
