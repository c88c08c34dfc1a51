# Finds the Debian packages the project builds on (scripts/install-deps.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)

# Debian ships no CMake or pkg-config files for libharu.
find_path(HPDF_INCLUDE_DIR hpdf.h REQUIRED)
find_library(HPDF_LIBRARY hpdf REQUIRED)
add_library(Hpdf::hpdf UNKNOWN IMPORTED)
set_target_properties(Hpdf::hpdf PROPERTIES
  IMPORTED_LOCATION "${HPDF_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${HPDF_INCLUDE_DIR}")
target_link_libraries(Hpdf::hpdf INTERFACE ZLIB::ZLIB)

pkg_check_modules(HIDAPI REQUIRED IMPORTED_TARGET hidapi-hidraw)

if(FROSTMARK_BUILD_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
endif()
if(FROSTMARK_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(FROSTMARK_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# The three TrueType faces compiled into the program.
set(FROSTMARK_FONT_DIR "/usr/share/fonts/truetype/liberation2" CACHE PATH "Folder of the Liberation Sans faces")
foreach(face Regular Bold Italic)
  if(NOT EXISTS "${FROSTMARK_FONT_DIR}/LiberationSans-${face}.ttf")
    message(FATAL_ERROR "LiberationSans-${face}.ttf not found in ${FROSTMARK_FONT_DIR} (package fonts-liberation2)")
  endif()
endforeach()
