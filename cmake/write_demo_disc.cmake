# cmake -DFCTOOL=PROGRAM -DDISC=DIR -P write_demo_disc.cmake: `fctool demo-disc DIR`, what it writes
# on its error stream shown and kept in DIR.log for the tests that check it.
execute_process(COMMAND ${FCTOOL} demo-disc ${DISC} RESULT_VARIABLE status ERROR_VARIABLE messages)
file(WRITE ${DISC}.log "${messages}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "fctool demo-disc failed (${status}):\n${messages}")
endif()
if(messages)
  message("${messages}")
endif()
