# The web page's tests (tests/web), label web: a fixture that installs playwright-core from
# the lockfile, then one test per *.test.mjs, each serving SITE_DIR with python3 -m
# http.server and driving Debian's headless Chromium, against the native mline's values and
# files. Called by the build that makes the site.
function(mline_web_tests site_dir)
  find_program(MLINE_NODE node)
  find_program(MLINE_NPM npm)
  find_program(MLINE_CHROMIUM NAMES chromium chromium-browser)
  find_program(MLINE_PYTHON3 python3)
  if(NOT MLINE_NODE OR NOT MLINE_NPM OR NOT MLINE_CHROMIUM OR NOT MLINE_PYTHON3)
    message(WARNING "the web page's tests need node, npm, chromium and python3: run scripts/install-deps")
    return()
  endif()
  set(dir ${PROJECT_SOURCE_DIR}/tests/web)
  set(work ${CMAKE_BINARY_DIR}/web-tests)
  add_test(NAME web_page_setup COMMAND ${dir}/run-tests install ${work})
  set_tests_properties(web_page_setup PROPERTIES FIXTURES_SETUP web_page LABELS web)
  file(GLOB test_files CONFIGURE_DEPENDS ${dir}/*.test.mjs)
  foreach(f IN LISTS test_files)
    get_filename_component(file_name ${f} NAME)
    string(REPLACE ".test.mjs" "" name ${file_name})
    add_test(NAME web_page_${name} COMMAND ${dir}/run-tests run ${work} ${name})
    set_tests_properties(web_page_${name} PROPERTIES FIXTURES_REQUIRED web_page LABELS web
      TIMEOUT 900 ENVIRONMENT
      "MLINE_WEB_DIR=${site_dir};MLINE=$<TARGET_FILE:mline>;MLINE_CHROMIUM=${MLINE_CHROMIUM};MLINE_WEB_ARTIFACTS=${work}/artifacts")
  endforeach()
endfunction()
