# Runs the screenshot program into SORTIE, then checks that each picture is
# there, is a PNG file and has its expected size. Usage:
#   cmake -DPROGRAMME=... -DDEMO=... -DSORTIE=... -P verifier_captures.cmake
foreach(variable PROGRAMME DEMO SORTIE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "verifier_captures.cmake : ${variable} manque")
  endif()
endforeach()

file(REMOVE_RECURSE "${SORTIE}")
execute_process(COMMAND "${PROGRAMME}" "${DEMO}" "${SORTIE}" RESULT_VARIABLE resultat)
if(NOT resultat EQUAL 0)
  message(FATAL_ERROR "${PROGRAMME} a échoué (${resultat})")
endif()

# Each picture as name=width x height. The main window and the editor have
# the fixed size that the program gives them; the help window and the
# questionnaire's settings have their own.
set(attendus
  "ecran-principal.png=640x464"
  "ecran-test-juste.png=640x464"
  "ecran-editeur.png=640x464"
  "ecran-aide.png=435x284"
  "ecran-reglages.png=520x440"
  "icones/dov-16.png=16x16"
  "icones/dov-24.png=24x24"
  "icones/dov-32.png=32x32"
  "icones/dov-48.png=48x48"
  "icones/dov-64.png=64x64"
  "icones/dov-128.png=128x128")
foreach(attendu IN LISTS attendus)
  string(REGEX MATCH "^(.+)=([0-9]+)x([0-9]+)$" _ "${attendu}")
  set(nom "${CMAKE_MATCH_1}")
  set(largeur "${CMAKE_MATCH_2}")
  set(hauteur "${CMAKE_MATCH_3}")
  set(fichier "${SORTIE}/${nom}")
  if(NOT EXISTS "${fichier}")
    message(FATAL_ERROR "${nom} n'a pas été écrit")
  endif()
  file(SIZE "${fichier}" taille)
  if(taille LESS 100)
    message(FATAL_ERROR "${nom} est vide ou presque (${taille} octets)")
  endif()
  # The PNG signature, then the IHDR chunk: width and height, big-endian.
  file(READ "${fichier}" entete LIMIT 24 HEX)
  string(SUBSTRING "${entete}" 0 16 signature)
  string(SUBSTRING "${entete}" 24 8 type)
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT type STREQUAL "49484452")
    message(FATAL_ERROR "${nom} n'est pas un fichier PNG")
  endif()
  string(SUBSTRING "${entete}" 32 8 l)
  string(SUBSTRING "${entete}" 40 8 h)
  math(EXPR l "0x${l}")
  math(EXPR h "0x${h}")
  if(NOT l EQUAL largeur OR NOT h EQUAL hauteur)
    message(FATAL_ERROR "${nom} mesure ${l} x ${h} au lieu de ${largeur} x ${hauteur}")
  endif()
endforeach()
message(STATUS "captures : ${attendus}")
