# Runs PROGRAM with ARGS and fails unless its output matches every regular expression in the
# file EXPECT (one per line). Used by the examples' tests.
execute_process(COMMAND ${PROGRAM} ${ARGS} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${rc}\n${out}\n${err}")
endif()
file(STRINGS ${EXPECT} patterns)
foreach(p IN LISTS patterns)
  if(NOT out MATCHES "${p}")
    message(FATAL_ERROR "output lacks /${p}/:\n${out}")
  endif()
endforeach()
