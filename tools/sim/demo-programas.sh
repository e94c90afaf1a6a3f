# Sourced by the demo's scripts: a program they start that is not built is named as missing, with how to build it,
# rather than failing later as if its port were taken.
require_programs() { # bin folder, program...
    local bin=$1 missing=()
    shift
    for program in "$@"; do
        [ -x "$bin/$program" ] || missing+=("$bin/$program")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "missing program: ${missing[*]} (build the demo: cmake --build build --target korva-demo)" >&2
        exit 1
    fi
}
