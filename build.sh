#!/usr/bin/env bash
# Set up, build and run or test Quorvel on Debian.
#
#   ./build.sh run     install what the engine needs, build it, start it
#   ./build.sh test    install what the tests need, build, run the tests
#   ./build.sh build   install what the tests need, build everything
#   ./build.sh package install what packaging needs, build the engine with
#                      Debian's flags and its Debian package (cpack -G DEB)
#                      in build/package, print its path
#
# Environment overrides (CI uses them to reuse this script):
#   BUILD_DIR   build directory              (default build/release;
#                                             build/package for "package")
#   BUILD_TYPE  CMake build type             (default Release)
#   CMAKE_ARGS  extra configure arguments, shell-quoted, e.g.
#               CMAKE_ARGS="-DCMAKE_CXX_FLAGS='-O1 -fsanitize=address'"
#   CTEST_ARGS  ctest arguments that replace the default "-LE deep",
#               e.g. CTEST_ARGS="-L deep"
#   FAST_BUILD  a faster build that needs this machine's kind of processor:
#               native (-march=native), pgo (profile-guided, trained on
#               quorvel-bench) or native-pgo (both). Give it a build
#               directory of its own, e.g.
#               FAST_BUILD=native-pgo BUILD_DIR=build/fast ./build.sh build
# BUILD_TYPE, CMAKE_ARGS and FAST_BUILD take effect when the build directory
# is configured, i.e. the first time (and when "test" or "build" adds the
# tests to a directory that "run" made); for another build type use another
# BUILD_DIR or delete the old one.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")"

# The package's engine has flags of its own, so it has a directory of its own.
if [[ ${1:-} == package ]]; then
    BUILD_DIR=${BUILD_DIR:-build/package}
else
    BUILD_DIR=${BUILD_DIR:-build/release}
fi
BUILD_TYPE=${BUILD_TYPE:-Release}
eval "cmake_args=(${CMAKE_ARGS:-})"
eval "ctest_args=(${CTEST_ARGS:--LE deep})"
case ${FAST_BUILD:-} in
    "" | pgo) ;;
    native | native-pgo) cmake_args+=(-DQUORVEL_NATIVE=ON) ;;
    *) echo "error: FAST_BUILD must be native, pgo or native-pgo" >&2; exit 2 ;;
esac
jobs=$(nproc)
# The protocol tests time the engine in wall time, and many of them search
# with several threads: half the processors for tests at once leaves each
# the time it is timed on. Each test runs once: a test passes on a loaded
# machine or it is at fault.
test_jobs=$(( jobs > 3 ? jobs / 2 : 2 ))

usage() {
    echo "usage: $0 run|test|build|package" >&2
    exit 2
}

install_missing() {
    local missing=() pkg
    for pkg in "$@"; do
        if [[ $(dpkg-query -W -f='${db:Status-Abbrev}' "$pkg" 2>/dev/null) != ii* ]]; then
            missing+=("$pkg")
        fi
    done
    [[ ${#missing[@]} -eq 0 ]] && return 0

    local sudo=()
    if [[ $EUID -ne 0 ]]; then
        if ! command -v sudo >/dev/null; then
            echo "error: need root or sudo to install: ${missing[*]}" >&2
            echo "       install them yourself, then run $0 again" >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    echo "Installing missing packages: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

# Configure once; later runs build incrementally. The exception: "run"
# configures without tests (GoogleTest need not be installed for it), and a
# later "test" or "build" has to switch them on. Arguments after the first
# are passed on to the first configure.
configure() {
    local tests=$1 cache=$BUILD_DIR/CMakeCache.txt
    shift
    if [[ -f $cache ]]; then
        if [[ $tests == OFF ]] || ! grep -q '^QUORVEL_BUILD_TESTS:BOOL=OFF' "$cache"; then
            return 0
        fi
    fi
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" \
        -DQUORVEL_BUILD_TESTS="$tests" "$@" "${cmake_args[@]}"
}

# The profile-guided build: an instrumented build runs quorvel-bench, whose
# run writes the profile, and the build proper then reads it. Once per build
# directory; later runs rebuild with the same profile.
train_profile() {
    [[ ${FAST_BUILD:-} == *pgo ]] || return 0
    grep -q '^QUORVEL_PGO:STRING=USE' "$BUILD_DIR/CMakeCache.txt" && return 0
    cmake "$BUILD_DIR" -DQUORVEL_PGO=GENERATE
    cmake --build "$BUILD_DIR" --target quorvel-bench -j "$jobs"
    rm -rf "$BUILD_DIR/pgo-profile"
    "$BUILD_DIR/quorvel-bench" >/dev/null
    cmake "$BUILD_DIR" -DQUORVEL_PGO=USE
}

# libfathom-dev: the strong search's Syzygy tables (without it the engine
# builds without them).
engine_packages=(g++ cmake ninja-build libfathom-dev)
test_packages=("${engine_packages[@]}" libgtest-dev)
# The compiler flags come from dpkg-buildflags and CPack's Depends from
# dpkg-shlibdeps (both dpkg-dev), which it runs on the files that file(1)
# finds to be programs.
package_packages=("${engine_packages[@]}" dpkg-dev file)

case ${1:-} in
    run)
        install_missing "${engine_packages[@]}"
        configure OFF
        train_profile
        cmake --build "$BUILD_DIR" --target quorvel -j "$jobs"
        exec "$BUILD_DIR/quorvel"
        ;;
    test)
        install_missing "${test_packages[@]}"
        configure ON
        train_profile
        cmake --build "$BUILD_DIR" -j "$jobs"
        cd "$BUILD_DIR"
        ctest --output-on-failure --no-tests=error -j "$test_jobs" "${ctest_args[@]}"
        ;;
    build)
        install_missing "${test_packages[@]}"
        configure ON
        train_profile
        cmake --build "$BUILD_DIR" -j "$jobs"
        ;;
    package)
        # dpkg-deb is dpkg's, which apt cannot install where it is missing.
        command -v dpkg-deb >/dev/null ||
            { echo "error: ./build.sh package needs dpkg-deb (Debian's dpkg), which this machine lacks" >&2; exit 1; }
        install_missing "${package_packages[@]}"
        configure OFF -DQUORVEL_DEBIAN_FLAGS=ON
        train_profile
        cmake --build "$BUILD_DIR" --target quorvel -j "$jobs"
        rm -f "$BUILD_DIR"/quorvel_*.deb
        (cd "$BUILD_DIR" && cpack -G DEB)
        deb=$(ls "$BUILD_DIR"/quorvel_*.deb)
        dpkg-deb --field "$deb"
        dpkg-deb --contents "$deb"
        realpath "$deb"
        ;;
    *)
        usage
        ;;
esac
