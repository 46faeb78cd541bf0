# Writes the C++ source OUT that defines the bytes of the file IN as the function NAME, which
# returns them as a QByteArray.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" n)
math(EXPR bytes "${n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," body "${hex}")
string(REGEX REPLACE "((,'[^']*'){32})" "\\1\n" body "${body}")
file(WRITE "${OUT}.tmp" "// Made by the build from ${IN}.\n#include <QByteArray>\n\nnamespace {\nconst char kBytes[${bytes} + 1] = {${body}0};\n}\n\nQByteArray ${NAME}() {\n    return QByteArray::fromRawData(kBytes, ${bytes});\n}\n")
file(RENAME "${OUT}.tmp" "${OUT}")
