#!/bin/sh
# Usage: sbatch --array=0-COUNT-1 convert-array.sbatch LIST OUT REPORTS
# Each task of the array converts its share of the NUL-separated names in LIST (the same list for
# every task) into the folder OUT, and writes its report to REPORTS/JOB_TASK.jsonl. A task cut
# off (scancel, a node failure, the time limit) is finished by submitting it again: what it had
# converted is skipped. A single task submitted again needs the array's task count in SHARES,
# as its own array holds only the one task: sbatch --array=7 --export=ALL,SHARES=COUNT ...
set -eu
list=$1 out=$2 reports=$3
mkdir -p "$reports"
exec mondoray-cli convert --null --files-from "$list" --quiet --out-dir "$out" \
  --shard "$SLURM_ARRAY_TASK_ID/${SHARES:-$SLURM_ARRAY_TASK_COUNT}" \
  --report "$reports/${SLURM_ARRAY_JOB_ID}_$SLURM_ARRAY_TASK_ID.jsonl"
