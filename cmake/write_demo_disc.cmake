# cmake -DFCTOOL=PROGRAM -DDISC=DIR [-DOPTIONS=...] [-DALSO_LOOSE=LOOSE] -P write_demo_disc.cmake:
# `fctool demo-disc DIR OPTIONS [--also-loose LOOSE]`, what it writes on its error stream shown and
# kept in DIR.log for the tests that check it; a disc that cannot be written fails the build.
if(ALSO_LOOSE)
  list(APPEND OPTIONS --also-loose ${ALSO_LOOSE})
endif()
execute_process(COMMAND ${FCTOOL} demo-disc ${DISC} ${OPTIONS} RESULT_VARIABLE status OUTPUT_QUIET
                ERROR_VARIABLE messages)
file(WRITE ${DISC}.log "${messages}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "fctool demo-disc ${DISC} ${OPTIONS} failed (${status}):\n${messages}")
endif()
