#!/usr/bin/env bash
# Makes the packages a user installs, from the builds (building whichever is missing):
#   build/packages/bramble-cascader_<version>_amd64.deb     the Linux VST and LV2 plug-ins
#                                                           (CPack's Debian generator)
#   build/packages/bramble-cascader-<version>-windows.zip   win32/ and win64/ with both DLLs
#                                                           each, and a short text for Windows
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT=$ROOT/build/packages

missing=()
[[ -f $ROOT/build/native/plugins/QRV_BrambleCascader.so ]] || missing+=(native)
for target in win32 win64; do
    [[ -f $ROOT/build/$target/plugins/QRV_BrambleCascader.dll ]] || missing+=("$target")
done
((${#missing[@]} == 0)) || "$ROOT/scripts/build.sh" "${missing[@]}"
# The native build is brought up to date: the package holds what it builds now.
cmake --build "$ROOT/build/native" -j "$(nproc)" >/dev/null

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$ROOT/build/native/CMakeCache.txt")
mkdir -p "$OUT"

# The Debian package.
rm -f "$ROOT/build/native/packages/"*.deb
(cd "$ROOT/build/native" && cpack --config CPackConfig.cmake >/dev/null)
deb=bramble-cascader_${version}_amd64.deb
mv "$ROOT/build/native/packages/$deb" "$OUT/$deb"
echo "package: $OUT/$deb"

# The Windows zip.
zip=bramble-cascader-${version}-windows.zip
stage=$(mktemp -d)
trap 'rm -rf -- "$stage"' EXIT
folder=$stage/bramble-cascader-$version-windows
for target in win32 win64; do
    mkdir -p "$folder/$target"
    cp "$ROOT/build/$target/plugins/QRV_BrambleCascader.dll" \
        "$ROOT/build/$target/plugins/QRV_BrambleCascader_mono.dll" "$folder/$target/"
done
sed "s/@VERSION@/$version/" "$ROOT/packaging/windows_readme.txt" | sed 's/$/\r/' \
    >"$folder/README.txt"
rm -f "$OUT/$zip"
(cd "$stage" && cmake -E tar cf "$OUT/$zip" --format=zip "$(basename "$folder")")
echo "package: $OUT/$zip"
