# cmake -DLUSTRIN=... -DFORM=form.json -DCODE=case.lua -DFOLDER=... [-DARGS="opt;value;..."]
#       [the checks of expect_command.cmake] -P run_form_code.cmake
# Runs `lustrin run ARGS` on the form file FORM with CODE as its code, drawn to a PNG: the form
# and the code are copied into FOLDER under the name of CODE, where the PNG is written too. The
# run is checked as expect_command.cmake checks a command.
get_filename_component(name "${CODE}" NAME_WE)
file(MAKE_DIRECTORY "${FOLDER}")
file(COPY_FILE "${FORM}" "${FOLDER}/${name}.json")
file(COPY_FILE "${CODE}" "${FOLDER}/${name}.lua")
set(COMMAND "${LUSTRIN};run;${ARGS};--png;${FOLDER}/${name}.png;${FOLDER}/${name}.json")
include("${CMAKE_CURRENT_LIST_DIR}/expect_command.cmake")
