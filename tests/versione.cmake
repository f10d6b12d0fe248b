# sorvel --version and sorvel-cli --version: "<program> <number> (commit <hash>)",
# the number of project() and, in a git checkout, the commit of the sources.
# sorvel answers without a screen: no platform is set here.
string(REPLACE "|" ";" PROGRAMMI "${PROGRAMMI}")
find_package(Git QUIET)
set(commit "")
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SORGENTI} rev-parse --short=12 HEAD
                  RESULT_VARIABLE rc OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT rc EQUAL 0)
    set(commit "")
  endif()
endif()
string(REPLACE "." "\\." numero "${NUMERO}")
foreach(programma IN LISTS PROGRAMMI)
  get_filename_component(nome ${programma} NAME_WE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=QT_QPA_PLATFORM --unset=DISPLAY --unset=WAYLAND_DISPLAY
                          ${programma} --version
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${nome} --version: exit ${rc}\n${out}${err}")
  endif()
  if(NOT out MATCHES "^${nome} ${numero} \\(commit ([0-9a-f]+(-modificato)?|sconosciuto)\\)\n$")
    message(FATAL_ERROR "${nome} --version printed '${out}', expected '${nome} ${NUMERO} (commit ...)'")
  endif()
  if(commit AND NOT out MATCHES "\\(commit ${commit}")
    message(FATAL_ERROR "${nome} --version printed '${out}', the sources are at commit ${commit}")
  endif()
endforeach()
