# Test programs: doctest, one program per library or deliverable, every test case
# registered with CTest on its own so the cases run in parallel under Wine.
# The cases are listed when CTest starts (not at build time), so building never
# needs Wine; the list is read again only when the program is newer than it.
set(QV_TEST_TIMEOUT 180 CACHE STRING "Seconds one test case may take")

function(qv_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;RESOURCES" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_RESOURCES})
  qv_frame_module(${name})
  qv_program_manifest(${name})
  target_include_directories(${name} SYSTEM PRIVATE ${QV_DOCTEST_INCLUDE})
  target_link_libraries(${name} PRIVATE qvtestsupport ${T_LIBS})
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}-cases.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}-include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT "
set(qv_exe [==[$<TARGET_FILE:${name}>]==])
set(qv_list [==[${list_file}]==])
if(NOT EXISTS \"\${qv_list}\" OR \"\${qv_exe}\" IS_NEWER_THAN \"\${qv_list}\")
  execute_process(COMMAND [==[${CMAKE_CROSSCOMPILING_EMULATOR}]==] \"\${qv_exe}\" --list-test-cases
                  OUTPUT_VARIABLE out RESULT_VARIABLE rc WORKING_DIRECTORY [==[${QV_BIN}]==])
  set(script \"\")
  if(NOT rc EQUAL 0)
    # Not cached: the next CTest run lists the program again.
    add_test([==[${name}: listing the test cases failed]==] [==[${CMAKE_COMMAND}]==] -E false)
    return()
  else()
    string(REPLACE \"\\r\" \"\" out \"\${out}\")
    string(REPLACE \"\\n\" \";\" lines \"\${out}\")
    foreach(line IN LISTS lines)
      if(line STREQUAL \"\" OR line MATCHES \"^===\" OR line MATCHES \"^\\\\[doctest\\\\]\")
        continue()
      endif()
      string(REPLACE \",\" \"\\\\,\" filter \"\${line}\")
      set(script \"\${script}add_test([==[${name}: \${line}]==] [==[${CMAKE_CROSSCOMPILING_EMULATOR}]==] [==[\${qv_exe}]==] [==[--test-case=\${filter}]==])\\n\")
      set(script \"\${script}set_tests_properties([==[${name}: \${line}]==] PROPERTIES TIMEOUT ${QV_TEST_TIMEOUT} LABELS ${name} WORKING_DIRECTORY [==[${QV_BIN}]==])\\n\")
      # Cases that use the programs' fixed pipe names run one at a time.
      if(line MATCHES \"\\\\[pipes\\\\]\")
        set(script \"\${script}set_tests_properties([==[${name}: \${line}]==] PROPERTIES RESOURCE_LOCK pipes)\\n\")
      endif()
      # Cases that set the machine's own installation values (child programs read them).
      if(line MATCHES \"\\\\[machine\\\\]\")
        set(script \"\${script}set_property(TEST [==[${name}: \${line}]==] APPEND PROPERTY RESOURCE_LOCK machine)\\n\")
      endif()
    endforeach()
  endif()
  file(WRITE \"\${qv_list}\" \"\${script}\")
endif()
include(\"\${qv_list}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
