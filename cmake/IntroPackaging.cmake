# What `cmake --install` lays out and the packages CPack makes of it:
#   Windows: a zip with intro.exe, the five sample pictures and a readme, side by side
#            (the program loads the pictures from its current directory).
#   Linux:   a tarball and a .deb: the program in lib/intro, the pictures in
#            share/intro, a launcher in bin that starts it there, and a menu entry.
# The pictures' names, INTRO_PICTURE_NAMES, are the program's own list, read by
# the top-level CMakeLists.txt.
set(CPACK_PACKAGE_NAME intro)
set(CPACK_PACKAGE_VENDOR "The intro's developers")
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Slide show of five pictures passing through a turning rose")
set(CPACK_PACKAGE_CHECKSUM SHA256)

if(WIN32)
  # The pictures are drawn by a host tool. A Linux build that drives this one
  # hands over the folder it drew them into; standing alone, this build makes
  # the tool itself with the host's compiler.
  set(INTRO_SAMPLE_PICTURES_DIR "" CACHE PATH
      "Folder with the five sample pictures; empty: draw them with a host build of the tool")
  if(INTRO_SAMPLE_PICTURES_DIR)
    set(picture_dir ${INTRO_SAMPLE_PICTURES_DIR})
  else()
    include(ExternalProject)
    set(host_dir ${CMAKE_BINARY_DIR}/host-tools)
    set(host_tool ${host_dir}/tools/make_sample_pictures/make_sample_pictures)
    ExternalProject_Add(intro_host_tools
      SOURCE_DIR ${PROJECT_SOURCE_DIR}
      BINARY_DIR ${host_dir}
      CONFIGURE_COMMAND ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR> -G Ninja
                        -DCMAKE_BUILD_TYPE=Release -DINTRO_TESTS=OFF
      BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target make_sample_pictures
      BUILD_ALWAYS ON
      INSTALL_COMMAND ""
      BUILD_BYPRODUCTS ${host_tool})
    set(picture_dir ${CMAKE_BINARY_DIR}/pictures)
    set(pictures ${INTRO_PICTURE_NAMES})
    list(TRANSFORM pictures PREPEND ${picture_dir}/)
    add_custom_command(OUTPUT ${pictures}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${picture_dir}
      COMMAND ${host_tool} ${picture_dir}
      DEPENDS intro_host_tools
      COMMENT "Drawing the sample pictures")
    add_custom_target(sample_pictures ALL DEPENDS ${pictures})
  endif()
  set(pictures ${INTRO_PICTURE_NAMES})
  list(TRANSFORM pictures PREPEND ${picture_dir}/)

  install(TARGETS intro RUNTIME DESTINATION .)
  install(FILES ${pictures} DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/README-windows.txt DESTINATION . RENAME README.txt)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME intro-${CPACK_PACKAGE_VERSION}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  include(GNUInstallDirs)
  set(program_dir ${CMAKE_INSTALL_LIBDIR}/intro)
  set(picture_dir ${CMAKE_INSTALL_DATADIR}/intro)

  install(TARGETS intro RUNTIME DESTINATION ${program_dir})
  install(FILES ${INTRO_PICTURES} DESTINATION ${picture_dir})
  # The launcher finds both folders from where it lies, so a tarball unpacked
  # anywhere works as well as the .deb under /usr.
  file(RELATIVE_PATH launcher_to_program /bin-dir/${CMAKE_INSTALL_BINDIR}
       /bin-dir/${program_dir})
  file(RELATIVE_PATH launcher_to_pictures /bin-dir/${CMAKE_INSTALL_BINDIR}
       /bin-dir/${picture_dir})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/intro.sh.in
                 ${CMAKE_BINARY_DIR}/packaging/intro @ONLY)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/intro DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/intro.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_PACKAGE_FILE_NAME intro-${CPACK_PACKAGE_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The intro's developers <intro@localhost>")
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEB_COMPONENT_INSTALL OFF)
endif()

include(CPack)
