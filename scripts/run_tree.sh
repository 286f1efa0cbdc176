# The build tree that scripts/run.sh runs from and scripts/test.sh tests
# first, configured in one way for both: a second configure with the same
# options keeps every compile line, so running run.sh and then test.sh
# builds the tree once. Warnings are errors here as in CI.
# Sourced; sets run_tree and defines configure_run_tree.

run_tree="${KRO_BUILD_ROOT:-$root/build}/run"

configure_run_tree() {
  cmake -S "$root" -B "$run_tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRO_WERROR=ON \
    >/dev/null
}
