# Manual pages: each NAME.SECTION.in in a folder is filled in from the build's
# variables (the program's own names, folders and captions), compressed and
# installed into man/manSECTION, in the install component (the package) named
# after its program. A new page is one more file there.
#   intro_add_manual_pages(FOLDER)
include(${CMAKE_CURRENT_LIST_DIR}/IntroCompress.cmake)

function(intro_add_manual_pages folder)
  file(GLOB templates CONFIGURE_DEPENDS ${folder}/*.in)
  set(pages)
  foreach(template IN LISTS templates)
    get_filename_component(page ${template} NAME_WLE)
    if(NOT page MATCHES "\\.([1-9])$")
      message(FATAL_ERROR "${template}: a manual page's name ends in its section, as intro.1.in")
    endif()
    set(section ${CMAKE_MATCH_1})
    # A page is the manual of the program it is named after; one not built has none.
    string(REGEX REPLACE "\\.[1-9]$" "" program ${page})
    if(NOT TARGET ${program})
      continue()
    endif()
    set(plain ${CMAKE_BINARY_DIR}/packaging/man/${page})
    set(compressed ${CMAKE_BINARY_DIR}/packaging/man/gz/${page}.gz)
    configure_file(${template} ${plain} @ONLY)
    intro_compress(${plain} ${compressed})
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
            COMPONENT ${program})
    list(APPEND pages ${compressed})
  endforeach()
  add_custom_target(manual_pages ALL DEPENDS ${pages})
endfunction()
