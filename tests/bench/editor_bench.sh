#!/usr/bin/env bash
# The editor's figures on the host's GUI thread, through vsthost's editor mode on a private
# virtual display: opening the editor (effEditOpen and the first idle pass, which draws it all),
# an idle pass with nothing to redraw, and an idle pass that redraws one knob and its value field
# (In.Gain moved). Natively with X11 and, when the 64-bit Windows build is there, under Wine.
# Each figure is the mean of its runs: wall time and the GUI thread's processor time.
#   tests/bench/editor_bench.sh [OPENS [PASSES]]
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
opens=${1:-20}
passes=${2:-500}
in_gain=9
display=$ROOT/tests/support/with_virtual_display.sh

measure() {
    local label=$1
    shift
    local replies
    replies=$(printf 'measure open %d\nmeasure idle %d\nmeasure redraw %d %d\nquit\n' \
        "$opens" "$passes" "$passes" "$in_gain" | "$display" "$@" 2>/dev/null | tr -d "\r")
    echo "$replies" | awk -v label="$label" '
        /^ok [0-9.]+ [0-9.]+$/ { wall[++n] = $2; cpu[n] = $3 }
        END {
            if (n < 3) { printf "%-8s (no figures: the editor did not run)\n", label; exit }
            printf "%-8s %12.0f %11.0f %11.1f %10.1f %12.0f %11.0f\n", label,
                   wall[1], cpu[1], wall[2], cpu[2], wall[3], cpu[3]
        }'
}

printf "%-8s %12s %11s %11s %10s %12s %11s\n" "" "open wall" "open cpu" "idle wall" "idle cpu" \
    "redraw wall" "redraw cpu"
printf "%-8s %12s %11s %11s %10s %12s %11s\n" "" "(us)" "(us)" "(us)" "(us)" "(us)" "(us)"
native=$ROOT/build/native/tools/vsthost/vsthost
[[ -x $native ]] && measure X11 "$native" --editor "$ROOT/build/native/plugins/QRV_BrambleCascader.so"
windows=$ROOT/build/win64/tools/vsthost/vsthost.exe
if [[ -f $windows && -x $ROOT/build/win64/wine-run.sh ]]; then
    WINEPREFIX=$ROOT/build/win64/wineprefix measure Wine "$ROOT/build/win64/wine-run.sh" \
        "$windows" --editor "Z:$ROOT/build/win64/plugins/QRV_BrambleCascader.dll"
fi
