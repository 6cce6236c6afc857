# Each EXE and DLL built on the framework carries a small registration object,
# so the framework's module chain finds its resources and runtime classes.
function(qv_frame_module target)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/frame/ModuleInit.cpp)
  target_link_libraries(${target} PRIVATE frame)
endfunction()

# A GUI program with a wWinMain of its own.
function(qv_gui_program target)
  qv_frame_module(${target})
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/frame/WinMain.cpp)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  target_link_options(${target} PRIVATE -municode)
endfunction()
