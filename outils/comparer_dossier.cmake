# Runs a generator that fills the directory SORTIE (and generer_vbmp for its
# V.bmp), then checks that SORTIE and the committed directory REFERENCE hold
# the same files, byte for byte. EMULATEUR, when given, runs the generators
# (Wine, for a cross build). Usage:
#   cmake [-DEMULATEUR=...] -DPROGRAMME=... -DPROGRAMME_VBMP=... -DSORTIE=... -DREFERENCE=...
#         -P comparer_dossier.cmake
foreach(variable PROGRAMME PROGRAMME_VBMP SORTIE REFERENCE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "comparer_dossier.cmake : ${variable} manque")
  endif()
endforeach()

file(REMOVE_RECURSE "${SORTIE}")
execute_process(COMMAND ${EMULATEUR} "${PROGRAMME}" "${SORTIE}" RESULT_VARIABLE resultat)
if(NOT resultat EQUAL 0)
  message(FATAL_ERROR "${PROGRAMME} a échoué (${resultat})")
endif()
execute_process(COMMAND ${EMULATEUR} "${PROGRAMME_VBMP}" "${SORTIE}/V.bmp" RESULT_VARIABLE resultat)
if(NOT resultat EQUAL 0)
  message(FATAL_ERROR "${PROGRAMME_VBMP} a échoué (${resultat})")
endif()

file(GLOB produits RELATIVE "${SORTIE}" "${SORTIE}/*")
file(GLOB livres RELATIVE "${REFERENCE}" "${REFERENCE}/*")
list(SORT produits)
list(SORT livres)
set(regenerer "régénérez le dossier avec\n  ${PROGRAMME} ${REFERENCE}\n  ${PROGRAMME_VBMP} ${REFERENCE}/V.bmp")
if(NOT produits STREQUAL livres)
  message(FATAL_ERROR "${REFERENCE} ne contient pas les fichiers qu'écrit le générateur :\n"
    "  écrits : ${produits}\n  livrés : ${livres}\n${regenerer}")
endif()
foreach(nom IN LISTS produits)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SORTIE}/${nom}" "${REFERENCE}/${nom}"
    RESULT_VARIABLE differents)
  if(NOT differents EQUAL 0)
    message(FATAL_ERROR "${REFERENCE}/${nom} n'est plus la sortie du générateur : ${regenerer}")
  endif()
endforeach()
message(STATUS "${REFERENCE} : ${produits} identiques")
