# The skin: the folder "res" beside the programs (skin.ini and every picture the windows load)
# and the icons that the resource scripts embed, all drawn by res/gen/make_skin.py.
#   qv_skin            target that draws them (part of ALL)
#   QV_SKIN_DIR        the skin folder beside the programs
#   QV_RES_GEN_DIR     the resource icons (lumbrel.ico, control.ico, transfer.ico, update.ico)
#   qv_skin_resources(target)  lets a target's .rc files name those icons by file name
set(QV_PYTHON /usr/bin/python3 CACHE FILEPATH "Python 3 with PIL (python3-pil) that draws the skin")
set(QV_SKIN_SCRIPT ${CMAKE_SOURCE_DIR}/res/gen/make_skin.py)
set(QV_SKIN_DIR ${QV_BIN}/res)
set(QV_RES_GEN_DIR ${CMAKE_BINARY_DIR}/res-gen)
set(QV_SKIN_SHEET ${CMAKE_BINARY_DIR}/skin-sheet.png)

function(qv_skin_list option out)
  execute_process(COMMAND ${QV_PYTHON} ${QV_SKIN_SCRIPT} ${option}
                  OUTPUT_VARIABLE names RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "make_skin.py ${option} failed (${QV_PYTHON}, python3-pil and fonts-lato are needed): ${err}")
  endif()
  string(STRIP "${names}" names)
  string(REPLACE "\n" ";" names "${names}")
  set(${out} ${names} PARENT_SCOPE)
endfunction()

qv_skin_list(--list qv_skin_names)
qv_skin_list(--list-gen qv_skin_gen_names)
# The lists come from the script: configure again when it changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QV_SKIN_SCRIPT})

set(QV_SKIN_FILES "")
foreach(name ${qv_skin_names})
  list(APPEND QV_SKIN_FILES ${QV_SKIN_DIR}/${name})
endforeach()
set(QV_RES_GEN_FILES "")
foreach(name ${qv_skin_gen_names})
  list(APPEND QV_RES_GEN_FILES ${QV_RES_GEN_DIR}/${name})
endforeach()

add_custom_command(OUTPUT ${QV_SKIN_FILES} ${QV_RES_GEN_FILES} ${QV_SKIN_SHEET}
                   COMMAND ${QV_PYTHON} ${QV_SKIN_SCRIPT} --out ${QV_SKIN_DIR} --gen ${QV_RES_GEN_DIR}
                           --sheet ${QV_SKIN_SHEET}
                   DEPENDS ${QV_SKIN_SCRIPT} ${CMAKE_SOURCE_DIR}/res/skin.ini
                   COMMENT "Drawing the skin into bin/res")
add_custom_target(qv_skin ALL DEPENDS ${QV_SKIN_FILES} ${QV_RES_GEN_FILES})

function(qv_skin_resources target)
  target_include_directories(${target} PRIVATE ${QV_RES_GEN_DIR})
  add_dependencies(${target} qv_skin)
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    if(source MATCHES "\\.rc$")
      set_property(SOURCE ${source} APPEND PROPERTY OBJECT_DEPENDS ${QV_RES_GEN_FILES})
    endif()
  endforeach()
endfunction()
