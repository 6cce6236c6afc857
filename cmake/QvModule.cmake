# Each EXE and DLL built on the framework carries a small registration object,
# so the framework's module chain finds its resources and runtime classes.
function(qv_frame_module target)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/frame/ModuleInit.cpp)
  target_link_libraries(${target} PRIVATE frame)
endfunction()

# A program's manifest: version 6 of the common controls.
set(QV_MANIFEST_RC ${CMAKE_BINARY_DIR}/CommonControls.rc)
file(WRITE ${QV_MANIFEST_RC} "1 24 \"${CMAKE_SOURCE_DIR}/cmake/CommonControls.manifest\"\n")
function(qv_program_manifest target)
  target_sources(${target} PRIVATE ${QV_MANIFEST_RC})
  set_source_files_properties(${QV_MANIFEST_RC} PROPERTIES OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/CommonControls.manifest)
endfunction()

# A GUI program with a wWinMain of its own.
function(qv_gui_program target)
  qv_frame_module(${target})
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/frame/WinMain.cpp)
  qv_program_manifest(${target})
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  target_link_options(${target} PRIVATE -municode)
endfunction()

# A program that runs alone from any folder (the temporary folder, say): the framework, the
# libraries and the GCC runtime linked into the one file. It links the static twins of the
# libraries (qv_static_twin), never the framework's DLL.
function(qv_static_program target)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/frame/ModuleInit.cpp ${CMAKE_SOURCE_DIR}/frame/StaticModule.cpp
                                   ${CMAKE_SOURCE_DIR}/frame/WinMain.cpp)
  target_link_libraries(${target} PRIVATE frame_static)
  qv_program_manifest(${target})
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  target_link_options(${target} PRIVATE -static -municode)
endfunction()

# <target>_static: the library's sources built again for qv_static_program, linked to the static
# twins of what the library links (frame_static for frame). Built only when a program needs it;
# made once, from any folder.
function(qv_static_twin target)
  if(TARGET ${target}_static)
    return()
  endif()
  get_target_property(listed ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  get_target_property(libraries ${target} LINK_LIBRARIES)
  set(sources "")
  foreach(source ${listed})
    if(NOT IS_ABSOLUTE ${source})
      set(source ${folder}/${source})
    endif()
    list(APPEND sources ${source})
  endforeach()
  add_library(${target}_static STATIC EXCLUDE_FROM_ALL ${sources})
  set(twins "")
  foreach(library ${libraries})
    if(TARGET ${library}_static)
      list(APPEND twins ${library}_static)
    else()
      list(APPEND twins ${library})
    endif()
  endforeach()
  target_link_libraries(${target}_static PUBLIC ${twins})
endfunction()
