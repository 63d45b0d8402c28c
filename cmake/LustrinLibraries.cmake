# How a control library joins the build and the installation. One call per library:
#
#     lustrin_register_library(Faldren)
#
# After each link the library's classes are recorded in the build's registry (which the tests
# create objects from) and in a fragment of its own; installing the library puts it in the
# modules folder and merges that fragment into the installation's registry, with the library's
# path relative to the registry, so that installed programs find the classes with no
# environment variable and no `lustrin register`.

include(GNUInstallDirs)

# Control libraries are modules loaded by path, never linked against: unversioned, in a folder
# of their own beside the linkable libraries.
set(LUSTRIN_INSTALL_MODULEDIR "${CMAKE_INSTALL_LIBDIR}/lustrin")
set(LUSTRIN_INSTALL_REGISTRYDIR "${CMAKE_INSTALL_DATADIR}/lustrin")

# lustrin_relative_dir(OUT FROM TO): the path from one install folder to another, both relative
# to the prefix, so that nothing installed names the prefix itself.
function(lustrin_relative_dir out from to)
  file(RELATIVE_PATH rel "/prefix/${from}" "/prefix/${to}")
  if(rel STREQUAL "")
    set(rel ".")
  endif()
  set(${out} "${rel}" PARENT_SCOPE)
endfunction()

set(LUSTRIN_REGISTRY_FRAGMENTS "${PROJECT_BINARY_DIR}/registry.d")
file(MAKE_DIRECTORY "${LUSTRIN_REGISTRY_FRAGMENTS}")

function(lustrin_register_library target)
  # The control libraries of the build, which the gallery target builds (see CMakeLists.txt).
  set_property(GLOBAL APPEND PROPERTY LUSTRIN_CONTROL_LIBRARIES ${target})
  set(fragment "${LUSTRIN_REGISTRY_FRAGMENTS}/${target}.json")
  add_dependencies(${target} lustrin-registrar)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env LUSTRIN_REGISTRY=${LUSTRIN_REGISTRY_FILE}
            $<TARGET_FILE:lustrin-registrar> $<TARGET_FILE:${target}>
    COMMAND ${CMAKE_COMMAND} -E rm -f ${fragment}
    COMMAND ${CMAKE_COMMAND} -E env LUSTRIN_REGISTRY=${fragment}
            $<TARGET_FILE:lustrin-registrar> $<TARGET_FILE:${target}>
    COMMENT "Registering ${target} in ${LUSTRIN_REGISTRY_FILE}"
    VERBATIM)

  lustrin_relative_dir(to_host "${LUSTRIN_INSTALL_MODULEDIR}" "${CMAKE_INSTALL_LIBDIR}")
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${to_host}")
  install(TARGETS ${target} LIBRARY DESTINATION "${LUSTRIN_INSTALL_MODULEDIR}")
  lustrin_relative_dir(to_module "${LUSTRIN_INSTALL_REGISTRYDIR}" "${LUSTRIN_INSTALL_MODULEDIR}")
  install(CODE "
    set(LUSTRIN_FRAGMENT [==[${fragment}]==])
    set(LUSTRIN_LIBRARY [==[${to_module}/$<TARGET_FILE_NAME:${target}>]==])
    set(LUSTRIN_REGISTRY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${LUSTRIN_INSTALL_REGISTRYDIR}/registry.json\")
    include([==[${PROJECT_SOURCE_DIR}/cmake/MergeRegistry.cmake]==])")
endfunction()

# The installation's registry as the runtime finds it: relative to the folder of its own library.
lustrin_relative_dir(LUSTRIN_REGISTRY_FROM_LIBDIR "${CMAKE_INSTALL_LIBDIR}" "${LUSTRIN_INSTALL_REGISTRYDIR}")
set(LUSTRIN_REGISTRY_FROM_LIBDIR "${LUSTRIN_REGISTRY_FROM_LIBDIR}/registry.json")

# lustrin_shared_library(TARGET EXPORT_NAME [EXPORTS_MAP]): a library that programs link
# against (Lustrin::<EXPORT_NAME>): a versioned soname, only its public names exported (by the
# linker version script EXPORTS_MAP, else by visibility), installed with the package's targets.
function(lustrin_shared_library target export_name)
  set_target_properties(${target} PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
    EXPORT_NAME ${export_name})
  # A parent project that builds Lustrin as a subproject links the same names as an installed one.
  add_library(Lustrin::${export_name} ALIAS ${target})
  if(ARGC GREATER 2)
    target_link_options(${target} PRIVATE "LINKER:--version-script=${ARGV2}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${ARGV2}")
  else()
    set_target_properties(${target} PROPERTIES
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endif()
  # A library links its siblings from its own folder wherever the installation is put.
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${target} EXPORT LustrinTargets
    LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" NAMELINK_COMPONENT Development)
endfunction()

# lustrin_public_headers(Host|Widgets HEADERS...): headers of the library Lustrin::Host or
# Lustrin::Widgets that programs include, installed under include/lustrin/ and, for a parent
# project that builds Lustrin as a subproject, reachable the same way (<lustrin/X.h>) from the
# build tree, where the folder holds only what is listed now. The names are kept per library for
# the test that compiles each installed header alone (LUSTRIN_PUBLIC_HEADERS_<library>).
set(LUSTRIN_BUILD_INCLUDE "${PROJECT_BINARY_DIR}/include/lustrin")
file(REMOVE_RECURSE "${LUSTRIN_BUILD_INCLUDE}")
file(MAKE_DIRECTORY "${LUSTRIN_BUILD_INCLUDE}")
function(lustrin_public_headers library)
  foreach(header ${ARGN})
    get_filename_component(name "${header}" NAME)
    file(CREATE_LINK "${header}" "${LUSTRIN_BUILD_INCLUDE}/${name}" SYMBOLIC)
    set_property(GLOBAL APPEND PROPERTY LUSTRIN_PUBLIC_HEADERS_${library} ${name})
  endforeach()
  install(FILES ${ARGN} DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/lustrin" COMPONENT Development)
endfunction()

