# The web page (web/): MICROSTRIP_WEB, on by default, builds the site into build/web with an
# emscripten sub-build of web/ (build/web-build), as scripts/build-web does, and registers
# its tests (label web): the module against the native mline (tests/wasm/module.test.mjs)
# and the page in a headless Chromium (tests/web/web_tests.cmake). It needs emscripten and
# node, the page's tests npm, Chromium and python3 too (scripts/install-deps installs them
# all); it is off under the sanitizers, the fuzzers and a cross build, and without mline.
option(MICROSTRIP_WEB "Build the web page (needs emscripten and node; its tests Chromium)" ON)
set(microstrip_web OFF)
if(NOT MICROSTRIP_WEB)
  # Not asked for.
elseif(NOT MICROSTRIP_MLINE OR MICROSTRIP_SANITIZE OR MICROSTRIP_TSAN OR MICROSTRIP_FUZZ
       OR CMAKE_CROSSCOMPILING)
  message(STATUS "Web page: skipped (not built with the sanitizers, the fuzzers, a cross "
                 "build, or without mline)")
else()
  find_program(MICROSTRIP_EMCMAKE emcmake)
  find_program(MICROSTRIP_NODE NAMES node nodejs)
  if(MICROSTRIP_EMCMAKE AND MICROSTRIP_NODE)
    set(microstrip_web ON)
    message(STATUS "Web page: built into ${CMAKE_BINARY_DIR}/web by ${MICROSTRIP_EMCMAKE}")
  else()
    message(STATUS "Web page: skipped (needs emscripten and node; scripts/install-deps "
                   "installs them)")
  endif()
endif()

if(microstrip_web)
  include(ExternalProject)
  # emscripten's JS optimizer needs acorn, which Debian installs for node.
  set(web_node_path "$ENV{NODE_PATH}")
  if(NOT web_node_path)
    set(web_node_path /usr/share/nodejs)
  endif()
  ExternalProject_Add(web_page
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/web
    BINARY_DIR ${CMAKE_BINARY_DIR}/web-build
    CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${web_node_path}
      ${MICROSTRIP_EMCMAKE} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR> -G Ninja
      -DCMAKE_BUILD_TYPE=Release -DMLINE_WEB_OUT=${CMAKE_BINARY_DIR}/web
      -DMICROSTRIP_WERROR=${MICROSTRIP_WERROR}
    BUILD_COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${web_node_path}
      ${CMAKE_COMMAND} --build <BINARY_DIR>
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")

  if(BUILD_TESTING)
    add_test(NAME web_module_matches_the_command_line
      COMMAND ${MICROSTRIP_NODE} --test ${PROJECT_SOURCE_DIR}/tests/wasm/module.test.mjs)
    set_tests_properties(web_module_matches_the_command_line PROPERTIES LABELS web TIMEOUT 300
      ENVIRONMENT "MLINE_WEB_DIR=${CMAKE_BINARY_DIR}/web;MLINE=$<TARGET_FILE:mline>")
    # The page in a headless Chromium (tests/web/web_tests.cmake).
    include(${PROJECT_SOURCE_DIR}/tests/web/web_tests.cmake)
    mline_web_tests(${CMAKE_BINARY_DIR}/web)
  endif()
endif()
