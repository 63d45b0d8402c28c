# cmake -DLUSTRIN=... -DSCRIPT=... -DARGS=... -DEXPECT=regex -P expect_failure.cmake
# Passes when `lustrin script SCRIPT ARGS` exits non-zero and its standard error matches EXPECT.
execute_process(COMMAND "${LUSTRIN}" script "${SCRIPT}" ${ARGS}
                RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_VARIABLE output)
if(status EQUAL 0)
  message(FATAL_ERROR "the script succeeded; it should have failed.\n${output}${errors}")
endif()
if(NOT errors MATCHES "${EXPECT}")
  message(FATAL_ERROR "the error does not match '${EXPECT}':\n${errors}")
endif()
