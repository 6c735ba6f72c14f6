# Windows has no run path: a program finds its DLLs beside itself (or on PATH).
# velquinfont_copy_runtime_dlls(target) copies the DLLs that a test program
# loads, the library's own and the MinGW compiler runtime, next to it after
# each link, so the build tree runs as it is under Wine or on Windows.
#
# The compiler runtime is linked as DLLs on purpose: with a static runtime in
# both the library DLL and the program, an exception thrown in the DLL and
# caught in the program ends the process, because each module unwinds with its
# own copy of the unwinder.

set(VELQUINFONT_COMPILER_RUNTIME_DLLS "")
if(MINGW)
  foreach(dll libgcc_s_dw2-1.dll libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    # The compiler prints the bare name when it does not have the file.
    if(IS_ABSOLUTE "${dll_path}" AND EXISTS "${dll_path}")
      get_filename_component(dll_path "${dll_path}" REALPATH)
      list(APPEND VELQUINFONT_COMPILER_RUNTIME_DLLS "${dll_path}")
    endif()
  endforeach()
endif()

function(velquinfont_copy_runtime_dlls target)
  # copy_if_different needs at least one file: with neither a compiler
  # runtime DLL nor the library DLL (a static build linked by another
  # compiler) there is nothing to copy.
  get_target_property(libraries ${target} LINK_LIBRARIES)
  if(NOT VELQUINFONT_COMPILER_RUNTIME_DLLS AND NOT "VelquinFont::VelquinFont" IN_LIST libraries)
    return()
  endif()
  set(dlls ${VELQUINFONT_COMPILER_RUNTIME_DLLS} "$<TARGET_RUNTIME_DLLS:${target}>")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${dlls} "$<TARGET_FILE_DIR:${target}>"
    COMMAND_EXPAND_LISTS VERBATIM)
endfunction()
