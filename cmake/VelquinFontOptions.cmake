# Compiler warnings and sanitizers shared by every target of the project.

function(velquinfont_warnings target)
  if(MSVC)
    # C4251: exported classes hold standard-library members (the handles'
    # shared pointer). Callers must use the same compiler and runtime anyway,
    # since standard containers cross the interface.
    target_compile_options(${target} PRIVATE /W4 /wd4251 $<$<BOOL:${VELQUINFONT_WARNINGS_AS_ERRORS}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra
      $<$<BOOL:${VELQUINFONT_WARNINGS_AS_ERRORS}>:-Werror>)
  endif()
endfunction()

if(VELQUINFONT_SANITIZE)
  add_compile_options(-fsanitize=${VELQUINFONT_SANITIZE} -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${VELQUINFONT_SANITIZE})
endif()
