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
