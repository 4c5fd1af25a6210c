# Rewrites a scene configuration made in a folder of its own (IN, whose files
# lie beside it in FOLDER) as OUT beside that folder: every FILE = NAME
# becomes FILE = FOLDER/NAME, so the scene runs from the samples folder like
# the others. cmake -DIN=... -DOUT=... -DFOLDER=... -P infolder.cmake
file(READ ${IN} text)
string(REGEX REPLACE "FILE = ([^\n]+)" "FILE = ${FOLDER}/\\1" text "${text}")
file(WRITE ${OUT} "${text}")
