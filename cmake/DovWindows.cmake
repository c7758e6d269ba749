# What the Windows program adds to its build (scripts/construire-windows.sh
# makes it against a static Qt built for MinGW-w64):
#  - its resources: the icon and the version information (src/fenetres/dov3.rc.in);
#  - the platform plugins a static Qt must be told of: Windows for the
#    windows, offscreen for the command-line paths (vcl::ApplicationConsole)
#    and the tests, linked into the window layer so that every executable
#    over it has both;
#  - CommandLineToArgvW (src/vcl/demarrage_windows.cpp).
if(NOT WIN32 OR NOT TARGET vcl)
  return()
endif()

target_link_libraries(vcl PUBLIC shell32)

# MinGW-w64's GCC 12, optimising, takes the destruction of a moved-from
# standard container for a read of uninitialised memory ("may be used
# uninitialized" inside stl_tree.h): said, but not an error, in the
# windows' layer.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND TARGET fenetres)
  target_compile_options(fenetres PRIVATE -Wno-error=maybe-uninitialized)
endif()

get_target_property(dov_type_qt Qt6::Core TYPE)
if(dov_type_qt STREQUAL "STATIC_LIBRARY")
  target_link_libraries(vcl PUBLIC Qt6::QWindowsIntegrationPlugin Qt6::QOffscreenIntegrationPlugin)
endif()

if(TARGET dov3)
  enable_language(RC)
  set(DOV_ICONE_WINDOWS "${CMAKE_CURRENT_SOURCE_DIR}/src/fenetres/dov3.ico")
  if(PROJECT_VERSION_MINOR)
    set(DOV_VERSION_MINEURE ${PROJECT_VERSION_MINOR})
  else()
    set(DOV_VERSION_MINEURE 0)
  endif()
  configure_file(src/fenetres/dov3.rc.in ${CMAKE_CURRENT_BINARY_DIR}/dov3.rc @ONLY)
  target_sources(dov3 PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/dov3.rc)
  set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/dov3.rc APPEND PROPERTY OBJECT_DEPENDS ${DOV_ICONE_WINDOWS})
endif()
