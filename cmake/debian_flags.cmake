# The Debian package's engine is built the way Debian builds its programs:
# with the compiler and linker flags of dpkg-buildflags, every hardening
# feature on (bindnow among them), and the build's own path mapped out of
# the code so that two builds of one commit give the same package. Only the
# package build asks for this (QUORVEL_DEBIAN_FLAGS); other builds keep
# their flags.
option(QUORVEL_DEBIAN_FLAGS "Add Debian's hardening and reproducibility flags (dpkg-buildflags), as the package build does" OFF)
if(NOT QUORVEL_DEBIAN_FLAGS)
  return()
endif()

find_program(QUORVEL_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT QUORVEL_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "QUORVEL_DEBIAN_FLAGS needs dpkg-buildflags (Debian package dpkg-dev)")
endif()

# dpkg-buildflags maps the directory it runs in to "." (-ffile-prefix-map),
# so it runs in the source tree.
function(quorvel_debian_flags variable result)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            "${QUORVEL_DPKG_BUILDFLAGS}" --get ${variable}
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${variable} failed")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${result} ${flags} PARENT_SCOPE)
endfunction()

quorvel_debian_flags(CPPFLAGS debian_cppflags)
quorvel_debian_flags(CXXFLAGS debian_cxxflags)
quorvel_debian_flags(LDFLAGS debian_ldflags)
# The optimisation level stays the build type's (-O3 for Release), so that
# the packaged engine is as fast as any other Release build. Debug
# information goes too: the package strips it, and it would carry the build
# directory's path into the build ID that stays.
list(FILTER debian_cxxflags EXCLUDE REGEX "^-O|^-g")
list(JOIN debian_cppflags " " shown_cppflags)
list(JOIN debian_cxxflags " " shown_cxxflags)
list(JOIN debian_ldflags " " shown_ldflags)
message(STATUS "Debian flags: compiler ${shown_cppflags} ${shown_cxxflags}; linker ${shown_ldflags}")
add_compile_options(${debian_cppflags} ${debian_cxxflags})
add_link_options(${debian_ldflags})
