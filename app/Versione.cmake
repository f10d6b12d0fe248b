# Writes Versione.cpp with the release number and the commit of the sources.
# Run at every build (cmake -DSORGENTI=... -DMODELLO=... -DUSCITA=... -DNUMERO=... -P),
# it rewrites the file only when the text changes, so an unchanged commit
# rebuilds nothing.
set(COMMIT "sconosciuto")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SORGENTI} rev-parse --short=12 HEAD
                  RESULT_VARIABLE rc OUTPUT_VARIABLE hash OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(rc EQUAL 0 AND hash)
    set(COMMIT "${hash}")
    # Changes to tracked files: the program is not what the commit holds.
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SORGENTI} status --porcelain --untracked-files=no
                    RESULT_VARIABLE rc OUTPUT_VARIABLE modifiche ERROR_QUIET)
    if(rc EQUAL 0 AND NOT modifiche STREQUAL "")
      string(APPEND COMMIT "-modificato")
    endif()
  endif()
endif()
configure_file(${MODELLO} ${USCITA} @ONLY)
