# hosted_embed_resources(target file.rc ...)
#
# Turns each resource script into a C++ source that registers its text with the hosted window
# system when the program starts (hosted::RegisterEmbeddedResourceScript), and adds it to the
# target. DialogBox then finds the script's dialog templates by name.
function(hosted_embed_resources target)
  set(HOSTED_EMBED_RESOURCE_SCRIPT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_resource_script.cmake)
  foreach(script ${ARGN})
    get_filename_component(input ${script} ABSOLUTE)
    get_filename_component(stem ${script} NAME_WE)
    get_filename_component(name ${script} NAME)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}_rc.cpp)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DNAME=${name}
              -P ${HOSTED_EMBED_RESOURCE_SCRIPT}
      DEPENDS ${input} ${HOSTED_EMBED_RESOURCE_SCRIPT}
      COMMENT "Embedding resource script ${name}"
      VERBATIM)
    target_sources(${target} PRIVATE ${output})
  endforeach()
endfunction()
