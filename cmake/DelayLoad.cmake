# Windows: libraries of the system that are not KnownDLLs (crypt32, comctl32,
# winhttp)
# are linked for delayed loading. A library the program imports is found by the
# loader before main runs, and it looks in the program's own folder first: a
# crypt32.dll put beside a downloaded frostmark-cli.exe would run as the user.
# Loaded on first use instead, after main has limited the search to System32
# (LoadLibrariesFromSystemFolderOnly), it can only come from there.
#
#   frostmark_delay_load_library(crypt32)   makes the target Delayed::crypt32
#
# The delay-import library is made at configure time from mingw's own import
# library: every function it exports, under the DLL name it names.
function(frostmark_delay_load_library name)
  find_library(FROSTMARK_IMPORT_${name} NAMES ${name} REQUIRED NO_CACHE)
  set(import "${FROSTMARK_IMPORT_${name}}")
  if(NOT CMAKE_DLLTOOL OR NOT CMAKE_NM)
    message(FATAL_ERROR "delayed loading of ${name} needs dlltool and nm of the toolchain")
  endif()
  execute_process(COMMAND "${CMAKE_DLLTOOL}" --identify "${import}"
    OUTPUT_VARIABLE dll OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE identified)
  execute_process(COMMAND "${CMAKE_NM}" "${import}"
    OUTPUT_VARIABLE symbols RESULT_VARIABLE listed)
  if(NOT identified EQUAL 0 OR NOT listed EQUAL 0 OR dll STREQUAL "")
    message(FATAL_ERROR "${import}: not an import library dlltool and nm can read")
  endif()
  # "__imp_Name" is each function's slot in the import table.
  string(REGEX MATCHALL "[ \t]I __imp_[A-Za-z0-9_@]+" slots "${symbols}")
  set(exports "")
  foreach(slot ${slots})
    string(REGEX REPLACE "^[ \t]I __imp_" "" function "${slot}")
    string(APPEND exports "  ${function}\n")
  endforeach()
  if(exports STREQUAL "")
    message(FATAL_ERROR "${import} lists no functions")
  endif()
  set(folder "${CMAKE_BINARY_DIR}/delay-load")
  file(MAKE_DIRECTORY "${folder}")
  file(WRITE "${folder}/${name}.def" "LIBRARY ${dll}\nEXPORTS\n${exports}")
  set(library "${folder}/lib${name}-delayed.a")
  execute_process(COMMAND "${CMAKE_DLLTOOL}" --input-def "${folder}/${name}.def"
    --output-delaylib "${library}" RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "dlltool could not make the delay-import library of ${dll}")
  endif()
  add_library(Delayed::${name} STATIC IMPORTED GLOBAL)
  set_target_properties(Delayed::${name} PROPERTIES IMPORTED_LOCATION "${library}")
endfunction()
