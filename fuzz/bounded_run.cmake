# One bounded fuzzer run for the test suite, in a work folder emptied first, so
# that what a run tries and how long it takes depend only on the seeds and the
# fixed -seed, never on what earlier runs left behind. The seed folder is only
# read. Settings: FUZZER, WORK, SEEDS, and OPTIONS (the libFuzzer options,
# separated by spaces).
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
separate_arguments(options UNIX_COMMAND "${OPTIONS}")
execute_process(COMMAND "${FUZZER}" ${options} "${WORK}" "${SEEDS}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed: ${result}")
endif()
