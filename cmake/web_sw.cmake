# Writes the service worker for the files of one web build (cmake -P): SITE the folder, FILES
# the files in it that the game needs (separated by commas), TEMPLATE the worker's source. Its version is a hash of
# the files, so every build that changes one is a new version.
string(REPLACE "," ";" FILES "${FILES}")
set(hashes "")
set(list "\"./\"")
foreach(f ${FILES})
  if(NOT EXISTS "${SITE}/${f}")
    message(FATAL_ERROR "web_sw: ${SITE}/${f} is missing")
  endif()
  file(SHA256 "${SITE}/${f}" h)
  string(APPEND hashes "${f}=${h};")
  string(APPEND list ", \"${f}\"")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING "${version}" 0 16 SC_WEB_VERSION)
set(SC_WEB_FILES "${list}")
configure_file("${TEMPLATE}" "${SITE}/sw.js" @ONLY)
file(WRITE "${SITE}/version.txt" "${SC_WEB_VERSION}\n")
