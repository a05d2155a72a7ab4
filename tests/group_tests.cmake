# Writes the ctest entries of the test binary, run after each build of it.
# The tests of one suite are independent of each other and run in one process:
# one entry per suite (--gtest_filter=Suite.*), which saves a process start and
# a temporary set of files per test. A test that must run alone keeps an entry
# of its own under its full name, as does every test of a suite that must:
#   - the end-to-end suites (named *EndToEnd), which drive the built programs
#     in a terminal and carry the label "slow";
#   - the tests named in ISOLATED (suite names or Suite.Test names, separated
#     by commas): those that fork, limit the process or can be skipped, whose
#     skip stays visible in ctest's count only as an entry of its own.
# Settings: EXECUTABLE, WORKING_DIRECTORY, ISOLATED, TIMEOUT, OUTPUT.
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIRECTORY}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed: ${result}\n${listing}")
endif()
string(REPLACE "," ";" isolated "${ISOLATED}")

# Appends one entry to script; extra is more of its properties, as written.
# Bracket quoting keeps the names' characters (/ . *) as they are.
function(emit_test name filter extra)
  set(script "${script}add_test([==[${name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])
set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] TIMEOUT ${TIMEOUT}${extra})
" PARENT_SCOPE)
endfunction()
set(slow " LABELS slow")
set(skippable " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")

set(script "")
set(suites "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # "  Name  # GetParam() = ..." is a test of the suite above it; "Suite." a suite.
  string(REGEX REPLACE " *#.*$" "" line "${line}")
  if(line MATCHES "^  +([^ ]+)$")
    list(APPEND "tests_${suite}" "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^([^ ]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
  endif()
endforeach()

foreach(suite IN LISTS suites)
  set(alone "")
  set(together 0)
  foreach(test IN LISTS "tests_${suite}")
    if(suite MATCHES "EndToEnd$")
      emit_test("${suite}.${test}" "${suite}.${test}" "${slow}")
    elseif("${suite}" IN_LIST isolated OR "${suite}.${test}" IN_LIST isolated)
      emit_test("${suite}.${test}" "${suite}.${test}" "${skippable}")
      list(APPEND alone "${suite}.${test}")
    else()
      math(EXPR together "${together} + 1")
    endif()
  endforeach()
  if(together GREATER 0)
    list(JOIN alone ":" excluded)
    if(excluded)
      emit_test("${suite}" "${suite}.*-${excluded}" "")
    else()
      emit_test("${suite}" "${suite}.*" "")
    endif()
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${script}")
