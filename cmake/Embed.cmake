# lustrin_embed(TARGET NAMESPACE_ID FILES...): compiles the files into TARGET as byte arrays,
# reachable at run time through lustrin::resources("NAMESPACE_ID", "relative/path").
# Paths are relative to the current source folder.
function(lustrin_embed target id)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${id}_resources.cpp")
  set(inputs "")
  foreach(f ${ARGN})
    list(APPEND inputs "${CMAKE_CURRENT_SOURCE_DIR}/${f}")
  endforeach()
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DID=${id} -DBASE=${CMAKE_CURRENT_SOURCE_DIR}
            "-DFILES=${ARGN}" -P "${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake"
    DEPENDS ${inputs} "${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake"
    COMMENT "Embedding resources of ${id}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
