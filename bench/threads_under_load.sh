#!/usr/bin/env bash
# The small problems that must not slow down with threads, and the large ones that must gain
# from them, each timed with OMP_NUM_THREADS=1 and =8: first on the machine as it is ("idle"),
# then with four busy loops that this script starts and stops itself ("busy"). One table with
# the four times of every row side by side, and the 8-thread time over the 1-thread time. Then
# the ratios that some benchmarks measure themselves, timing a work and its baseline in turn in
# one run with 8 threads, idle and busy, beside their targets: each the median over the
# repetitions, each a process of its own, since one process's figure varies by a third on a
# shared machine.
#
#   bench/threads_under_load.sh [build directory] [repetitions] [rows: extended regex]
#
# A time is the median of the repetitions (a program's wall-clock time from start to end, a
# benchmark's time per iteration).
set -euo pipefail

build=${1:-build}
repetitions=${2:-5}
only=${3:-.}
source=$(cd "$(dirname "$0")/.." && pwd)
busyLoops=4

# name | benchmark program or example program | benchmark filter, or the data files to copy
rows=(
  "stiff ODE, Robertson to 4e10|bench_ode|^BM_OdeStiff/robertson_hires_vdp:0$"
  "stiff ODE, HIRES (n = 8)|bench_ode|^BM_OdeStiff/robertson_hires_vdp:1$"
  "stiff ODE, Van der Pol mu = 1000|bench_ode|^BM_OdeStiff/robertson_hires_vdp:2$"
  "nonlinear system, Broyden banded n = 10|bench_nonlinear_system|^SolveBroydenBanded/10/1$"
  "nonlinear system, Broyden banded n = 100|bench_nonlinear_system|^SolveBroydenBanded/100/1$"
  "  the same, qorParallel = 0, n = 10|bench_nonlinear_system|^SolveBroydenBanded/10/0$"
  "  the same, qorParallel = 0, n = 100|bench_nonlinear_system|^SolveBroydenBanded/100/0$"
  "quadrature, parallel nodes, smooth|bench_integral_gauss|^BM_IntegralGauss/integrand:0/parallel:1$"
  "quadrature, parallel nodes, 1/sqrt(t)|bench_integral_gauss|^BM_IntegralGauss/integrand:2/parallel:1$"
  "multimin_demo (whole program)|multimin_demo|"
  "nlsystem_demo (whole program)|nlsystem_demo|matrA.dat matrB.dat vectb.dat"
  "underdim_demo (whole program)|underdim_demo|"
  "machine: independent multiply-adds|bench_multiply_add|^MultiplyAdds"
  "large: dense product n = 2000|bench_dense_blas|^Product/n:2000/threads:1/"
  "large: Gauss factor and solve n = 2000|bench_dense_blas|^GaussFactorAndSolve/n:2000/threads:1/"
  "large: Jacobian, Broyden n = 1000|bench_nonlinear_system|^JacobianBroydenBanded/1000/1$"
  "large: Jacobian, Broyden n = 1000, costly f|bench_nonlinear_system|^JacobianBroydenBandedCostly/1000/1$"
  "sensing the load, 1 thread in the process|bench_thread_sensing|^Sensing/extra_threads:0/"
  "sensing the load, 65 threads in the process|bench_thread_sensing|^Sensing/extra_threads:64/"
  "sensing the load, 513 threads in the process|bench_thread_sensing|^Sensing/extra_threads:512/"
)

