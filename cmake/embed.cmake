# cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=NAME -P embed.cmake
# Writes a translation unit holding the file's bytes, so both builds carry resources the same way.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" body "${body}")
file(WRITE ${OUTPUT}.tmp
"// Generated from ${INPUT}; do not edit.\n#include <cstddef>\nextern const unsigned char ${SYMBOL}_DATA[];\nextern const std::size_t ${SYMBOL}_SIZE;\nalignas(16) const unsigned char ${SYMBOL}_DATA[] = {\n${body}0x00};\nconst std::size_t ${SYMBOL}_SIZE = ${size};\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
