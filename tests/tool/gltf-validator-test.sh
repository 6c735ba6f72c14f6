#!/usr/bin/env bash
# The Khronos glTF validator on vfont mesh's binary glTF: flat meshes,
# solids, bevelled solids and a solid in ems, each without an error or a
# warning. The validator comes from npm, installed once into a cache folder
# under the build folder; without npm or without a way to reach it the test
# is skipped (exit 77), so that the normal test run needs no network.
#   gltf-validator-test.sh <vfont> <font> <cache folder>
set -euo pipefail
vfont=$1
font=$2
cache=$3
here=$(cd "$(dirname "$0")" && pwd)

if [ ! -f "$font" ]; then
  echo "skipped: font not installed: $font (run scripts/setup)"
  exit 77
fi
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "skipped: node and npm are not installed"
  exit 77
fi
module="$cache/node_modules/gltf-validator"
if [ ! -f "$module/package.json" ]; then
  mkdir -p "$cache"
  if ! timeout 120 npm install --prefix "$cache" --no-audit --no-fund --fetch-retries=0 gltf-validator \
      >"$cache/npm-install.log" 2>&1; then
    echo "skipped: npm could not install gltf-validator (see $cache/npm-install.log)"
    exit 77
  fi
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$vfont" mesh --font "$font" --size 48 --text "Ag@" -o "$work/flat.glb" >/dev/null
"$vfont" mesh --font "$font" --size 48 --text "Ag@" --depth 8 -o "$work/solid.glb" >/dev/null
"$vfont" mesh --font "$font" --size 48 --text "Ag@" --depth 8 --bevel 1.5 -o "$work/bevel.glb" >/dev/null
"$vfont" mesh --font "$font" --size 48 --text "Ag@" --depth 8 --bevel 2,1,1 --scale em -o "$work/chamfer-em.glb" \
  >/dev/null
node "$here/validate-gltf.js" "$module" "$work"/*.glb
