# Targets for the libraries of the browser build, under the names the desktop build finds them by.
set(AISLE_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "where scripts/build-web-deps.sh installed the web libraries")
if(NOT EXISTS "${AISLE_WEB_DEPS}/lib/libsqlite3.a")
  message(FATAL_ERROR "no web libraries in ${AISLE_WEB_DEPS}: run scripts/build-web-deps.sh")
endif()
set(AISLE_WINDOW ON CACHE BOOL "" FORCE)
# The game reports bad input by exceptions; the compiler's default would abort on the first.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
include_directories(SYSTEM "${CMAKE_SOURCE_DIR}/cmake/web-include")
add_compile_options(-Wno-deprecated-experimental-coroutine)
set(AISLE_BENCH OFF CACHE BOOL "" FORCE)

function(aisle_web_library target)
  cmake_parse_arguments(W "" "" "LIBS;INCLUDES" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(files)
  foreach(lib ${W_LIBS})
    list(APPEND files "${AISLE_WEB_DEPS}/lib/lib${lib}.a")
  endforeach()
  set(dirs)
  foreach(dir ${W_INCLUDES})
    list(APPEND dirs "${AISLE_WEB_DEPS}/include${dir}")
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${files}"
                                             INTERFACE_INCLUDE_DIRECTORIES "${dirs}")
endfunction()

aisle_web_library(SQLite::SQLite3 LIBS sqlite3 INCLUDES "/.")
aisle_web_library(nlohmann_json::nlohmann_json INCLUDES "/.")
aisle_web_library(CLI11::CLI11 INCLUDES "/.")
aisle_web_library(Threads::Threads)
aisle_web_library(ZLIB::ZLIB LIBS z INCLUDES "/.")
set(BULLET_INCLUDE_DIRS "${AISLE_WEB_DEPS}/include/bullet")
set(BULLET_LIBRARIES "${AISLE_WEB_DEPS}/lib/libBulletDynamics.a"
    "${AISLE_WEB_DEPS}/lib/libBulletCollision.a" "${AISLE_WEB_DEPS}/lib/libLinearMath.a")
# SDL2 with its browser back end; text through freetype, sound through the mixer.
aisle_web_library(PkgConfig::AISLE_SDL LIBS SDL2_ttf SDL2_mixer freetype SDL2 z INCLUDES "/." "/SDL2"
                  "/freetype2")
