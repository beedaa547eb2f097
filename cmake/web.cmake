# The game for the browser, built by Debian's emscripten (the `web` preset; scripts/web.sh
# builds the libraries first). The same sources as the desktop game, with SDL2's Emscripten back
# end for the canvas, input and sound, WebGL2 for the GL, and the stores kept in IndexedDB.
#
# The libraries come from Debian's source packages, built by scripts/web.sh into SC_WEB_PREFIX;
# the header-only ones are Debian's, seen through SC_WEB_PREFIX/../include.
set(SC_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "Where scripts/web.sh installed the web libraries")
get_filename_component(SC_WEB_DEPS "${SC_WEB_PREFIX}" DIRECTORY)
set(SC_WEB_SITE "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "The folder the page is served from")
# Threads where the page is cross-origin isolated (shared memory); the page picks the build.
option(SC_WEB_THREADS "Also build the variant with the worker pool on threads" OFF)

foreach(lib SDL2 SDL2_mixer BulletDynamics BulletCollision LinearMath Recast Detour DetourCrowd)
  if(NOT EXISTS "${SC_WEB_PREFIX}/lib/lib${lib}.a")
    message(FATAL_ERROR "lib${lib}.a is not in ${SC_WEB_PREFIX}/lib: build the web libraries with scripts/web.sh")
  endif()
endforeach()

file(GLOB_RECURSE SC_WEB_ENGINE_SOURCES CONFIGURE_DEPENDS
  src/frame/*.cpp src/host/*.cpp src/platform/*.cpp
  src/hero/*.cpp src/enemies/*.cpp src/city/*.cpp src/missions/*.cpp
  src/frontend/*.cpp src/audio/*.cpp src/meta/*.cpp)
file(GLOB_RECURSE SC_WEB_RENDER_SOURCES CONFIGURE_DEPENDS src/render/*.cpp)
file(GLOB SC_WEB_SHELL_SOURCES CONFIGURE_DEPENDS src/app/web/*.cpp)
# What the page shares with the desktop front end: the app's own pieces (all but the desktop's
# main and window), and the window's events, sound and controllers. The linker keeps only what
# the page calls.
file(GLOB SC_WEB_APP_SOURCES CONFIGURE_DEPENDS src/app/*.cpp)
list(REMOVE_ITEM SC_WEB_APP_SOURCES "${CMAKE_SOURCE_DIR}/src/app/main.cpp")
set(SC_WEB_SOURCES ${SC_WEB_ENGINE_SOURCES} ${SC_WEB_RENDER_SOURCES} ${SC_WEB_APP_SOURCES} ${SC_WEB_SHELL_SOURCES}
  src/app/desktop/events.cpp src/app/desktop/mixer.cpp src/app/desktop/controllers.cpp)

set(SC_WEB_INCLUDES src src/app/web/compat "${SC_WEB_PREFIX}/include" "${SC_WEB_PREFIX}/include/bullet"
  "${SC_WEB_PREFIX}/include/recastnavigation" "${SC_WEB_DEPS}/include" "${SC_WEB_DEPS}/include/stb")
set(SC_WEB_LIB_NAMES SDL2_mixer SDL2 BulletDynamics BulletCollision LinearMath DetourCrowd Detour Recast)

# The engine and the behaviours are compiled once for each variant: threads change the code
# the compiler may emit (atomics, shared memory).
# emscripten 3.1.6's libc++ has coroutines only as the experimental TS (std::experimental)
# (src/app/web/compat/coroutine gives them their standard names).
set(SC_WEB_COMMON_FLAGS -fexceptions -fcoroutines-ts -Wno-deprecated-experimental-coroutine)
set(SC_WEB_LINK_FLAGS -fexceptions -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=1048576 -lidbfs.js -sFORCE_FILESYSTEM=1
  "-sEXPORTED_FUNCTIONS=_main,_sc_web_state,_sc_web_controls"
  "-sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,FS,IDBFS,addRunDependency,removeRunDependency"
  -sENVIRONMENT=web,worker -sEXIT_RUNTIME=0
  "--preload-file" "${CMAKE_SOURCE_DIR}/content@/content"
  "--pre-js" "${CMAKE_SOURCE_DIR}/src/app/web/pre.js" "--js-library" "${CMAKE_SOURCE_DIR}/src/app/web/library.js")

# The threaded game links the libraries built for shared memory, from the prefix beside.
function(sc_web_variant target threads)
  set(prefix "${SC_WEB_PREFIX}")
  if(threads)
    set(prefix "${SC_WEB_PREFIX}-mt")
  endif()
  set(libs ${SC_WEB_LIB_NAMES})
  list(TRANSFORM libs PREPEND "${prefix}/lib/lib")
  list(TRANSFORM libs APPEND ".a")
  add_executable(${target} ${SC_WEB_SOURCES})
  target_include_directories(${target} PRIVATE ${SC_WEB_INCLUDES})
  target_compile_options(${target} PRIVATE ${SC_WARNINGS} ${SC_WEB_COMMON_FLAGS})
  target_compile_definitions(${target} PRIVATE SC_CONTENT_DIR="/content" SC_SOURCE_CONTENT_DIR="/content"
    SC_VERSION="${PROJECT_VERSION}" SC_WEB=1)
  target_link_libraries(${target} PRIVATE ${libs})
  target_link_options(${target} PRIVATE ${SC_WEB_LINK_FLAGS})
  if(threads)
    target_compile_options(${target} PRIVATE -pthread)
    # A worker for every core the pool may use, and two for background loads and navigation
    # rebuilds, made before the game starts: a thread started later waits for the page's next
    # turn, which a game thread waiting on it would never give.
    target_link_options(${target} PRIVATE -pthread "-sPTHREAD_POOL_SIZE=navigator.hardwareConcurrency+2")
  endif()
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${SC_WEB_SITE}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/src/app/web/pre.js"
    "${CMAKE_SOURCE_DIR}/src/app/web/library.js")
endfunction()

sc_web_variant(spinnercity OFF)
if(SC_WEB_THREADS)
  sc_web_variant(spinnercity-mt ON)
endif()

# The page around the canvas, its manifest and icons (scripts/make_icons.py draws them), and the
# service worker that keeps every one of these files for offline play.
file(GLOB SC_WEB_PAGE CONFIGURE_DEPENDS src/app/web/page/*)
list(REMOVE_ITEM SC_WEB_PAGE "${CMAKE_SOURCE_DIR}/src/app/web/page/index.html")
# The page says whether there is a threaded game to choose.
if(SC_WEB_THREADS)
  set(SC_WEB_THREADS_BUILT 1)
else()
  set(SC_WEB_THREADS_BUILT 0)
endif()
configure_file(src/app/web/page/index.html "${SC_WEB_SITE}/index.html" @ONLY)
set(SC_WEB_ICONS "${CMAKE_SOURCE_DIR}/data/icons/256x256/apps/org.spinnercity.SpinnerCity.png"
  "${CMAKE_SOURCE_DIR}/data/icons/512x512/apps/org.spinnercity.SpinnerCity.png"
  "${CMAKE_SOURCE_DIR}/data/icons/scalable/apps/org.spinnercity.SpinnerCity.svg")
set(SC_WEB_FILES index.html shell.js manifest.webmanifest icons/icon-256.png icons/icon-512.png icons/icon.svg
  spinnercity.js spinnercity.wasm spinnercity.data)
set(SC_WEB_GAMES spinnercity)
if(SC_WEB_THREADS)
  list(APPEND SC_WEB_FILES spinnercity-mt.js spinnercity-mt.wasm spinnercity-mt.data spinnercity-mt.worker.js)
  list(APPEND SC_WEB_GAMES spinnercity-mt)
endif()
string(REPLACE ";" "," SC_WEB_FILES_ARG "${SC_WEB_FILES}")
add_custom_target(spinnercity_page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory "${SC_WEB_SITE}/icons"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${SC_WEB_PAGE} "${SC_WEB_SITE}"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/data/icons/256x256/apps/org.spinnercity.SpinnerCity.png "${SC_WEB_SITE}/icons/icon-256.png"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/data/icons/512x512/apps/org.spinnercity.SpinnerCity.png "${SC_WEB_SITE}/icons/icon-512.png"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/data/icons/scalable/apps/org.spinnercity.SpinnerCity.svg "${SC_WEB_SITE}/icons/icon.svg"
  COMMAND ${CMAKE_COMMAND} -DSITE=${SC_WEB_SITE} -DTEMPLATE=${CMAKE_SOURCE_DIR}/src/app/web/sw.js.in
    "-DFILES=${SC_WEB_FILES_ARG}" -P ${CMAKE_SOURCE_DIR}/cmake/web_sw.cmake
  DEPENDS ${SC_WEB_PAGE} ${SC_WEB_ICONS} src/app/web/sw.js.in cmake/web_sw.cmake VERBATIM)
# The worker's version hashes the games: it is written once they are linked.
add_dependencies(spinnercity_page ${SC_WEB_GAMES})