# name | benchmark program | benchmark filter | counter holding the ratio | environment
ratioRows=(
  "product n = 128, sensed / pinned load, 1 thread (<= 1.01)|bench_thread_sensing|^AmortizedSensing/extra_threads:0/|ratio|"
  "  the same, 65 threads in the process (<= 1.01)|bench_thread_sensing|^AmortizedSensing/extra_threads:64/|ratio|"
  "  the same, 513 threads in the process (<= 1.01)|bench_thread_sensing|^AmortizedSensing/extra_threads:512/|ratio|"
  "product n = 400 after the program's region / alone (<= 1.25)|bench_thread_sensing|^AfterProgramRegion/pinned_busy:-1/|ratio|"
  "  the same, OMP_WAIT_POLICY=active (<= 1.25)|bench_thread_sensing|^AfterProgramRegion/pinned_busy:-1/|ratio|OMP_WAIT_POLICY=active"
  "  slowest call / one thread's (busy: <= 2)|bench_thread_sensing|^AfterProgramRegion/pinned_busy:-1/|worst_over_one|"
  "  the same, OMP_WAIT_POLICY=active (busy: <= 2)|bench_thread_sensing|^AfterProgramRegion/pinned_busy:-1/|worst_over_one|OMP_WAIT_POLICY=active"
  "  load pinned at 2 busy cores, after / alone|bench_thread_sensing|^AfterProgramRegion/pinned_busy:2/|ratio|"
  "  load pinned at 4 busy cores, after / alone|bench_thread_sensing|^AfterProgramRegion/pinned_busy:4/|ratio|"
  "  load pinned at 6 busy cores, after / alone|bench_thread_sensing|^AfterProgramRegion/pinned_busy:6/|ratio|"
  "Gauss + product n = 500 beside OpenBLAS / alone 1 (<= 1.5)|bench_beside_openblas|^BesideOpenBLAS/gauss_product_both:2/|ratio|"
  "8 user threads, Gauss n = 600, qorParallel 1 / 0 (<= 1.5)|bench_thread_sensing|^EightUserThreads/|ratio|"
  "8 user threads, 40 new Gauss objects each, 1 / 0, medians (<= 1.10)|bench_thread_sensing|^FreshObjectsPerThread/rounds:40/|median_ratio|"
  "  the same, OpenBLAS linked (<= 1.10)|bench_thread_sensing_openblas|^FreshObjectsPerThread/rounds:40/|median_ratio|"
  "  10 new objects each, a burst of fresh threads (<= 1.30)|bench_thread_sensing|^FreshObjectsPerThread/rounds:10/|median_ratio|"
  "  the same, OpenBLAS linked (<= 1.30)|bench_thread_sensing_openblas|^FreshObjectsPerThread/rounds:10/|median_ratio|"
  "80 products n = 1000 beside a process that comes and goes / alone (<= 1.30)|bench_thread_sensing|^ComingAndGoingLoad/|ratio|"
  "  calls above twice their median, of 80|bench_thread_sensing|^ComingAndGoingLoad/|above_twice_median|"
)

build=$(cd "$build" && pwd)
selected=()
for row in "${rows[@]}"; do
  if grep -qE -- "$only" <<<"${row%%|*}"; then selected+=("$row"); fi
done
rows=("${selected[@]}")
# The programs with OpenBLAS are built only where OpenBLAS's pthread build is installed.
selected=()
for row in "${ratioRows[@]}"; do
  IFS='|' read -r name program _ <<<"$row"
  if ! grep -qE -- "$only" <<<"$name"; then continue; fi
  if [[ $program == *openblas && ! -x $build/bench/$program ]]; then
    echo "no $build/bench/$program (no OpenBLAS pthread build): its rows are left out" >&2
    continue
  fi
  selected+=("$row")
done
ratioRows=("${selected[@]}")

for program in bench_ode bench_nonlinear_system bench_integral_gauss bench_dense_blas \
  bench_multiply_add bench_thread_sensing; do
  [[ -x $build/bench/$program ]] || { echo "no $build/bench/$program: build the benchmarks first" >&2; exit 1; }
done

work=$(mktemp -d)
busy=()
stopBusyLoops() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
  busy=()
}
trap 'stopBusyLoops; rm -rf "$work"' EXIT

startBusyLoops() {
  for ((k = 0; k < busyLoops; ++k)); do
    (while :; do :; done) &
    busy+=($!)
  done
}

