# qv_embed_resources(<target> DIR <dir> [FUNCTION <name>] [BUNDLE_ID <id>])
#
# Compiles every *.png of <dir> into <target> as a RAS_ResourceTable keyed by
# base file name (no directory, no extension). The table is returned by
#   const RAS_ResourceTable* <name>();
# where <name> defaults to RAS_BundleResources: the module's own bundle, found
# by RAS_LoadPNGFromNamedResource(name, bmp). The bundle table must go into the
# module itself (shared library or executable), not into a static library,
# because the raster library finds it through a weak reference that does not
# pull archive members in. The file list is taken when CMake configures; a
# changed PNG regenerates the table at build time.
function(qv_embed_resources target)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/QvEmbedGenerate.cmake)
  cmake_parse_arguments(ARG "" "DIR;FUNCTION;BUNDLE_ID" "" ${ARGN})
  if(NOT ARG_DIR)
    message(FATAL_ERROR "qv_embed_resources(${target}): DIR is required")
  endif()
  if(NOT ARG_FUNCTION)
    set(ARG_FUNCTION RAS_BundleResources)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      message(FATAL_ERROR "qv_embed_resources(${target}): the bundle table belongs in a module, not a static library")
    endif()
  endif()
  if(NOT ARG_BUNDLE_ID)
    set(ARG_BUNDLE_ID "")
  endif()
  get_filename_component(dir ${ARG_DIR} ABSOLUTE)
  file(GLOB pngs CONFIGURE_DEPENDS ${dir}/*.png ${dir}/*.PNG)
  list(SORT pngs)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${ARG_FUNCTION}_resources.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DFUNCTION=${ARG_FUNCTION} -DBUNDLE_ID=${ARG_BUNDLE_ID}
            "-DFILES=${pngs}" -P ${script}
    DEPENDS ${pngs} ${script}
    COMMENT "Embedding ${ARG_DIR} into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
