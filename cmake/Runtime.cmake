# The GCC runtime is shared by every module, so allocation, exceptions and type
# information cross the EXE/DLL boundary: its DLLs are copied beside the programs.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  set(QV_RUNTIME_DLLS libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
  set(QV_WINE_LOADER /usr/lib/wine/wine)
else()
  set(QV_RUNTIME_DLLS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  set(QV_WINE_LOADER /usr/lib/wine/wine64)
endif()
if(NOT EXISTS ${QV_WINE_LOADER})
  message(FATAL_ERROR "the Wine loader ${QV_WINE_LOADER} is missing: scripts/setup.sh installs it")
endif()
file(MAKE_DIRECTORY ${QV_BIN})
foreach(dll ${QV_RUNTIME_DLLS})
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}")
    # libwinpthread lives in the sysroot, not in the compiler's folder.
    set(path ${CMAKE_FIND_ROOT_PATH}/lib/${dll})
  endif()
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "runtime DLL ${dll} not found")
  endif()
  file(COPY ${path} DESTINATION ${QV_BIN})
endforeach()

# The Wine prefix and the emulator that CTest runs every test program through.
set(QV_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix of the tests")
configure_file(${CMAKE_SOURCE_DIR}/scripts/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

# doctest from its own folder: never put the Linux /usr/include on the path.
file(COPY /usr/include/doctest DESTINATION ${CMAKE_BINARY_DIR}/third)
set(QV_DOCTEST_INCLUDE ${CMAKE_BINARY_DIR}/third)
