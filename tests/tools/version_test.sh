#!/usr/bin/env bash
# The version a build writes (cmake/generate.cmake): the engine's text as set,
# the Debian version with "+" for its blank, and "+dirty" on both while the
# tree has uncommitted changes, gone again once they are committed.
#
#   version_test.sh SOURCE_DIR
set -uo pipefail

source_dir=$1
command -v git >/dev/null || { echo "git is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree out=$work/out
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

mkdir -p "$tree/doc"
cp "$source_dir/doc/quorvel.6" "$tree/doc/"
cp "$source_dir/README.md" "$tree/"
echo /build/ >"$tree/.gitignore"
git() { command git -C "$tree" -c user.name=Test -c user.email=test@example.org "$@"; }
git init -q
git add -A
git commit -q -m first

# One case per line: what is done to the tree, then the engine's version.
cases=(
    "true|0.2 JA"
    "echo more >>README.md|0.2 JA+dirty"
    "git add README.md|0.2 JA+dirty"
    "git commit -q -m second|0.2 JA"
    "touch new.cpp|0.2 JA+dirty"
    "rm new.cpp|0.2 JA"
    "mkdir -p build && touch build/x|0.2 JA"
)
for case in "${cases[@]}"; do
    step=${case%%|*} want=${case#*|}
    (cd "$tree" && eval "$step") || fail "$step: did not run"
    cmake -DSOURCE_DIR="$tree" -DOUTPUT_DIR="$out" -DVERSION="0.2 JA" -DMAINTAINER="Test <test@example.org>" \
        -P "$source_dir/cmake/generate.cmake" || fail "$step: generate.cmake failed"
    header=$(cat "$out/quorvel_version.h")
    debian=$(cat "$out/debian-version.txt")
    changelog=$(gzip -dc "$out/changelog.gz" | head -1)
    [[ $header == *"#define QUORVEL_VERSION \"$want\""* ]] || fail "$step: header has $header, want $want"
    [[ $debian == "${want// /+}" ]] || fail "$step: Debian version $debian, want ${want// /+}"
    [[ $changelog == "quorvel (${want// /+}) unstable; urgency=medium" ]] || fail "$step: changelog says $changelog"
done

# The compressed files are the sources, byte for byte.
cmp -s <(gzip -dc "$out/quorvel.6.gz") "$tree/doc/quorvel.6" || fail "quorvel.6.gz is not the manual page"
cmp -s <(gzip -dc "$out/README.md.gz") "$tree/README.md" || fail "README.md.gz is not the README"

# Outside a git checkout the version is the plain one.
rm -rf "$tree/.git"
cmake -DSOURCE_DIR="$tree" -DOUTPUT_DIR="$out" -DVERSION="0.2 JA" -DMAINTAINER="Test <test@example.org>" \
    -P "$source_dir/cmake/generate.cmake" || fail "generate.cmake failed outside git"
[[ $(cat "$out/debian-version.txt") == 0.2+JA ]] || fail "outside git: $(cat "$out/debian-version.txt")"

[[ $failures -eq 0 ]] || exit 1
echo "all version cases pass"
