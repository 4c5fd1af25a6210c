# Brings a scene made in a folder of its own (FOLDER/scene.cfg and its files)
# beside the other samples: every FILE = NAME of the configuration becomes
# FOLDER-NAME, copied from FOLDER/NAME, and the configuration is written as
# OUT. So the scene runs from the samples folder like the others, with the
# same flat set of files (the web page packs that folder's files).
#   cmake -DFOLDER=... -DOUT=... -P flatten.cmake
file(STRINGS ${FOLDER}/scene.cfg lines)
set(text "")
foreach(line IN LISTS lines)
  if(line MATCHES "^(.*FILE = )([^ ]+)$")
    set(name ${CMAKE_MATCH_2})
    file(COPY_FILE ${FOLDER}/${name} ${FOLDER}-${name})
    set(line "${CMAKE_MATCH_1}${FOLDER}-${name}")
  endif()
  string(APPEND text "${line}\n")
endforeach()
file(WRITE ${OUT} "${text}")
