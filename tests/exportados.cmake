# Fails unless LIBRERIA exports exactly the functions that CABECERA declares.
file(READ ${CABECERA} cabecera)
string(REGEX MATCHALL "\n(int|void) [A-Za-z0-9_]+" declarados "${cabecera}")
list(TRANSFORM declarados REPLACE ".* " "")

execute_process(COMMAND ${NM} --dynamic --defined-only --format=just-symbols ${LIBRERIA}
                OUTPUT_VARIABLE simbolos COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[^\n]+" exportados "${simbolos}")

list(SORT declarados)
list(SORT exportados)
if(NOT declarados STREQUAL exportados)
  message(FATAL_ERROR "Declared: ${declarados}\nExported: ${exportados}")
endif()
