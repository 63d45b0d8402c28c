# The installed package, laid out in the GNU folders as a distribution's library package has it:
#
#   lib/<arch>/liblustrin-host.so.0, liblustrin-widgets.so.0   (and their development links)
#   lib/<arch>/lustrin/lib<Control>.so                          the control libraries (modules)
#   lib/<arch>/cmake/Lustrin/, lib/<arch>/pkgconfig/            find_package(Lustrin), pkg-config
#   include/lustrin/                                            the contract and the widgets
#   share/lustrin/registry.json                                 the installation's classes
#   bin/lustrin, share/man/man1/lustrin.1, share/doc/lustrin/
#
# Nothing installed names the prefix or the build: paths between installed files are relative.
include(CMakePackageConfigHelpers)

# The contract that programs build on, chosen rather than globbed, so that the runtime's own
# readers stay private. A control library includes the base of a control and what it works with
# (elements, pictures, the late binding of its members, services, embedded files, the four
# exports); a program that hosts controls through the runtime alone adds the host form and the
# creation of objects by ProgID. Nothing here includes nlohmann_json (the form-file, layout, JSON
# and file readers, which do, are not installed), so the package does not need it; the install
# test compiles each of these alone against the installed package.
set(contract_headers
  # values and late binding
  Variant.h HostError.h Text.h TypeInfo.h Object.h Dispatch.h
  # elements and what a control is drawn with
  Element.h ElementArray.h SystemColor.h Picture.h PictureClip.h Region.h WindowSystem.h
  # the control and its host
  UserControl.h Accessible.h PropertyBag.h PropertyPage.h Services.h HostForm.h Nesting.h
  FocusOrder.h FormKeyboard.h
  # the library around the controls
  Resources.h Server.h Registry.h)
list(TRANSFORM contract_headers PREPEND "${PROJECT_SOURCE_DIR}/hosting/")
lustrin_public_headers(Host ${contract_headers})

# The lists of public headers for the install test.
get_property(host_headers GLOBAL PROPERTY LUSTRIN_PUBLIC_HEADERS_Host)
get_property(widgets_headers GLOBAL PROPERTY LUSTRIN_PUBLIC_HEADERS_Widgets)
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/package/public_headers.cmake" CONTENT
     "set(LUSTRIN_PUBLIC_HEADERS_Host [==[${host_headers}]==])\nset(LUSTRIN_PUBLIC_HEADERS_Widgets [==[${widgets_headers}]==])\n")

if(TARGET lustrin)
  lustrin_relative_dir(to_libdir "${CMAKE_INSTALL_BINDIR}" "${CMAKE_INSTALL_LIBDIR}")
  set_target_properties(lustrin PROPERTIES INSTALL_RPATH "$ORIGIN/${to_libdir}")
  install(TARGETS lustrin RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  install(FILES "${PROJECT_SOURCE_DIR}/docs/lustrin.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endif()

set(LUSTRIN_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/lustrin")
file(GLOB docs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/docs/*.md")
install(FILES ${docs} "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/LICENSE"
        DESTINATION "${LUSTRIN_INSTALL_DOCDIR}")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/docs/examples" DESTINATION "${LUSTRIN_INSTALL_DOCDIR}")

# find_package(Lustrin CONFIG): Lustrin::Host, Lustrin::Widgets.
if(TARGET lustrin-widgets)
  set(LUSTRIN_HAS_WIDGETS TRUE)
else()
  set(LUSTRIN_HAS_WIDGETS FALSE)
endif()
set(LUSTRIN_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/Lustrin")
install(EXPORT LustrinTargets NAMESPACE Lustrin:: DESTINATION "${LUSTRIN_INSTALL_CMAKEDIR}"
        COMPONENT Development)
configure_package_config_file(
  "${PROJECT_SOURCE_DIR}/cmake/LustrinConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/package/LustrinConfig.cmake"
  INSTALL_DESTINATION "${LUSTRIN_INSTALL_CMAKEDIR}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/package/LustrinConfigVersion.cmake"
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/package/LustrinConfig.cmake"
              "${PROJECT_BINARY_DIR}/package/LustrinConfigVersion.cmake"
        DESTINATION "${LUSTRIN_INSTALL_CMAKEDIR}" COMPONENT Development)

# pkg-config: lustrin (the runtime) and lustrin-widgets; the prefix is found from the file's own
# place, so a moved installation still answers with its own folders.
lustrin_relative_dir(LUSTRIN_PC_TO_PREFIX "${CMAKE_INSTALL_LIBDIR}/pkgconfig" ".")
foreach(pc lustrin lustrin-widgets)
  if(pc STREQUAL "lustrin-widgets" AND NOT TARGET lustrin-widgets)
    continue()
  endif()
  configure_file("${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in" "${PROJECT_BINARY_DIR}/package/${pc}.pc"
                 @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/package/${pc}.pc"
          DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig" COMPONENT Development)
endforeach()
