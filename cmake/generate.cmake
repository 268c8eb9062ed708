# Run at every build (cmake -P): writes the files that carry the version, and
# the compressed files of the Debian package, into OUTPUT_DIR. A file is only
# replaced when its content changes, so that an unchanged tree rebuilds
# nothing.
#
# Input variables: SOURCE_DIR, OUTPUT_DIR, VERSION (the engine's version as
# it reports it in "id name"), MAINTAINER (name and address, for the
# changelog).

# A tree with uncommitted changes (untracked files too, ignored ones not)
# says so in its version. A tree that is not a git checkout, or a machine
# without git, gives the plain version.
set(dirty "")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" status --porcelain
                  RESULT_VARIABLE git_status OUTPUT_VARIABLE changes ERROR_QUIET)
  if(git_status EQUAL 0 AND NOT changes STREQUAL "")
    set(dirty "+dirty")
  endif()
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" log -1 --format=%ct
                  RESULT_VARIABLE git_log OUTPUT_VARIABLE commit_epoch ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
set(engine_version "${VERSION}${dirty}")
# A Debian version has no blanks.
string(REPLACE " " "+" debian_version "${engine_version}")

# The package's date, of the changelog and of every file in the package:
# SOURCE_DATE_EPOCH when it is set, else the last commit's, so that a
# rebuild of one commit gives the same package; outside git, now. cpack
# reads it back from source-date-epoch.txt.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(source_date_epoch "$ENV{SOURCE_DATE_EPOCH}")
elseif(git_log EQUAL 0 AND commit_epoch MATCHES "^[0-9]+$")
  set(source_date_epoch "${commit_epoch}")
else()
  string(TIMESTAMP source_date_epoch "%s" UTC)
endif()
# string(TIMESTAMP) takes its time from SOURCE_DATE_EPOCH.
set(ENV{SOURCE_DATE_EPOCH} "${source_date_epoch}")
string(TIMESTAMP commit_date "%a, %d %b %Y %H:%M:%S +0000" UTC)

file(MAKE_DIRECTORY "${OUTPUT_DIR}")

function(write_if_changed path content)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${content}")
endfunction()

# gzip -9n: no name and no time stamp in the header, the same bytes every time.
function(gzip_if_changed source target)
  execute_process(COMMAND gzip -9nc "${source}" OUTPUT_FILE "${target}.new" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip of ${source} failed")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${target}.new" "${target}")
  file(REMOVE "${target}.new")
endfunction()

write_if_changed("${OUTPUT_DIR}/quorvel_version.h"
  "// Written by cmake/generate.cmake from the version in CMakeLists.txt.\n#define QUORVEL_VERSION \"${engine_version}\"\n")
write_if_changed("${OUTPUT_DIR}/debian-version.txt" "${debian_version}")
write_if_changed("${OUTPUT_DIR}/source-date-epoch.txt" "${source_date_epoch}")
write_if_changed("${OUTPUT_DIR}/changelog"
  "quorvel (${debian_version}) unstable; urgency=medium\n\n  * Built from the Quorvel sources, version ${engine_version}.\n\n -- ${MAINTAINER}  ${commit_date}\n")

gzip_if_changed("${OUTPUT_DIR}/changelog" "${OUTPUT_DIR}/changelog.gz")
gzip_if_changed("${SOURCE_DIR}/doc/quorvel.6" "${OUTPUT_DIR}/quorvel.6.gz")
gzip_if_changed("${SOURCE_DIR}/README.md" "${OUTPUT_DIR}/README.md.gz")
