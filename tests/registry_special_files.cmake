# cmake -DLUSTRIN=... -DLIBRARY=... -DSCRIPT=... -DFOLDER=... -P registry_special_files.cmake
# A registry path that is a FIFO or a folder: `lustrin register` and `lustrin.create` fail at once
# with the host's error and the path, rather than wait for a writer that never comes or read a
# folder as a file. Registering fails with error 75 itself; creating is error 429, which says why.
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}/folder.json")
execute_process(COMMAND mkfifo "${FOLDER}/fifo.json" RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "mkfifo failed")
endif()

foreach(kind fifo folder)
  set(registry "${FOLDER}/${kind}.json")
  set(ENV{LUSTRIN_REGISTRY} "${registry}")
  if(kind STREQUAL "fifo")
    set(says "is a FIFO, not a file")
  else()
    set(says "is a folder, not a file")
  endif()
  foreach(command "register;${LIBRARY}" "script;${SCRIPT}")
    if(command MATCHES "^register")
      set(error "75: Path/File access error")
    else()
      set(error "429: Can't create object 'Faldren.Progreso': Path/File access error")
    endif()
    # A reader that blocks is stopped here and reported, instead of hanging the suite.
    execute_process(COMMAND "${LUSTRIN}" ${command} TIMEOUT 30
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(status EQUAL 0 OR NOT status MATCHES "^[0-9]+$")
      message(FATAL_ERROR "lustrin ${command} with a ${kind} as registry: ${status}\n${out}${err}")
    endif()
    string(FIND "${err}" "${error}: the registry of classes '${registry}' ${says}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "lustrin ${command} with a ${kind} as registry did not say so:\n${err}")
    endif()
  endforeach()
endforeach()
