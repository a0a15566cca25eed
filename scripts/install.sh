#!/usr/bin/env bash
# Installs the Linux plug-ins where hosts look for them, building what is missing first:
#
#   scripts/install.sh --user               the VST libraries into ~/.lxvst, the LV2 bundle
#                                           into ~/.lv2 (no root needed)
#   scripts/install.sh --system             into /usr/local/lib/lxvst and /usr/local/lib/lv2
#   scripts/install.sh --uninstall --user|--system
#                                           removes what the install put there, nothing else
#
# Each install writes the list of the files it put in place beside them
# (.bramble-cascader-files in the lxvst folder); the uninstall removes exactly those, and the
# bundle's folder when nothing else is left in it. Installing again replaces the files.
# DESTDIR, when set, is put before every system path (for packaging and tests);
# BRAMBLE_BUILD_DIR names another native build folder than build/native.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BRAMBLE_BUILD_DIR:-$ROOT/build/native}
BUNDLE=bramble-cascader.lv2
LIST_NAME=.bramble-cascader-files

usage()
{
    sed -n '2,14p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

scope=""
uninstall=false
for argument in "$@"; do
    case $argument in
    --user | --system) [[ -z $scope ]] || usage; scope=${argument#--} ;;
    --uninstall) uninstall=true ;;
    -h | --help) usage ;;
    *) echo "install: unknown argument '$argument'" >&2; usage ;;
    esac
done
[[ -n $scope ]] || usage

if [[ $scope == user ]]; then
    [[ -n ${HOME:-} ]] || { echo "install: HOME is not set" >&2; exit 1; }
    vst_dir=$HOME/.lxvst
    lv2_dir=$HOME/.lv2
else
    vst_dir=${DESTDIR:-}/usr/local/lib/lxvst
    lv2_dir=${DESTDIR:-}/usr/local/lib/lv2
fi
list=$vst_dir/$LIST_NAME

if $uninstall; then
    if [[ ! -f $list ]]; then
        echo "install: nothing of Bramble Cascader's is installed in $vst_dir"
        exit 0
    fi
    while IFS= read -r file; do
        [[ -n $file ]] || continue
        if [[ -e $file || -L $file ]]; then
            rm -f -- "$file"
            echo "removed $file"
        fi
    done <"$list"
    rm -f -- "$list"
    rmdir -- "$lv2_dir/$BUNDLE" 2>/dev/null && echo "removed $lv2_dir/$BUNDLE/" || true
    echo "Bramble Cascader is uninstalled; rescan the plug-ins in your host."
    exit 0
fi

# Build what is missing: the two VST libraries and the LV2 bundle of the native target.
if [[ ! -f $BUILD/CMakeCache.txt ]]; then
    echo "install: configuring $BUILD"
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$BUILD" -j "$(nproc)" --target QRV_BrambleCascader QRV_BrambleCascader_mono \
    bramble_lv2_bundle >/dev/null

# The install rules put the files into a staging tree; from there each goes to its place.
stage=$(mktemp -d)
trap 'rm -rf -- "$stage"' EXIT
DESTDIR='' cmake --install "$BUILD" --prefix "$stage" --component vst >/dev/null
DESTDIR='' cmake --install "$BUILD" --prefix "$stage" --component lv2 >/dev/null

if ! mkdir -p -- "$vst_dir" "$lv2_dir/$BUNDLE" 2>/dev/null || [[ ! -w $vst_dir || ! -w $lv2_dir ]]; then
    echo "install: cannot write to $vst_dir and $lv2_dir; run it as root (sudo) or use --user" >&2
    exit 1
fi
installed=()
place()
{
    local from=$1 to=$2
    install -m "$3" -- "$from" "$to"
    installed+=("$to")
    echo "installed $to"
}
for library in "$stage"/lib/lxvst/*.so; do
    place "$library" "$vst_dir/$(basename "$library")" 0755
done
for file in "$stage/lib/lv2/$BUNDLE"/*; do
    mode=0644
    [[ $file != *.so ]] || mode=0755
    place "$file" "$lv2_dir/$BUNDLE/$(basename "$file")" "$mode"
done
printf '%s\n' "${installed[@]}" >"$list"

echo
echo "Bramble Cascader is installed: the VST plug-ins in $vst_dir, the LV2 plug-ins in $lv2_dir."
echo "Next: rescan the plug-ins in your host (it looks in these folders, or add them to its"
echo "plug-in paths) and load \"Bramble Cascader\" from its VST or LV2 list."
