# cmake -DLUSTRIN=... -DCOMPARE=... -DFORM=... -DSELECT=NAME -DOPTION=--png|--page -DOUT=FILE
#       -DREFERENCE=tests/ref/NAME -P design_screenshot.cmake
# Draws the designer (or the selected control's page dialog) of FORM with NAME selected, which
# must print nothing on standard error, and compares the PNG with its committed reference.
execute_process(COMMAND "${LUSTRIN}" design "${FORM}" --select "${SELECT}" ${OPTION} "${OUT}"
                RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lustrin design failed (${status}):\n${errors}")
endif()
if(NOT errors STREQUAL "")
  message(FATAL_ERROR "lustrin design wrote on standard error:\n${errors}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "LUSTRIN_SCREENSHOT=${OUT}"
                        "LUSTRIN_REFERENCE=${REFERENCE}" "${COMPARE}"
                RESULT_VARIABLE compared OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT compared EQUAL 0)
  message(FATAL_ERROR "${OUT} does not match ${REFERENCE}.png:\n${report}")
endif()
