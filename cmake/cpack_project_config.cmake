# Read by cpack when it runs: the package takes the version and the date of
# the engine that was built (the build writes them, "+dirty" included), and
# only a portable Release build with Debian's flags is packaged.
if(NOT CPACK_QUORVEL_BUILD_TYPE STREQUAL "Release" OR CPACK_QUORVEL_NATIVE OR CPACK_QUORVEL_PGO STREQUAL "GENERATE"
   OR NOT CPACK_QUORVEL_DEBIAN_FLAGS)
  message(FATAL_ERROR "The package is made from a portable Release build with Debian's flags; this build directory is "
    "${CPACK_QUORVEL_BUILD_TYPE} (native: ${CPACK_QUORVEL_NATIVE}, pgo: ${CPACK_QUORVEL_PGO}, "
    "Debian flags: ${CPACK_QUORVEL_DEBIAN_FLAGS}). Use a build directory of its own, e.g. ./build.sh package")
endif()
set(version_file "${CPACK_QUORVEL_GENERATED_DIR}/debian-version.txt")
if(NOT EXISTS "${version_file}")
  message(FATAL_ERROR "No engine built in this build directory yet: build it first (or run ./build.sh package)")
endif()
file(READ "${version_file}" CPACK_DEBIAN_PACKAGE_VERSION)
set(CPACK_PACKAGE_VERSION "${CPACK_DEBIAN_PACKAGE_VERSION}")
# CPack dates every file of the package and every member of its archives
# from SOURCE_DATE_EPOCH: unless the caller set one, the date that the build
# took (the last commit's).
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  file(READ "${CPACK_QUORVEL_GENERATED_DIR}/source-date-epoch.txt" epoch)
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
