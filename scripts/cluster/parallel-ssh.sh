#!/bin/sh
# Usage: parallel-ssh.sh HOSTS OUT REPORTS < names (NUL-separated, as find -print0 writes them)
# Hands the names out in blocks over ssh to one mondoray-cli on each of HOSTS (comma-separated),
# which converts as many files at once as its machine has cores, into the folder OUT. Job N's
# report is REPORTS/N.jsonl, what it said on standard error REPORTS/N.jsonl.err, and
# REPORTS/jobs.log tells which host ran it. The machines need the same paths (shared storage).
set -eu
hosts=$1 out=$2 reports=$3
mkdir -p "$reports"
exec parallel --null --pipe --recend '\0' --round-robin -j1 -S "$hosts" -q \
  --results "$reports/{#}.jsonl" --joblog "$reports/jobs.log" \
  mondoray-cli convert --null --files-from - --quiet --out-dir "$out" --report -
