#!/usr/bin/env bash
# Builds targets and runs their tests; exits non-zero on any failure.
#   ./scripts/test.sh            every target, as CI runs it: native, native under the
#                                sanitizers, the 32-bit Windows binaries' checks, the 64-bit
#                                Windows tests under Wine and the fuzz targets' replay of their
#                                seed corpora, then the packages made and checked
#   ./scripts/test.sh native     the quick inner loop: the native build and its tests only
#   ./scripts/test.sh TARGET...  the named targets of scripts/build.sh
set -uo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${JOBS:-$(nproc)}
targets=("$@")
((${#targets[@]})) || targets=(native asan tsan win32 win64 fuzz)

"$ROOT/scripts/install-deps.sh" || exit 1
"$ROOT/scripts/build.sh" "${targets[@]}" || exit 1

# A fresh Wine prefix takes a while to create; do it once before tests run side by side.
prefix=$ROOT/build/win64/wineprefix
if [[ " ${targets[*]} " == *" win64 "* && ! -f $prefix/system.reg ]]; then
    echo "test: creating the Wine prefix"
    WINEPREFIX=$prefix WINEDEBUG=-all timeout 300 wineboot --init >/dev/null 2>&1 || true
    WINEPREFIX=$prefix timeout 60 wineserver --wait || true
fi

failed=()
run() {
    local name=$1
    shift
    echo "== $name"
    if ! (cd "$ROOT/build/$name" && ctest --output-on-failure -j "$JOBS" "$@"); then
        failed+=("$name")
    fi
}

for target in "${targets[@]}"; do
    case $target in
    asan) ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 run asan ;;
    tsan) TSAN_OPTIONS=halt_on_error=1 run tsan -R concurrency ;;
    *) run "$target" ;;
    esac
done

# With the Linux and both Windows builds at hand: the packages a user gets, made and checked.
if [[ " ${targets[*]} " == *" native "* && " ${targets[*]} " == *" win32 "* &&
    " ${targets[*]} " == *" win64 "* ]]; then
    echo "== packages"
    if ! { "$ROOT/scripts/package.sh" &&
        "$ROOT/tests/package/package_test.py" --root "$ROOT" \
            --vsthost "$ROOT/build/native/tools/vsthost/vsthost"; }; then
        failed+=(packages)
    fi
fi

if ((${#failed[@]})); then
    echo "test: FAILED in: ${failed[*]}"
    exit 1
fi
echo "test: all passed (${targets[*]})"
