# The compiler and linker flags Debian builds its packages with (fortify, stack
# protector, relro, bindnow; PIE is the compiler's default there), taken from
# dpkg-buildflags so that the release build follows the distribution's current
# choice. Run from the source folder: its -ffile-prefix-map then maps our paths
# to "." and the binaries do not depend on where the tree was checked out.
find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)

function(frostmark_dpkg_buildflag name out)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            "${DPKG_BUILDFLAGS}" --get ${name}
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

frostmark_dpkg_buildflag(CPPFLAGS deb_cppflags)
frostmark_dpkg_buildflag(CFLAGS deb_cflags)
frostmark_dpkg_buildflag(CXXFLAGS deb_cxxflags)
frostmark_dpkg_buildflag(LDFLAGS deb_ldflags)
# CMake has no variable of its own for preprocessor flags: they go with each language's.
string(APPEND CMAKE_C_FLAGS " ${deb_cppflags} ${deb_cflags}")
string(APPEND CMAKE_CXX_FLAGS " ${deb_cppflags} ${deb_cxxflags}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${deb_ldflags}")
string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${deb_ldflags}")
message(STATUS "Debian build flags: ${deb_cppflags} ${deb_cxxflags} ${deb_ldflags}")
