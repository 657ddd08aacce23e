# Packs every file of CORPUS with the mopak2 tool, expands it again and compares, in WORK.
# Also checks the default name of a packed file and the exit code of a missing source.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(GLOB files LIST_DIRECTORIES false "${CORPUS}/*")
if(NOT files)
  message(STATUS "No corpus at ${CORPUS}: only the tool's own checks run")
endif()

function(run_tool expected_code)
  execute_process(COMMAND "${TOOL}" ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL expected_code)
    message(FATAL_ERROR "mopak2 ${ARGN}: exit code ${code}, expected ${expected_code}\n${out}${err}")
  endif()
  set(tool_stderr "${err}" PARENT_SCOPE)
endfunction()

foreach(file ${files})
  get_filename_component(name "${file}" NAME)
  run_tool(0 pack -k "${file}" -o "${WORK}/${name}.packed")
  run_tool(0 expand -k "${WORK}/${name}.packed" -o "${WORK}/${name}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${file}" "${WORK}/${name}"
                  RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${name}: the expanded file differs from the original")
  endif()
  file(REMOVE "${WORK}/${name}.packed" "${WORK}/${name}")
  message(STATUS "${name}: round trip complete")
endforeach()

file(WRITE "${WORK}/README.TXT" "A small text to pack with the default name.\n")
run_tool(0 pack -k "${WORK}/README.TXT")
if(NOT EXISTS "${WORK}/README.TX_")
  message(FATAL_ERROR "pack without a target did not write README.TX_")
endif()
run_tool(0 expand -k "${WORK}/README.TX_" -o "${WORK}/README.OUT")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/README.TXT" "${WORK}/README.OUT"
                RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "README.TX_ does not expand to README.TXT")
endif()

# Names with characters of the Windows character set, given in the host's UTF-8.
file(MAKE_DIRECTORY "${WORK}/Dossier é")
file(WRITE "${WORK}/Dossier é/Ünïcode.txt" "Texte accentué à compresser.\n")
run_tool(0 pack -k "${WORK}/Dossier é/Ünïcode.txt")
run_tool(0 expand -k "${WORK}/Dossier é/Ünïcode.tx_" -o "${WORK}/Dossier é/Résultat.txt")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/Dossier é/Ünïcode.txt"
                        "${WORK}/Dossier é/Résultat.txt" RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "a file with an accented name does not round-trip")
endif()

# The default name replaces the last character, also when it is not ASCII.
file(WRITE "${WORK}/Résumé" "Nom accentué jusqu'au bout.\n")
run_tool(0 pack -k "${WORK}/Résumé")
if(NOT EXISTS "${WORK}/Résum_")
  message(FATAL_ERROR "pack of Résumé without a target did not write Résum_")
endif()

run_tool(3 expand "${WORK}/MISSING.TX_" -o "${WORK}/MISSING.TXT")
if(NOT tool_stderr MATCHES "MISSING.TX_: cannot be opened")
  message(FATAL_ERROR "unexpected message for a missing source: ${tool_stderr}")
endif()
run_tool(4 pack "${WORK}/README.TX_" -o "${WORK}/README.TX_")
run_tool(64 unpack "${WORK}/README.TXT")
file(REMOVE_RECURSE "${WORK}")
