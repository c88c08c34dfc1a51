# Cross build for 64-bit Windows with Debian's mingw-w64 (POSIX threads, so std::thread
# works). Every program is linked statically: one .exe that needs only system DLLs.
# The dependencies Debian does not ship for mingw come from scripts/build-windows-deps.sh
# (FROSTMARK_WINDOWS_DEPS, build/windows-deps by default); the tests run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_SYSTEM_VERSION 10.0)

set(FROSTMARK_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${FROSTMARK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FROSTMARK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${FROSTMARK_MINGW_TRIPLET}-windres)

get_filename_component(FROSTMARK_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(NOT FROSTMARK_WINDOWS_DEPS)
  set(FROSTMARK_WINDOWS_DEPS "${FROSTMARK_SOURCE_ROOT}/build/windows-deps")
endif()
set(FROSTMARK_WINDOWS_DEPS "${FROSTMARK_WINDOWS_DEPS}" CACHE PATH "Prefix of the cross-built Windows dependencies")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FROSTMARK_WINDOWS_DEPS)

# Libraries and headers only from the mingw sysroot and our dependency prefix, programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${FROSTMARK_MINGW_TRIPLET} "${FROSTMARK_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows 10 and later; static libgcc, libstdc++ and winpthread. The runtime's
# static libraries carry debug information naming their build machine's folders;
# no program takes it along. Our own file names reach the programs through
# __FILE__ (OpenSSL's allocation macros pass it on): they are made relative to
# the source folder, so no program names the folder it was built in.
set(FROSTMARK_WINDOWS_FLAGS "-D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00 -ffile-prefix-map=${FROSTMARK_SOURCE_ROOT}/=")
set(CMAKE_C_FLAGS_INIT "${FROSTMARK_WINDOWS_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${FROSTMARK_WINDOWS_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--strip-debug")

# Test programs run through wine in a prefix of our own (scripts/wine-run),
# started once more when wine ended one at once without a word.
set(CMAKE_CROSSCOMPILING_EMULATOR "${FROSTMARK_SOURCE_ROOT}/scripts/wine-run;--again-if-silent")
