# One function registers each test file with CTest. Every test runs headless
# (offscreen Qt platform); GUI tests make their own temporary working directory.
find_package(GTest REQUIRED)
include(GoogleTest)

set(DOV_TEST_DATA "${CMAKE_SOURCE_DIR}/tests/data")

function(dov_ajouter_test fichier)
  get_filename_component(nom "${fichier}" NAME_WE)
  get_filename_component(dossier "${fichier}" DIRECTORY)
  get_filename_component(groupe "${dossier}" NAME)
  set(cible "${groupe}_${nom}")
  add_executable(${cible} "${fichier}" ${ARGN})
  target_link_libraries(${cible} PRIVATE dov_test_support GTest::gtest GTest::gmock)
  if(groupe STREQUAL "fenetres")
    target_link_libraries(${cible} PRIVATE fenetres)
  elseif(groupe STREQUAL "echange")
    target_link_libraries(${cible} PRIVATE echange)
  endif()
  target_compile_definitions(${cible} PRIVATE DOV_TEST_DATA="${DOV_TEST_DATA}")
  gtest_discover_tests(${cible}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1"
    DISCOVERY_TIMEOUT 60)
endfunction()
