# Read by cpack when it runs: the package takes the version of the engine that
# was built (the build writes it, "+dirty" included), and only a portable
# Release build is packaged.
if(NOT CPACK_QUORVEL_BUILD_TYPE STREQUAL "Release" OR CPACK_QUORVEL_NATIVE OR CPACK_QUORVEL_PGO STREQUAL "GENERATE")
  message(FATAL_ERROR "The package is made from a portable Release build; this build directory is "
    "${CPACK_QUORVEL_BUILD_TYPE} (native: ${CPACK_QUORVEL_NATIVE}, pgo: ${CPACK_QUORVEL_PGO}). "
    "Use a build directory of its own, e.g. BUILD_DIR=build/package ./build.sh package")
endif()
set(version_file "${CPACK_QUORVEL_GENERATED_DIR}/debian-version.txt")
if(NOT EXISTS "${version_file}")
  message(FATAL_ERROR "No engine built in this build directory yet: build it first (or run ./build.sh package)")
endif()
file(READ "${version_file}" CPACK_DEBIAN_PACKAGE_VERSION)
set(CPACK_PACKAGE_VERSION "${CPACK_DEBIAN_PACKAGE_VERSION}")
