# shellcheck shell=bash
# Sourced by the scripts of this folder.
set -euo pipefail
export LC_ALL=C

project=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck disable=SC2034
arm_build=${ZORVO_ARM_BUILD:-$project/build/arm}

warn() {
    echo "${0##*/}: $*" >&2
}

die() {
    warn "$@"
    exit 1
}

need_file() {
    [[ -e $1 ]] || die "$1: no such file"
    [[ -f $1 && -r $1 ]] || die "$1: not a readable file"
    [[ -s $1 ]] || die "$1: the file is empty"
}

file_size() {
    stat --dereference --format=%s -- "$1"
}

# Usage: symbol_value ELF NAME
symbol_value() {
    echo $((16#$(arm-none-eabi-nm "$1" | awk -v name="$2" '$3 == name { print $1 }')))
}

# Sets $scratch to a new folder that goes when the script ends.
make_scratch() {
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
}
