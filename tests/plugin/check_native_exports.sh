#!/usr/bin/env bash
# Checks the dynamic symbols of native plug-in libraries (readelf --dyn-syms):
#   - the only symbols they define are VSTPluginMain and main, at the same address;
#   - no symbol has the binding UNIQUE (STB_GNU_UNIQUE), which would keep a library mapped after
#     the host's dlclose.
# Exits non-zero, naming every failed check.
set -u

READELF=${READELF:-readelf}
if (($# == 0)); then
    echo "usage: $0 LIBRARY..." >&2
    exit 2
fi

failures=0
fail() {
    echo "FAIL: $1: $2" >&2
    failures=$((failures + 1))
}

for library in "$@"; do
    before=$failures
    if ! symbols=$("$READELF" --dyn-syms -W "$library" 2>&1); then
        fail "$library" "readelf cannot read it: $symbols"
        continue
    fi
    # Num: Value Size Type Bind Vis Ndx Name
    defined=$(awk '$1 ~ /^[0-9]+:$/ && $7 != "UND" && $8 != "" {print $8, $2}' <<<"$symbols" |
        sort)
    names=$(cut -d' ' -f1 <<<"$defined" | paste -sd ' ')
    [[ $names == "VSTPluginMain main" ]] ||
        fail "$library" "defines '$names', expected exactly 'VSTPluginMain main'"
    addresses=$(cut -d' ' -f2 <<<"$defined" | sort -u | wc -l)
    [[ $addresses == 1 ]] || fail "$library" "VSTPluginMain and main are not one address"
    unique=$(awk '$1 ~ /^[0-9]+:$/ && $5 == "UNIQUE" {print $8}' <<<"$symbols" | paste -sd ' ')
    [[ -z $unique ]] || fail "$library" "has UNIQUE symbols: $unique"
    ((failures > before)) || echo "ok: $library: exports VSTPluginMain and main, no UNIQUE symbol"
done

if ((failures)); then
    echo "FAIL: $failures check(s) failed" >&2
    exit 1
fi
