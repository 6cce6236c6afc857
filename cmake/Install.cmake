# The language files go into the folder "language" beside the programs, where they look for them.
file(GLOB QV_LANGUAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/language/*.lang)
set(qv_language_outputs "")
foreach(source ${QV_LANGUAGE_FILES})
  get_filename_component(name ${source} NAME)
  set(output ${QV_BIN}/language/${name})
  add_custom_command(OUTPUT ${output}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_BIN}/language
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${output}
                     DEPENDS ${source}
                     COMMENT "Copying language/${name}")
  list(APPEND qv_language_outputs ${output})
endforeach()
add_custom_target(qv_language ALL DEPENDS ${qv_language_outputs})
