# cmake -DLUSTRIN=... -DFORM=... -DFOLDER=... -P png_targets.cmake
# Every way the command writes a PNG (`run --png`, `gallery --png`, `design --png`,
# `lustrin.png` in a script) over a target that cannot take it: a FIFO, and a disk that fills up
# half-way (the file size limit of the process, with SIGXFSZ ignored so that the write fails with
# EFBIG as on a full disk). Each fails with a non-zero status and an error naming the file, prints
# no "wrote", never waits on the FIFO, and leaves the old file as it was with nothing beside it.
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
set(old "the old picture\n")

# check(NAME TARGET REASON COMMAND...): runs COMMAND and checks what it did to TARGET.
function(check name target reason)
  execute_process(COMMAND ${ARGN} TIMEOUT 60 WORKING_DIRECTORY "${FOLDER}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(status EQUAL 0 OR NOT status MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${name}: exit status '${status}'\n${out}${err}")
  endif()
  if(out MATCHES "wrote")
    message(FATAL_ERROR "${name}: says it wrote the file\n${out}")
  endif()
  string(FIND "${err}" "75: Path/File access error: cannot save the screenshot '${target}': ${reason}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: the error does not name the file and '${reason}':\n${err}")
  endif()
  file(GLOB left "${FOLDER}/.*")
  if(left)
    message(FATAL_ERROR "${name}: left ${left} behind")
  endif()
endfunction()

# A FIFO without a reader: opening it to write would wait for ever.
set(fifo "${FOLDER}/fifo.png")
execute_process(COMMAND mkfifo "${fifo}" RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "mkfifo failed")
endif()
file(WRITE "${FOLDER}/shoot.lua" "lustrin.png(lustrin.load(arg[2]), arg[1])\n")
set(fifo_reason "it is a FIFO, not a file")
check("run --png to a FIFO" "${fifo}" "${fifo_reason}" "${LUSTRIN}" run "${FORM}" --png "${fifo}")
check("gallery --png to a FIFO" "${fifo}" "${fifo_reason}" "${LUSTRIN}" gallery --png "${fifo}")
check("design --png to a FIFO" "${fifo}" "${fifo_reason}" "${LUSTRIN}" design "${FORM}" --png "${fifo}")
check("lustrin.png to a FIFO" "${fifo}" "${fifo_reason}" "${LUSTRIN}" script "${FOLDER}/shoot.lua" "${fifo}" "${FORM}")

# A disk that fills while the picture is written: the limit of 1 KiB (two 512-byte blocks in the
# shell's `ulimit -f`, which POSIX counts so) lies below the size of any of these PNGs.
set(full "${FOLDER}/full.png")
set(full_reason "writing the new file: File too large")
foreach(command "run;${FORM}" "gallery" "design;${FORM}" "script;${FOLDER}/shoot.lua")
  file(WRITE "${full}" "${old}")
  list(POP_FRONT command sub)
  set(args ${command})
  if(sub STREQUAL "script")
    list(APPEND args "${full}" "${FORM}")
  else()
    list(APPEND args --png "${full}")
  endif()
  check("${sub} on a full disk" "${full}" "${full_reason}"
        sh -c "trap '' XFSZ && ulimit -f 2 && exec \"$0\" \"$@\"" "${LUSTRIN}" ${sub} ${args})
  file(READ "${full}" now)
  if(NOT now STREQUAL old)
    message(FATAL_ERROR "${sub} on a full disk: the old file became '${now}'")
  endif()
endforeach()
