# Sourced by the comparison scripts: wall times of whole commands, the tools taking turns so that
# a slow moment of the machine falls on all of them alike.

# install_missing PACKAGE...: installs the packages of the tools found missing, if any.
install_missing() {
  [ $# -gt 0 ] || return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get install -y --no-install-recommends "$@"
}

seconds() {  # wall time of one run of "$@"
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000000 ))" | awk '{printf "%.3f\n", $1 / 1000}'
}
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

# take_turns RUNS TOOL...: runs run_TOOL for each tool in turn, RUNS rounds; fills times[TOOL]
# with the seconds of every run, med[TOOL] with their median and best[TOOL] with the fastest.
declare -A times med best
take_turns() {
  local runs=$1 i t
  shift
  for ((i = 0; i < runs; i++)); do
    for t in "$@"; do times[$t]+="$(seconds "run_$t") "; done
  done
  for t in "$@"; do
    med[$t]=$(tr ' ' '\n' <<<"${times[$t]}" | grep . | median)
    best[$t]=$(tr ' ' '\n' <<<"${times[$t]}" | grep . | sort -n | head -1)
  done
}

# extra_over BASE TOOL...: each tool's median and fastest run against BASE's, in per cent. On a
# shared machine the fastest runs are the ones least disturbed.
extra_over() {
  local base=$1 t
  shift
  printf '%-40s %.3f s median, %.3f s fastest (runs: %s)\n' "$base" "${med[$base]}" "${best[$base]}" "${times[$base]}"
  for t in "$@"; do
    printf '%-40s %.3f s median, %.3f s fastest (runs: %s)\n' "$t" "${med[$t]}" "${best[$t]}" "${times[$t]}"
    awk -v p="${med[$base]}" -v m="${med[$t]}" -v pb="${best[$base]}" -v mb="${best[$t]}" \
      'BEGIN {printf "  extra: %+.1f %% of the median, %+.1f %% of the fastest\n", (m - p) * 100 / p, (mb - pb) * 100 / pb}'
  done
}
