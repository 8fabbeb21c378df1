#!/usr/bin/env bash
# The layer check: fails on an include against the direction of the library's layers, and on any
# use of another folder's detail/ headers. Run by ctest (./dev test); usage: check_layers.sh ROOT
#
# Layers, lowest first; a file may include its own layer and those below it:
#   0 base
#   1 core/zemra_exception.h, core/logger.h
#   2 platform/tasks
#   3 the rest of platform (engine, catalog, formats, hotcode, toolkit, signin, ...)
#   4 runtime, data
#   5 the rest of core
#   6 assets, net, ui, ecs, notify, gameplay
#   7 boot
# A folder under src/zemra that is not listed fails the check until it is given its place here.
set -uo pipefail
root=${1:?usage: check_layers.sh ROOT}
cd "$root" || exit 2

# Allowed exceptions, "from-file -> included header" (paths below src/zemra). None today.
exceptions=()

# Platform code logs through the engine's log console, never through Logger.
forbidden_in_platform=core/logger.h

layer_of() { # path below src/zemra -> layer number, or "" when the folder has no place
    case $1 in
    base/*) echo 0 ;;
    core/zemra_exception.* | core/logger.*) echo 1 ;;
    platform/tasks/*) echo 2 ;;
    platform/*) echo 3 ;;
    runtime/* | data/*) echo 4 ;;
    core/*) echo 5 ;;
    assets/* | net/* | ui/* | ecs/* | notify/* | gameplay/*) echo 6 ;;
    boot/*) echo 7 ;;
    *) echo "" ;;
    esac
}

# The folder whose detail/ a path belongs to ("platform/engine" for platform/engine/detail/x.h).
detail_owner() {
    case $1 in
    */detail/*) echo "${1%%/detail/*}" ;;
    *) echo "" ;;
    esac
}

is_exception() {
    local pair=$1 e
    for e in "${exceptions[@]}"; do [ "$e" = "$pair" ] && return 0; done
    return 1
}

failures=0
fail() {
    echo "layer check: $*" >&2
    failures=$((failures + 1))
}

# Every project include of every file: "file:line:header".
includes() {
    grep -rnoE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]+"zemra/[^"]+"' "$@" 2>/dev/null |
        sed -E 's/#[[:space:]]*include[[:space:]]+"zemra\/([^"]+)"/\1/; s/:[[:space:]]+/:/' | sort -t: -k1,1 -k2,2n
}

# Every folder of the library has a place in the order.
for dir in src/zemra/*/; do
    name=$(basename "$dir")
    [ -n "$(layer_of "$name/x")" ] || fail "src/zemra/$name: folder $name has no place in the layer order (add it to tools/check_layers.sh)"
done

# Library sources: the layer order and the detail rule.
while IFS=: read -r file line header; do
    from=${file#src/zemra/}
    from_layer=$(layer_of "$from")
    to_layer=$(layer_of "$header")
    # A folder without a place is reported above; a missing header fails the build instead.
    [ -n "$from_layer" ] && [ -n "$to_layer" ] || continue
    is_exception "$from -> $header" && continue
    if [ "$to_layer" -gt "$from_layer" ]; then
        fail "$file:$line: includes zemra/$header, which sits above it"
    fi
    if [ "$from_layer" -le 3 ] && [ "$from_layer" -ge 2 ] && [ "$header" = "$forbidden_in_platform" ]; then
        fail "$file:$line: platform code logs through the engine's log console, not zemra/$header"
    fi
    owner=$(detail_owner "$header")
    if [ -n "$owner" ] && [[ $from != "$owner"/* ]]; then
        fail "$file:$line: includes zemra/$header, a detail of $owner"
    fi
done < <(includes src/zemra)

# Programs, tools, fuzz targets and benchmarks use public headers only.
existing=()
for d in apps tools fuzz bench examples; do [ -d "$d" ] && existing+=("$d"); done
if [ ${#existing[@]} -gt 0 ]; then
    while IFS=: read -r file line header; do
        [ -n "$(detail_owner "$header")" ] && fail "$file:$line: includes zemra/$header, another folder's detail"
    done < <(includes "${existing[@]}")
fi

if [ "$failures" -gt 0 ]; then
    echo "layer check: $failures wrong include(s)" >&2
    exit 1
fi
echo "layer check: every include follows the layer order"
