# The page: build/web/index.html (from web/shell.html), index.js, index.wasm and index.data.
set(AISLE_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "where the page is written")
set(AISLE_WEB_FILES "${CMAKE_BINARY_DIR}/web-files")
# The text face the desktop reads from its Debian package, at the same path inside the page.
set(AISLE_TEXT_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set_target_properties(aisle-service PROPERTIES OUTPUT_NAME index SUFFIX ".html"
                      RUNTIME_OUTPUT_DIRECTORY "${AISLE_WEB_OUT}")
target_link_options(aisle-service PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web -lidbfs.js "--shell-file=${CMAKE_SOURCE_DIR}/web/shell.html"
  "--preload-file=${AISLE_TEXT_FONT}@${AISLE_TEXT_FONT}")
set_property(TARGET aisle-service APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/shell.html")
