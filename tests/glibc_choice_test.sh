#!/usr/bin/env bash
# Which glibc the static archives link: packaging/debian-archive's choice on
# small apt indexes made here, one row a case. Each row gives the versions of
# libc6-dev in the amd64, arm64 and armel Packages indexes, the versions of
# glibc in the Sources index, the versions chosen (newest first, the first
# one is linked unless its source fails to download) and the lines that say
# why a newer version is left out. Nothing is fetched.
set -euo pipefail
shopt -s inherit_errexit # and in $(…): a failing step there stops it too
script=$(cd "$(dirname "$0")/.." && pwd)/packaging/debian-archive

u13=2.36-9+deb12u13 u14=2.36-9+deb12u14 u15=2.36-9+deb12u15 u9=2.36-9+deb12u9 u10=2.36-9+deb12u10
rows=(
    # name | amd64 | arm64 | armel | sources | chosen | left out
    "one version everywhere|$u14|$u14|$u14|$u14|$u14|"
    # The newest binaries, with no source to ship beside them.
    "newest without source|$u14 $u15|$u14 $u15|$u14 $u15|$u14|$u14|glibc $u15 is left out: the archive holds no source of it"
    # A security update for some architectures only (it has no armel). The
    # build machine may well have it installed: that plays no part.
    "newest missing for armel|$u14 $u15|$u14 $u15|$u14|$u14 $u15|$u14|glibc $u15 is left out: the archive has no libc6-dev $u15 for armel"
    "newest missing for two|$u14 $u15|$u14|$u14|$u14 $u15|$u14|glibc $u15 is left out: the archive has no libc6-dev $u15 for arm64, armel"
    "two candidates, newest first|$u13 $u14|$u14 $u13|$u13 $u14|$u13 $u14|$u14 $u13|"
    "ordered as dpkg orders|$u9 $u10|$u9 $u10|$u9 $u10|$u9 $u10|$u10 $u9|"
    "an older gap is not reported|$u14 $u13|$u14|$u14 $u13|$u13 $u14|$u14|"
    "none whole|$u14|$u14||$u14||glibc $u14 is left out: the archive has no libc6-dev $u14 for armel"
    # Indexes with no glibc at all: nothing is chosen, and no version is
    # said to be left out.
    "empty indexes||||||"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export POLISH_CONSOLE_PROGRAMS_CACHE=$work/cache

# stanzas <package> <versions>: a Packages or Sources index holding them,
# each beside an unrelated package, as real indexes are.
stanzas() {
    local version
    for version in $2; do
        printf 'Package: %s\nVersion: %s\nSource: glibc\nArchitecture: any\n\n' "$1" "$version"
        printf 'Package: hello\nVersion: %s\n\n' "$version+1"
    done
}

failures=0
check() { # <name> <what> <expected> <got>
    [ "$3" = "$4" ] && return
    echo "FAIL $1: $2"
    echo "  expected: ${3//$'\n'/ / }"
    echo "  got:      ${4//$'\n'/ / }"
    failures=$((failures + 1))
}

for row in "${rows[@]}"; do
    # shellcheck disable=SC2034 # amd64, arm64 and armel are read as ${!arch} below
    IFS='|' read -r name amd64 arm64 armel sources chosen left_out <<<"$row"
    lists=$work/lists
    rm -rf "$lists"
    mkdir -p "$lists"
    for arch in amd64 arm64 armel; do
        stanzas libc6-dev "${!arch}" >"$lists/deb.example_debian_dists_stable_main_binary-${arch}_Packages"
    done
    stanzas glibc "$sources" >"$lists/deb.example_debian_dists_stable_main_source_Sources"
    got=$("$script" choose "$lists" 2>"$work/err")
    check "$name" "chosen" "${chosen// /$'\n'}" "$got"
    check "$name" "left out" "${left_out:+debian-archive: $left_out}" "$(cat "$work/err")"
done

# apt may keep its indexes compressed, each in a suite of its own; a binary
# rebuilt from an older source (a binNMU, +b1) is not that source's version.
rm -rf "$lists" && mkdir -p "$lists"
for arch in amd64 arm64 armel; do
    stanzas libc6-dev "$u13" | gzip >"$lists/deb.example_debian_dists_stable_main_binary-${arch}_Packages.gz"
    printf 'Package: libc6-dev\nVersion: %s+b1\nSource: glibc (%s)\n\n' "$u14" "$u14" \
        >"$lists/deb.example_debian-security_dists_stable-security_main_binary-${arch}_Packages"
done
stanzas glibc "$u13 $u14" | gzip >"$lists/deb.example_debian_dists_stable_main_source_Sources.gz"
got=$("$script" choose "$lists" 2>"$work/err")
check "compressed, and a binNMU" "chosen" "$u13" "$got"
check "compressed, and a binNMU" "left out" \
    "debian-archive: glibc $u14 is left out: the archive has no libc6-dev $u14 for amd64, arm64, armel" "$(cat "$work/err")"

# An archive that cannot be reached is named as such, and nothing is
# chosen from what was not fetched.
printf 'deb http://127.0.0.1:9/debian bookworm main\n' >"$work/unreachable.list"
printf 'Dir::Etc::sourcelist "%s";\nDir::Etc::sourceparts "%s";\n' "$work/unreachable.list" "$work/none.d" >"$work/apt.conf"
if APT_CONFIG=$work/apt.conf POLISH_CONSOLE_PROGRAMS_CACHE=$work/unreachable "$script" libc amd64 >"$work/out" 2>"$work/err"; then
    check "unreachable archive" "exit status" "a failure" "success: $(cat "$work/out")"
else
    check "unreachable archive" "its message" "debian-archive: apt-get update could not fetch the archive's indexes" \
        "$(grep -o "^debian-archive: apt-get update could not fetch the archive's indexes" "$work/err" || cat "$work/err")"
fi
[ ! -e "$work/unreachable/apt/sources.list.fetched" ] || check "unreachable archive" "its lists" "not kept" "kept as fetched"

total=$((${#rows[@]} + 3))
echo "$((total - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
