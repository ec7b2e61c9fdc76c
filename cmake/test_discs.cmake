# The demo discs the tests read, written once per build by one `fctool demo-disc` run (its
# messages in DISC.log).
#
# Included from the top folder, before the tests: Ninja starts the steps that are ready in the
# order its build file lists them, and lists a folder's custom commands after all of the folder's
# compiles. Defined with the tests, the discs waited for every test source to compile although
# fctool was linked long before; here they are written beside those compiles.
#
# FC_TEST_DEMO_DISC: the disc as `fctool demo-disc` writes it, for the tests that only read it.
# FC_FUZZ_DISC: the same disc written loose (`--also-loose`), whose files seed the fuzz targets.
# One run makes both: the disc's content is made once.
set(FC_TEST_DEMO_DISC ${PROJECT_BINARY_DIR}/test-demo-disc)
set(FC_FUZZ_DISC ${PROJECT_BINARY_DIR}/fuzz/disc)
add_custom_command(OUTPUT ${FC_TEST_DEMO_DISC}.stamp ${FC_FUZZ_DISC}.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${FC_TEST_DEMO_DISC} ${FC_FUZZ_DISC}
  COMMAND ${CMAKE_COMMAND} -DFCTOOL=$<TARGET_FILE:fctool> -DDISC=${FC_TEST_DEMO_DISC}
          -DALSO_LOOSE=${FC_FUZZ_DISC} -P ${PROJECT_SOURCE_DIR}/cmake/write_demo_disc.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${FC_TEST_DEMO_DISC}.stamp ${FC_FUZZ_DISC}.stamp
  DEPENDS fctool ${PROJECT_SOURCE_DIR}/cmake/write_demo_disc.cmake
  COMMENT "Writing the tests' demo discs, packed and loose")
add_custom_target(fc_test_demo_disc ALL DEPENDS ${FC_TEST_DEMO_DISC}.stamp)
add_custom_target(fc_fuzz_disc ALL)
add_dependencies(fc_fuzz_disc fc_test_demo_disc)
