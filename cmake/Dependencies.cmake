# Finds the Debian packages the project builds on (scripts/install-deps.sh installs them).
# The Windows cross build finds the same libraries, built statically by
# scripts/build-windows-deps.sh, under the toolchain's FROSTMARK_WINDOWS_DEPS.
find_package(PkgConfig REQUIRED)
if(WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
if(WIN32)
  # Header-only; the recipe copies Debian's headers, which carry no CMake files of their own.
  find_path(NLOHMANN_JSON_INCLUDE_DIR nlohmann/json.hpp REQUIRED)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${NLOHMANN_JSON_INCLUDE_DIR}")
else()
  find_package(nlohmann_json 3 REQUIRED)
endif()

# Debian ships no CMake or pkg-config files for libharu.
find_path(HPDF_INCLUDE_DIR hpdf.h REQUIRED)
find_library(HPDF_LIBRARY NAMES hpdf hpdfs REQUIRED)
add_library(Hpdf::hpdf UNKNOWN IMPORTED)
set_target_properties(Hpdf::hpdf PROPERTIES
  IMPORTED_LOCATION "${HPDF_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${HPDF_INCLUDE_DIR}")
target_link_libraries(Hpdf::hpdf INTERFACE ZLIB::ZLIB)

# hidapi's backend: hidraw on Linux, the Windows HID API (hid.dll, setupapi) on Windows.
add_library(Hidapi::hidapi INTERFACE IMPORTED)
if(WIN32)
  find_package(hidapi 0.13 REQUIRED CONFIG)
  target_link_libraries(Hidapi::hidapi INTERFACE hidapi::winapi)
else()
  pkg_check_modules(HIDAPI REQUIRED IMPORTED_TARGET hidapi-hidraw)
  target_link_libraries(Hidapi::hidapi INTERFACE PkgConfig::HIDAPI)
  # The desktop's PDF applications in its order (GAppInfo), for opening a saved report.
  pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
endif()

# OpenSSL 3's libcrypto: keys, certificates and CMS for the signature stack. The
# Windows build links it statically, and then it needs the system's sockets and
# certificate store.
if(WIN32)
  # The system libraries that are not KnownDLLs, loaded on first use from System32 only.
  include(DelayLoad)
  frostmark_delay_load_library(crypt32)
  frostmark_delay_load_library(comctl32)
  frostmark_delay_load_library(winhttp)
  set(OPENSSL_USE_STATIC_LIBS TRUE)
endif()
find_package(OpenSSL 3 REQUIRED)
if(WIN32)
  # CMake's FindOpenSSL names crypt32 itself: that import is the delayed one too.
  get_target_property(openssl_needs OpenSSL::Crypto INTERFACE_LINK_LIBRARIES)
  list(TRANSFORM openssl_needs REPLACE "^crypt32$" Delayed::crypt32)
  set_target_properties(OpenSSL::Crypto PROPERTIES INTERFACE_LINK_LIBRARIES "${openssl_needs}")
  target_link_libraries(OpenSSL::Crypto INTERFACE ws2_32 Delayed::crypt32)
endif()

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
