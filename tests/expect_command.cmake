# cmake -DCOMMAND="prog;arg;..." [-DSTATUS=zero|nonzero] [-DSTDOUT=regex] [-DSTDERR=regex]
#       [-DQUIET=1] [-DONCE=regex] [-DNOT=regex] [-DNOT_STDOUT=regex] [-DUNSET="VAR;..."]
#       [-DSET="VAR=value;..."]
#       -P expect_command.cmake
# Runs COMMAND with the variables of UNSET removed from the environment and those of SET set,
# then checks its exit status, that its outputs match STDOUT and STDERR, that standard error is
# empty with QUIET, holds ONCE exactly once and nothing that matches NOT (standard output nothing
# that matches NOT_STDOUT).
foreach(variable ${UNSET})
  unset(ENV{${variable}})
endforeach()
foreach(assignment ${SET})
  string(REGEX MATCH "^([^=]+)=(.*)$" matched "${assignment}")
  set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
endforeach()
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE errors)
set(seen "status ${status}\n--- standard output:\n${output}--- standard error:\n${errors}")
if(STATUS STREQUAL "zero" AND NOT status EQUAL 0)
  message(FATAL_ERROR "the command failed; it should have succeeded.\n${seen}")
elseif(STATUS STREQUAL "nonzero" AND status EQUAL 0)
  message(FATAL_ERROR "the command succeeded; it should have failed.\n${seen}")
endif()
if(DEFINED STDOUT AND NOT output MATCHES "${STDOUT}")
  message(FATAL_ERROR "standard output does not match '${STDOUT}'.\n${seen}")
endif()
if(DEFINED STDERR AND NOT errors MATCHES "${STDERR}")
  message(FATAL_ERROR "standard error does not match '${STDERR}'.\n${seen}")
endif()
if(QUIET AND NOT errors STREQUAL "")
  message(FATAL_ERROR "standard error should be empty.\n${seen}")
endif()
if(DEFINED ONCE)
  string(REGEX MATCHALL "${ONCE}" found "${errors}")
  list(LENGTH found times)
  if(NOT times EQUAL 1)
    message(FATAL_ERROR "standard error holds '${ONCE}' ${times} times, not once.\n${seen}")
  endif()
endif()
if(DEFINED NOT AND errors MATCHES "${NOT}")
  message(FATAL_ERROR "standard error matches '${NOT}'.\n${seen}")
endif()
if(DEFINED NOT_STDOUT AND output MATCHES "${NOT_STDOUT}")
  message(FATAL_ERROR "standard output matches '${NOT_STDOUT}'.\n${seen}")
endif()
