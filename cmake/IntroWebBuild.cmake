# The web build as a sub-build of this Linux build: the `web` preset
# configured into its own folder, so that every Linux build tree can make the
# page without treading on build/web. It takes the sample pictures this build
# draws. Defines the target intro_web and INTRO_WEB_PAGE_DIR, the page folder
# (intro.html, its script and style, intro.js, intro.wasm and the pictures).
include_guard(GLOBAL)
find_program(INTRO_EMCC emcc)
if(NOT INTRO_EMCC)
  message(FATAL_ERROR "The web build needs Emscripten (emcc): tools/setup-debian.sh installs it")
endif()

include(ExternalProject)
set(INTRO_WEB_BUILD_DIR ${CMAKE_BINARY_DIR}/web-build)
set(INTRO_WEB_PAGE_DIR ${INTRO_WEB_BUILD_DIR}/page)
ExternalProject_Add(intro_web
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${INTRO_WEB_BUILD_DIR}
  CONFIGURE_COMMAND ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR> --preset web
                    -DINTRO_SAMPLE_PICTURES_DIR=${INTRO_PICTURE_DIR}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR>
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  DEPENDS sample_pictures
  BUILD_BYPRODUCTS ${INTRO_WEB_PAGE_DIR}/intro.html ${INTRO_WEB_PAGE_DIR}/intro.js
                   ${INTRO_WEB_PAGE_DIR}/intro.wasm)
