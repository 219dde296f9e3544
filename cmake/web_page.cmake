# The page: build/web/index.html (from web/shell.html), index.js, index.wasm and index.data.
set(AISLE_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "where the page is written")
set(AISLE_WEB_FILES "${CMAKE_BINARY_DIR}/web-files")
# The text face the desktop reads from its Debian package, at the same path inside the page.
set(AISLE_TEXT_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
# The food pictures, drawn from the colour emoji font by the desktop build (scripts/build.sh web).
set(AISLE_WEB_PICTURES "${CMAKE_BINARY_DIR}/emoji.pictures" CACHE FILEPATH
    "the pictures bake-pictures wrote")
if(NOT EXISTS "${AISLE_WEB_PICTURES}")
  message(FATAL_ERROR "no ${AISLE_WEB_PICTURES}: run bake-pictures (scripts/build.sh web does)")
endif()
set_target_properties(aisle-service PROPERTIES OUTPUT_NAME index SUFFIX ".html"
                      RUNTIME_OUTPUT_DIRECTORY "${AISLE_WEB_OUT}")
target_link_options(aisle-service PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web -lidbfs.js -sMINIFY_HTML=0 "--shell-file=${CMAKE_SOURCE_DIR}/web/shell.html"
  "--preload-file=${AISLE_TEXT_FONT}@${AISLE_TEXT_FONT}"
  "--preload-file=${AISLE_WEB_PICTURES}@/pictures/emoji.pictures"
  # The page asks the game where things are (src/app/page_hooks.h).
  "-sEXPORTED_RUNTIME_METHODS=ccall"
  # SDL's browser sound calls these page functions, which are left out unless asked for.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web-sdl-functions.json")
set_property(TARGET aisle-service APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/shell.html"
             "${AISLE_WEB_PICTURES}")
