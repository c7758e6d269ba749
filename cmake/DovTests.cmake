# One function registers each test file with CTest. Every test runs headless
# (offscreen Qt platform); GUI tests make their own temporary working directory.
#
# DOV_GTEST_SOURCES: GoogleTest's source folder (Debian's googletest package
# puts it in /usr/src/googletest), built here with this project's compiler;
# the cross build needs it, since no GoogleTest library for Windows is
# installed. Without it, the installed GoogleTest is used.
set(DOV_GTEST_SOURCES "" CACHE PATH "GoogleTest sources to build with the project (cross builds)")
if(DOV_GTEST_SOURCES)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${DOV_GTEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Its own code, not ours: its warnings do not stop the build.
  foreach(cible gtest gmock)
    target_compile_options(${cible} PRIVATE -w)
  endforeach()
  # GoogleTest's own build names its targets as the installed one does.
  foreach(cible gtest gmock)
    if(NOT TARGET GTest::${cible})
      add_library(GTest::${cible} ALIAS ${cible})
    endif()
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# A path of the build machine as the tests see it. Under Wine the build
# machine's root is drive Z:, and a path without a drive would be taken on
# the drive of the test's current folder, which is C: inside a temporary
# folder.
function(dov_chemin_pour_les_essais variable chemin)
  if(CMAKE_CROSSCOMPILING AND WIN32 AND CMAKE_HOST_UNIX)
    set(chemin "Z:${chemin}")
  endif()
  set(${variable} "${chemin}" PARENT_SCOPE)
endfunction()

dov_chemin_pour_les_essais(DOV_TEST_DATA "${CMAKE_SOURCE_DIR}/tests/data")

# Cross-built tests run under the emulator (Wine), one process for each test
# executable, which reports and filters its cases itself: a Wine start is
# too slow for one per case. The prefix is this build's own, created by
# scripts/tester-windows.sh; Wine prints no debug output, offers no Mono or
# Gecko install, and opens no window.
if(CMAKE_CROSSCOMPILING)
  set(DOV_WINEPREFIX "${CMAKE_BINARY_DIR}/wine" CACHE PATH "Wine prefix of the cross-built tests")
  set(DOV_ENVIRONNEMENT_EMULATEUR "WINEPREFIX=${DOV_WINEPREFIX};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")
  set(DOV_SANS_ECRAN "DISPLAY=unset:;WAYLAND_DISPLAY=unset:")
  set(DOV_RESULTATS "${CMAKE_BINARY_DIR}/resultats")
  file(MAKE_DIRECTORY "${DOV_RESULTATS}")
  dov_chemin_pour_les_essais(DOV_RESULTATS_ESSAIS "${DOV_RESULTATS}")
endif()

set(DOV_ESSAIS_EN_DEUX_PARTIES questionnaire_tests fenetres_tests)

function(dov_ajouter_test fichier)
  get_filename_component(nom "${fichier}" NAME_WE)
  get_filename_component(dossier "${fichier}" DIRECTORY)
  get_filename_component(groupe "${dossier}" NAME)
  dov_executable_de_test(${groupe}_${nom} ${groupe} "${fichier}" ${ARGN})
endfunction()

# One executable for every test file of a folder (tests/fenetres and the
# like): the Windows build links Qt statically into each test executable,
# and that link, not the tests, took most of the leg's time. Each file's
# cases keep their own names in the executable's report.
function(dov_ajouter_groupe groupe)
  dov_executable_de_test(${groupe}_tests ${groupe} ${ARGN})
endfunction()

function(dov_executable_de_test cible groupe)
  add_executable(${cible} ${ARGN})
  target_link_libraries(${cible} PRIVATE GTest::gtest GTest::gmock)
  # The data-library tests have a main of their own, without Qt.
  if(groupe STREQUAL "questionnaire" OR groupe STREQUAL "resultats")
    target_link_libraries(${cible} PRIVATE dov_test_donnees)
  else()
    target_link_libraries(${cible} PRIVATE dov_test_support)
  endif()
  if(groupe STREQUAL "fenetres")
    target_link_libraries(${cible} PRIVATE fenetres)
  elseif(groupe STREQUAL "echange")
    target_link_libraries(${cible} PRIVATE echange)
  elseif(groupe STREQUAL "resultats")
    target_link_libraries(${cible} PRIVATE resultats)
  endif()
  target_compile_definitions(${cible} PRIVATE DOV_TEST_DATA="${DOV_TEST_DATA}")
  if(CMAKE_CROSSCOMPILING)
    # The executables that take minutes under Wine (the proofs that cut each
    # write after every one of its steps, a real process killed each time;
    # the windows' tests) run in two parts at once (GoogleTest's shards),
    # so that a 2-core machine is not left waiting on one core.
    set(parts 1)
    if(cible IN_LIST DOV_ESSAIS_EN_DEUX_PARTIES)
      set(parts 2)
    endif()
    if(parts EQUAL 1)
      add_test(NAME ${cible}
        COMMAND ${cible} "--gtest_output=xml:${DOV_RESULTATS_ESSAIS}/${cible}.xml")
      set_tests_properties(${cible} PROPERTIES
        ENVIRONMENT "${DOV_ENVIRONNEMENT_EMULATEUR}" ENVIRONMENT_MODIFICATION "${DOV_SANS_ECRAN}")
    else()
      math(EXPR derniere "${parts} - 1")
      foreach(partie RANGE ${derniere})
        add_test(NAME ${cible}_partie_${partie}
          COMMAND ${cible} "--gtest_output=xml:${DOV_RESULTATS_ESSAIS}/${cible}_partie_${partie}.xml")
        set_tests_properties(${cible}_partie_${partie} PROPERTIES
          ENVIRONMENT "${DOV_ENVIRONNEMENT_EMULATEUR};GTEST_TOTAL_SHARDS=${parts};GTEST_SHARD_INDEX=${partie}"
          ENVIRONMENT_MODIFICATION "${DOV_SANS_ECRAN}")
      endforeach()
    endif()
  else()
    gtest_discover_tests(${cible}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1"
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
