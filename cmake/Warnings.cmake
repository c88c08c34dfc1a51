# Compiler warnings shared by every target of the project.
function(frostmark_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
    -Wno-sign-conversion -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual)
  if(FROSTMARK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
