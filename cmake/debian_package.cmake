# The Debian package, "cpack -G DEB" in the build directory (./build.sh
# package does it all): Debian's layout for a chess engine, the engine in
# /usr/games, its manual page in section 6, the copyright and README in
# /usr/share/doc/quorvel. These files belong to the component "debian",
# which a plain "cmake --install" leaves out.
install(TARGETS quorvel RUNTIME DESTINATION games COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES "${QUORVEL_GENERATED_DIR}/quorvel.6.gz" DESTINATION share/man/man6
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES doc/copyright "${QUORVEL_GENERATED_DIR}/README.md.gz" "${QUORVEL_GENERATED_DIR}/changelog.gz"
        DESTINATION share/doc/quorvel COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Quorvel;debian;/")
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR Hadrovel)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORVEL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "UCI chess engine")
# CPack puts the summary on the Description line; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quorvel is a chess engine that plays through the Universal Chess Interface
(UCI). It has no board of its own: a chess GUI such as xboard (through
polyglot), Cute Chess, Arena or pychess, or a match runner, starts it and
sends it positions to search.
.
It has two searches. The default, plain one is an iterative-deepening
principal variation search with null move pruning, a quiescence search and
a replace-always transposition table, over a material and mobility
evaluation. The strong one, chosen with the UCI option Search=Strong, adds
aspiration windows, reverse futility and late move pruning, late move
reductions, static exchange pruning and a table of its own; it orders its
moves in stages by history, killers and counter-moves, and evaluates with a
tapered hand-crafted evaluation: piece-square tables, mobility, pawn
structure with a pawn table, passed pawns, king safety, threats and endgame
knowledge.")

# The version is the built engine's, read when cpack runs (see the file).
set(CPACK_QUORVEL_GENERATED_DIR "${QUORVEL_GENERATED_DIR}")
set(CPACK_QUORVEL_BUILD_TYPE "${CMAKE_BUILD_TYPE}")
set(CPACK_QUORVEL_NATIVE "${QUORVEL_NATIVE}")
set(CPACK_QUORVEL_PGO "${QUORVEL_PGO}")
set(CPACK_QUORVEL_DEBIAN_FLAGS "${QUORVEL_DEBIAN_FLAGS}")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/cpack_project_config.cmake")
include(CPack)