median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Milliseconds of one run of a row with the given thread count.
timeRow() {
  local threads=$1 program=$2 argument=$3
  if [[ $program == bench_* ]]; then
    OMP_NUM_THREADS=$threads "$build/bench/$program" --benchmark_filter="$argument" \
      --benchmark_format=csv 2>/dev/null |
      awk -F, '$1 ~ /^"/ && $1 !~ /_(mean|median|stddev|cv|min)"$/ {
                 factor = $5 == "ns" ? 1e-6 : $5 == "us" ? 1e-3 : $5 == "s" ? 1e3 : 1
                 print $3 * factor }'
  else
    local dir=$work/$program start end
    mkdir -p "$dir"
    for data in $argument; do cp "$source/examples/$program/$data" "$dir/"; done
    start=$(date +%s%N)
    (cd "$dir" && OMP_NUM_THREADS=$threads "$build/programs/$program" </dev/null >/dev/null)
    end=$(date +%s%N)
    awk -v s="$start" -v e="$end" 'BEGIN { print (e - s) / 1e6 }'
  fi
}

# A counter of a benchmark's run with 8 threads, in the row's environment.
counterOf() {
  local program=$1 filter=$2 counter=$3 environment=$4
  env $environment OMP_NUM_THREADS=8 "$build/bench/$program" --benchmark_filter="$filter" \
    --benchmark_format=csv 2>/dev/null |
    awk -F, -v counter="\"$counter\"" '
      $1 == "name" { for (i = 1; i <= NF; ++i) if ($i == counter) column = i; next }
      column && $1 ~ /^"/ && $1 !~ /_(mean|median|stddev|cv|min)"$/ { print $column }'
}

# The runs with 1 and 8 threads alternate, each first in turn, so that a change in the other
# work on the machine falls on both.
declare -A times ratios
measure() {
  local condition=$1
  for row in "${rows[@]}"; do
    IFS='|' read -r name program argument <<<"$row"
    local one=() eight=()
    for ((r = 0; r < repetitions; ++r)); do
      if ((r % 2)); then eight+=("$(timeRow 8 "$program" "$argument")"); fi
      one+=("$(timeRow 1 "$program" "$argument")")
      if ((r % 2 == 0)); then eight+=("$(timeRow 8 "$program" "$argument")"); fi
    done
    times[$condition,1,$name]=$(printf '%s\n' "${one[@]}" | median)
    times[$condition,8,$name]=$(printf '%s\n' "${eight[@]}" | median)
    echo "  $condition: $name" >&2
  done
  for row in "${ratioRows[@]}"; do
    IFS='|' read -r name program argument counter environment <<<"$row"
    local values=()
    for ((r = 0; r < repetitions; ++r)); do
      values+=("$(counterOf "$program" "$argument" "$counter" "$environment")")
    done
    ratios[$condition,$name]=$(printf '%s\n' "${values[@]}" | median)
    echo "  $condition: $name" >&2
  done
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
measure idle
startBusyLoops
measure busy
stopBusyLoops

printf '\n%-46s %10s %10s %7s %10s %10s %7s\n' "run (times in ms)" "idle 1" "idle 8" "8/1" \
  "busy 1" "busy 8" "8/1"
for row in "${rows[@]}"; do
  IFS='|' read -r name _ _ <<<"$row"
  printf '%-46s' "$name"
  for condition in idle busy; do
    one=${times[$condition,1,$name]} eight=${times[$condition,8,$name]}
    printf ' %10.3f %10.3f %7.2f' "$one" "$eight" "$(awk -v a="$eight" -v b="$one" 'BEGIN { print a / b }')"
  done
  printf '\n'
done
if ((${#ratioRows[@]})); then
  printf '\n%-78s %7s %7s\n' "ratio measured in one run (target)" "idle" "busy"
  for row in "${ratioRows[@]}"; do
    IFS='|' read -r name _ _ _ _ <<<"$row"
    printf '%-78s %7.3f %7.3f\n' "$name" "${ratios[idle,$name]}" "${ratios[busy,$name]}"
  done
fi
echo "(busy: $busyLoops busy loops on $(nproc) cores; $repetitions repetitions each)"
