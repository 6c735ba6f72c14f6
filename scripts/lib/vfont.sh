# Shared by scripts/demo, scripts/picture-solid and scripts/sdf-pictures
# (sourced, not run, from the repository's root): the release build of the
# vfont tool that draws their pictures.

# Configures build/release (Release, tools on, tests off), builds vfont in it
# and sets vfont to the executable's path. The build's progress goes to
# standard output.
build_vfont() {
  local build=build/release
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELQUINFONT_BUILD_TESTS=OFF \
    -DVELQUINFONT_BUILD_TOOLS=ON >/dev/null
  cmake --build "$build" -j "$(nproc)" --target vfont
  vfont="$build/tools/vfont"
}
