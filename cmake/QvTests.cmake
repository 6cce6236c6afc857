# Test programs: doctest, one program per library or deliverable, every test case registered with
# CTest on its own (cmake/QvTestCases.cmake.in) so the cases run in parallel under Wine.
set(QV_TEST_TIMEOUT 180 CACHE STRING "Seconds one test case may take")

function(qv_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;RESOURCES" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_RESOURCES})
  qv_frame_module(${name})
  qv_program_manifest(${name})
  target_include_directories(${name} SYSTEM PRIVATE ${QV_DOCTEST_INCLUDE})
  target_link_libraries(${name} PRIVATE qvtestsupport ${T_LIBS})
  set(QV_TEST_NAME ${name})
  set(QV_TEST_LIST ${CMAKE_CURRENT_BINARY_DIR}/${name}-cases.cmake)
  set(template ${CMAKE_CURRENT_BINARY_DIR}/${name}-include.cmake.in)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}-include.cmake)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/QvTestCases.cmake.in ${template} @ONLY)
  file(GENERATE OUTPUT ${include_file} INPUT ${template})
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
