# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE). Each tarball
# unpacks into one folder, the same for both packages, so that the recorder's
# lands beside the intro's as the two .debs do under /usr; a .deb has no such
# folder.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_INTRO_ARCHIVE_FOLDER}")
endif()
