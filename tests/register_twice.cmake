# cmake -DLUSTRIN=... -DLIBRARY=... -DREGISTRY=... -P register_twice.cmake
# Registers a library twice into a registry of its own, checks that the second time changes
# nothing, then unregisters it; a library that cannot be loaded fails.
file(REMOVE "${REGISTRY}")
set(ENV{LUSTRIN_REGISTRY} "${REGISTRY}")

function(lustrin expect_success)
  execute_process(COMMAND "${LUSTRIN}" ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_success AND NOT status EQUAL 0)
    message(FATAL_ERROR "lustrin ${ARGN} failed (${status}):\n${out}${err}")
  elseif(NOT expect_success AND status EQUAL 0)
    message(FATAL_ERROR "lustrin ${ARGN} succeeded; it should have failed:\n${out}${err}")
  endif()
endfunction()

lustrin(TRUE register "${LIBRARY}")
file(READ "${REGISTRY}" first)
if(NOT first MATCHES "\"progid\": \"Faldren.Progreso\"")
  message(FATAL_ERROR "the registry has no Faldren.Progreso:\n${first}")
endif()
# The registry is rewritten by renaming a new file over it, so a rewrite shows as a new inode
# even when the text is the same.
execute_process(COMMAND stat -c %i "${REGISTRY}" OUTPUT_VARIABLE first_inode)
lustrin(TRUE register "${LIBRARY}")
file(READ "${REGISTRY}" second)
execute_process(COMMAND stat -c %i "${REGISTRY}" OUTPUT_VARIABLE second_inode)
if(NOT first STREQUAL second OR NOT first_inode STREQUAL second_inode)
  message(FATAL_ERROR "registering twice changed the registry:\n${first}\n---\n${second}")
endif()

lustrin(TRUE unregister "${LIBRARY}")
file(READ "${REGISTRY}" after)
if(after MATCHES "Faldren.Progreso")
  message(FATAL_ERROR "unregistering left the class behind:\n${after}")
endif()

lustrin(FALSE register "${REGISTRY}.no-such-library.so")
