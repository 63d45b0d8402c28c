# lustrin_embed(TARGET NAMESPACE_ID FILES... [BITMAP NUMBER FILE]...): compiles the files into
# TARGET as byte arrays, reachable at run time through lustrin::resource("NAMESPACE_ID",
# "relative/path"). A file given after BITMAP and a number is also the library's bitmap resource
# of that number (lustrin::resource("NAMESPACE_ID", ResourceKind::Bitmap, NUMBER), or asked of the
# library's file with lustrin::library_resource). Paths are relative to the current source folder.
function(lustrin_embed target id)
  set(files "")
  set(numbered "")
  set(expect "")
  foreach(arg ${ARGN})
    if(expect STREQUAL "number")
      if(NOT arg MATCHES "^[0-9]+$")
        message(FATAL_ERROR "lustrin_embed(${target}): BITMAP takes a number, not '${arg}'")
      endif()
      set(number ${arg})
      set(expect "file")
    elseif(expect STREQUAL "file")
      list(APPEND files ${arg})
      list(APPEND numbered "Bitmap:${number}:${arg}")
      set(expect "")
    elseif(arg STREQUAL "BITMAP")
      set(expect "number")
    else()
      list(APPEND files ${arg})
    endif()
  endforeach()
  if(expect)
    message(FATAL_ERROR "lustrin_embed(${target}): BITMAP takes a number and a file")
  endif()
  list(REMOVE_DUPLICATES files)

  set(out "${CMAKE_CURRENT_BINARY_DIR}/${id}_resources.cpp")
  set(inputs "")
  foreach(f ${files})
    list(APPEND inputs "${CMAKE_CURRENT_SOURCE_DIR}/${f}")
  endforeach()
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DID=${id} -DBASE=${CMAKE_CURRENT_SOURCE_DIR}
            "-DFILES=${files}" "-DNUMBERED=${numbered}"
            -P "${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake"
    DEPENDS ${inputs} "${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake"
    COMMENT "Embedding resources of ${id}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
