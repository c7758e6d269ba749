# Runs a generator that writes SORTIE, then compares SORTIE with the committed
# REFERENCE byte for byte. EMULATEUR, when given, runs the generator (Wine,
# for a cross build). Usage:
#   cmake [-DEMULATEUR=...] -DPROGRAMME=... -DSORTIE=... -DREFERENCE=... -P comparer_sortie.cmake
foreach(variable PROGRAMME SORTIE REFERENCE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "comparer_sortie.cmake : ${variable} manque")
  endif()
endforeach()

file(REMOVE "${SORTIE}")
execute_process(COMMAND ${EMULATEUR} "${PROGRAMME}" "${SORTIE}" RESULT_VARIABLE resultat)
if(NOT resultat EQUAL 0)
  message(FATAL_ERROR "${PROGRAMME} a échoué (${resultat})")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SORTIE}" "${REFERENCE}"
  RESULT_VARIABLE differents)
if(NOT differents EQUAL 0)
  message(FATAL_ERROR "${REFERENCE} n'est plus la sortie de ${PROGRAMME} : "
    "régénérez-le avec\n  ${PROGRAMME} ${REFERENCE}")
endif()
