# What `cmake --install` lays out and the packages CPack makes of it:
#   Windows: a zip with intro.exe, the five sample pictures and a readme, side by side
#            (the program loads the pictures from its current directory).
#   Linux:   two packages, each a .deb and a tarball, one per install
#            component, as Debian splits a program from its companion tool:
#            intro    the program in lib/intro, the pictures in share/intro, a
#                     launcher in bin that starts it there or among the user's
#                     own pictures, a menu entry with its icon, intro(1) and
#                     AppStream data;
#            intro-record  (where the build has it) the recorder in bin and
#                     intro-record(1); it reads no file of intro's, so it does
#                     not depend on it, and intro links no FFmpeg library.
#            Each has the licence and the changelog in its own doc folder.
# The pictures' names, INTRO_PICTURE_NAMES, are the program's own list, read by
# the top-level CMakeLists.txt.
set(CPACK_PACKAGE_NAME intro)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(INTRO_RELEASE_DATE 2026-12-21)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Slide show of five pictures passing through a turning rose")
# The long description, for the .deb and for software centres alike.
file(READ ${PROJECT_SOURCE_DIR}/packaging/linux/description.txt CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGE_CHECKSUM SHA256)
# The holder and year, from the licence itself.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE copyright_line REGEX "^Copyright \\(c\\) ")
string(REGEX REPLACE "^Copyright \\(c\\) " "" INTRO_COPYRIGHT "${copyright_line}")
string(REGEX REPLACE "^[0-9, -]+ " "" INTRO_DEVELOPERS "${INTRO_COPYRIGHT}")
set(CPACK_PACKAGE_VENDOR "${INTRO_DEVELOPERS}")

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
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME intro-${CPACK_PACKAGE_VERSION}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  include(GNUInstallDirs)
  include(${CMAKE_CURRENT_LIST_DIR}/IntroCompress.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/IntroManualPages.cmake)
  set(program_dir ${CMAKE_INSTALL_LIBDIR}/intro)
  set(picture_dir ${CMAKE_INSTALL_DATADIR}/intro)
  # Install components are named after their package and program: the manual
  # pages find theirs by the program's name (IntroManualPages.cmake).
  set(packages intro)
  if(INTRO_RECORDER)
    list(APPEND packages intro-record)
  endif()
  set(packaging ${PROJECT_SOURCE_DIR}/packaging/linux)
  set(generated ${CMAKE_BINARY_DIR}/packaging)
  # The application's id names its menu entry, icon and AppStream data.
  set(INTRO_APP_ID org.velloria.intro)
  set(INTRO_HOMEPAGE https://velloria.org/)
  set(INTRO_MAINTAINER "${INTRO_DEVELOPERS} <developers@velloria.org>")
  # The .deb's prefix (CPack's own for it), for the paths the manual names.
  set(deb_prefix /usr)

  install(TARGETS intro RUNTIME DESTINATION ${program_dir} COMPONENT intro)
  # The recorder reads no files of its own, so it lies in PATH itself.
  if(INTRO_RECORDER)
    install(TARGETS intro-record RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT intro-record)
  endif()
  install(FILES ${INTRO_PICTURES} DESTINATION ${picture_dir} COMPONENT intro)
  # The launcher finds both folders from where it lies, so a tarball unpacked
  # anywhere works as well as the .deb under /usr.
  file(RELATIVE_PATH launcher_to_program /bin-dir/${CMAKE_INSTALL_BINDIR}
       /bin-dir/${program_dir})
  file(RELATIVE_PATH launcher_to_pictures /bin-dir/${CMAKE_INSTALL_BINDIR}
       /bin-dir/${picture_dir})
  list(JOIN INTRO_PICTURE_NAMES " " launcher_picture_names)
  configure_file(${packaging}/intro.sh.in ${generated}/intro @ONLY)
  install(PROGRAMS ${generated}/intro DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT intro)
  install(FILES ${packaging}/${INTRO_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT intro)

  # The icon at the .ico's own 32 pixels and at the sizes desktops draw large,
  # each drawn by the same generator at its size.
  set(icons)
  foreach(size 32 48 128 256)
    set(icon ${generated}/icons/${size}/${INTRO_APP_ID}.png)
    add_custom_command(OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/icons/${size}
      COMMAND make_icon ${icon} ${size}
      DEPENDS make_icon
      COMMENT "Drawing the ${size} pixel icon"
      VERBATIM)
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            COMPONENT intro)
    list(APPEND icons ${icon})
  endforeach()

  # What the manual pages show, from the program's own sources.
  set(INTRO_SAMPLES_DIR ${deb_prefix}/${picture_dir})
  set(INTRO_PROGRAM_PATH ${deb_prefix}/${program_dir}/intro)
  list(JOIN INTRO_PICTURE_NAMES "\n" INTRO_MAN_PICTURE_LIST)
  file(STRINGS ${PROJECT_SOURCE_DIR}/resources/window_names.h caption_line
       REGEX "#define SETUP_DIALOG_CAPTION ")
  string(REGEX REPLACE ".*\"(.*)\".*" "\\1" INTRO_SETUP_CAPTION "${caption_line}")
  file(STRINGS ${PROJECT_SOURCE_DIR}/resources/intro.rc control_lines REGEX "\"[^\"]*\", IDC_")
  foreach(control RUN EXIT MODE_FULLSCREEN MODE_WINDOWED)
    string(REGEX MATCH "\"([^\"]*)\", IDC_${control}," label "${control_lines}")
    string(REPLACE MODE_ "" name ${control})
    set(INTRO_LABEL_${name} "${CMAKE_MATCH_1}")
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/resources/window_names.h ${PROJECT_SOURCE_DIR}/resources/intro.rc
               ${PROJECT_SOURCE_DIR}/LICENSE ${packaging}/description.txt)
  intro_add_manual_pages(${packaging}/man)

  # Debian's changelog and machine-readable copyright file; the licence text
  # is LICENSE's, after its copyright line, indented as the format asks.
  execute_process(COMMAND env LC_ALL=C date -u -R -d "${INTRO_RELEASE_DATE} 12:00"
                  OUTPUT_VARIABLE INTRO_RELEASE_DATE_RFC OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  configure_file(${packaging}/changelog.in ${generated}/changelog @ONLY)
  intro_compress(${generated}/changelog ${generated}/gz/changelog.gz)
  add_custom_target(deb_changelog ALL DEPENDS ${generated}/gz/changelog.gz)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  string(REGEX REPLACE ".*\nCopyright \\(c\\) [^\n]*\n+" "" licence "${licence}")
  string(STRIP "${licence}" licence)
  string(REPLACE "\n\n" "\n.\n" licence "${licence}")
  string(REPLACE "\n" "\n " licence "${licence}")
  set(INTRO_LICENCE_TEXT " ${licence}")
  configure_file(${packaging}/copyright.in ${generated}/copyright @ONLY)
  # Debian wants both in each package's own folder.
  foreach(package IN LISTS packages)
    install(FILES ${generated}/gz/changelog.gz ${generated}/copyright
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${package})
  endforeach()

  # AppStream data for software centres: the description's paragraphs as <p>.
  string(STRIP "${CPACK_PACKAGE_DESCRIPTION}" paragraphs)
  string(REPLACE "\n\n" "</p>\n    <p>" paragraphs "${paragraphs}")
  set(INTRO_METAINFO_DESCRIPTION "    <p>${paragraphs}</p>")
  configure_file(${packaging}/${INTRO_APP_ID}.metainfo.xml.in
                 ${generated}/${INTRO_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${generated}/${INTRO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
          COMPONENT intro)
  add_custom_target(desktop_icons ALL DEPENDS ${icons})

  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_STRIP_FILES ON)
  # One package of each kind per component, the same split in both: a
  # tarball each, named and unpacked as its package, so the recorder's alone
  # brings no pictures and the intro's no FFmpeg.
  set(CPACK_COMPONENTS_ALL ${packages})
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_INTRO_ARCHIVE_FOLDER intro-${CPACK_PACKAGE_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/IntroCPackOptions.cmake)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # Both from one source, whose changelog each carries.
  set(CPACK_DEBIAN_PACKAGE_SOURCE intro)
  foreach(package IN LISTS packages)
    string(TOUPPER ${package} component)
    set(CPACK_DEBIAN_${component}_PACKAGE_NAME ${package})
    set(CPACK_ARCHIVE_${component}_FILE_NAME
        ${package}-${CPACK_PACKAGE_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
  endforeach()
  # Each package's description is its own, its summary the first line. CPack
  # would put the project's summary before each; it leaves its default alone.
  set(CPACK_DEBIAN_INTRO_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${INTRO_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${INTRO_HOMEPAGE})
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  if(INTRO_RECORDER)
    file(READ ${packaging}/intro-record-description.txt CPACK_DEBIAN_INTRO-RECORD_DESCRIPTION)
    set(CPACK_DEBIAN_INTRO-RECORD_PACKAGE_SECTION video)
    # libegl1 only recommends Mesa's EGL, without which the recorder finds no context.
    set(CPACK_DEBIAN_INTRO-RECORD_PACKAGE_DEPENDS "libegl-mesa0")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${packaging}/intro-record-description.txt)
  endif()
endif()

include(CPack)
