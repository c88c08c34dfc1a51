# The Windows programs' resources: icon, manifest and version, one resource
# script per program made from packaging/windows/program.rc.in.
#
#   frostmark_windows_resources(<target> <description>)
set(FROSTMARK_COMPANY "Glacierwind Instruments Ltd.")  # the report's contact lines
set(FROSTMARK_PRODUCT "Frostmark-MU")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

set(FROSTMARK_ICON "${PROJECT_BINARY_DIR}/packaging/windows/frostmark.ico")
add_custom_command(OUTPUT "${FROSTMARK_ICON}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${PROJECT_BINARY_DIR}/packaging/windows"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/make-icon.py"
          "${PROJECT_SOURCE_DIR}/packaging/frostmark.svg" "${FROSTMARK_ICON}"
  DEPENDS "${PROJECT_SOURCE_DIR}/scripts/make-icon.py" "${PROJECT_SOURCE_DIR}/packaging/frostmark.svg"
  COMMENT "Making the program icon"
  VERBATIM)
add_custom_target(frostmark_icon DEPENDS "${FROSTMARK_ICON}")

function(frostmark_windows_resources target description)
  set(FROSTMARK_RC_NAME "${target}")
  set(FROSTMARK_RC_DESCRIPTION "${description}")
  set(FROSTMARK_RC_ICON "${FROSTMARK_ICON}")
  set(dir "${PROJECT_BINARY_DIR}/packaging/windows")
  set(FROSTMARK_RC_MANIFEST "${dir}/${target}.manifest")
  configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in"
                 "${FROSTMARK_RC_MANIFEST}" @ONLY)
  configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in" "${dir}/${target}.rc" @ONLY)
  target_sources(${target} PRIVATE "${dir}/${target}.rc")
  set_source_files_properties("${dir}/${target}.rc" PROPERTIES
    OBJECT_DEPENDS "${FROSTMARK_RC_MANIFEST}")
  add_dependencies(${target} frostmark_icon)
endfunction()
