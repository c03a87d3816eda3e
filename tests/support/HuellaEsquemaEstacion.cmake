# Writes SALIDA, a header with the SHA-256 digest of the sources that make the broadcaster schema
# (below RAIZ). The file is rewritten only when the digest changed.
file(GLOB _fuentes
     ${RAIZ}/src/core/EstructuraBDZel*.cpp ${RAIZ}/src/core/EstructuraBDZel*.h
     ${RAIZ}/src/standard/RevisaDBMySQL*.cpp ${RAIZ}/src/standard/RevisaDBMySQL*.h)
list(SORT _fuentes)
set(_todo "")
foreach(_f ${_fuentes})
  file(SHA256 ${_f} _h)
  get_filename_component(_n ${_f} NAME)
  string(APPEND _todo "${_n}:${_h};")
endforeach()
string(SHA256 _huella "${_todo}")
set(_texto "#pragma once\n#define ZEL_HUELLA_ESQUEMA_ESTACION \"${_huella}\"\n")
if(EXISTS ${SALIDA})
  file(READ ${SALIDA} _antes)
  if(_antes STREQUAL _texto)
    return()
  endif()
endif()
file(WRITE ${SALIDA} "${_texto}")
