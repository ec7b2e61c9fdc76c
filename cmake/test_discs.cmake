# The demo discs the tests read, each written once per build by `fctool demo-disc` (its messages
# in DISC.log).
#
# Included from the top folder, before the tests: Ninja starts the steps that are ready in the
# order its build file lists them, and lists a folder's custom commands after all of the folder's
# compiles. Defined with the tests, the discs waited for every test source to compile although
# fctool was linked long before; here they are written beside those compiles.
#
# FC_TEST_DEMO_DISC: the disc as `fctool demo-disc` writes it, for the tests that only read it.
# FC_FUZZ_DISC: the same disc written loose, whose files seed the fuzz targets. It is written after
# the first one, so that it finds the spoken lines and coded songs in the tool's sound cache.
set(FC_TEST_DEMO_DISC ${PROJECT_BINARY_DIR}/test-demo-disc)
add_custom_command(OUTPUT ${FC_TEST_DEMO_DISC}.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${FC_TEST_DEMO_DISC}
  COMMAND ${CMAKE_COMMAND} -DFCTOOL=$<TARGET_FILE:fctool> -DDISC=${FC_TEST_DEMO_DISC}
          -P ${PROJECT_SOURCE_DIR}/cmake/write_demo_disc.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${FC_TEST_DEMO_DISC}.stamp
  DEPENDS fctool ${PROJECT_SOURCE_DIR}/cmake/write_demo_disc.cmake
  COMMENT "Writing the tests' demo disc")
add_custom_target(fc_test_demo_disc ALL DEPENDS ${FC_TEST_DEMO_DISC}.stamp)

set(FC_FUZZ_DISC ${PROJECT_BINARY_DIR}/fuzz/disc)
add_custom_command(OUTPUT ${FC_FUZZ_DISC}.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${FC_FUZZ_DISC}
  COMMAND ${CMAKE_COMMAND} -DFCTOOL=$<TARGET_FILE:fctool> -DDISC=${FC_FUZZ_DISC} -DOPTIONS=--loose
          -P ${PROJECT_SOURCE_DIR}/cmake/write_demo_disc.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${FC_FUZZ_DISC}.stamp
  DEPENDS fctool ${FC_TEST_DEMO_DISC}.stamp ${PROJECT_SOURCE_DIR}/cmake/write_demo_disc.cmake
  COMMENT "Writing the fuzz targets' loose demo disc")
add_custom_target(fc_fuzz_disc ALL DEPENDS ${FC_FUZZ_DISC}.stamp)
