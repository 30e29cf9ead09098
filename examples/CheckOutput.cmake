# Runs PROGRAM with ARGS and fails unless its output matches every regular expression in the
# file EXPECT (one per line). Used by the examples' tests.
#
# With REFUSED set, the program must instead exit with a status other than 0 (not be killed by a
# signal) and its standard error must match every expression of EXPECT: a demo given bad input.
#
# Optional, for a program that writes documents: OUTDIR is emptied (created when missing) and
# passed to the program as its last argument; DOCUMENTS (file names separated by commas) must
# then be in OUTDIR, each written by this run, and each must validate with XMLLINT against
# SCHEMA. Without XMLLINT the documents are only checked to exist, and the script ends with
# the line "xmllint not found: documents not validated" (the test's skip marker).
set(args ${ARGS})
if(DEFINED OUTDIR)
  file(REMOVE_RECURSE ${OUTDIR})
  file(MAKE_DIRECTORY ${OUTDIR})
  list(APPEND args ${OUTDIR})
endif()
execute_process(COMMAND ${PROGRAM} ${args} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(REFUSED)
  # A signal makes rc a text ("Segmentation fault", "Child aborted"), not a number.
  if(rc EQUAL 0 OR NOT rc MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${PROGRAM} should have refused its input, but exited with ${rc}\n${out}\n${err}")
  endif()
  set(checked "${err}")
  set(stream "standard error")
else()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} exited with ${rc}\n${out}\n${err}")
  endif()
  set(checked "${out}")
  set(stream "output")
endif()
file(STRINGS ${EXPECT} patterns)
foreach(p IN LISTS patterns)
  if(NOT checked MATCHES "${p}")
    message(FATAL_ERROR "${stream} lacks /${p}/:\n${checked}")
  endif()
endforeach()

if(DEFINED DOCUMENTS)
  string(REPLACE "," ";" documents "${DOCUMENTS}")
  foreach(d IN LISTS documents)
    if(NOT EXISTS ${OUTDIR}/${d})
      message(FATAL_ERROR "${PROGRAM} did not write ${OUTDIR}/${d}\n${out}")
    endif()
    if(XMLLINT)
      execute_process(COMMAND ${XMLLINT} --noout --nonet --schema ${SCHEMA} ${OUTDIR}/${d}
                      OUTPUT_VARIABLE lint ERROR_VARIABLE lint RESULT_VARIABLE lintrc)
      if(NOT lintrc EQUAL 0)
        message(FATAL_ERROR "${OUTDIR}/${d} does not validate against ${SCHEMA}:\n${lint}")
      endif()
    endif()
  endforeach()
  if(NOT XMLLINT)
    message("xmllint not found: documents not validated")
  endif()
endif()
