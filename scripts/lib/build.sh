# shellcheck shell=bash disable=SC2034  # the variables are for the scripts that source this
# Shared by every script that builds (sourced, not run): installing what is missing, configuring
# and building a preset of CMakePresets.json, and running a build's tests. TB_JOBS caps the
# compilers and the tests run at once (default: one per core), for machines shared by several
# builds.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build_jobs=${TB_JOBS:-$(nproc)}

# install_deps [fuzz]: the Debian packages that are missing (with fuzz: also libFuzzer's).
# shellcheck disable=SC2120  # most scripts want the everyday set, without an argument
install_deps() {
  "$root/scripts/install-deps.sh" "$@"
}

# build_preset PRESET [TARGET...]: configures PRESET in its own directory and builds it, only the
# TARGETs when any are given.
build_preset() {
  local preset=$1 target targets=()
  shift
  for target in "$@"; do targets+=(--target "$target"); done
  cmake -S "$root" --preset "$preset" >/dev/null
  (cd "$root" && cmake --build --preset "$preset" --parallel "$build_jobs" "${targets[@]}")
}

# run_tests DIR [CTEST_ARGS...]: the tests of the build in DIR, offscreen.
run_tests() {
  local dir=$1
  shift
  (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$build_jobs" "$@")
}
