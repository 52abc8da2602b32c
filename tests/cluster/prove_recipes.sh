#!/usr/bin/env bash
# Runs the README's recipes for more than one machine for real, on this machine alone:
# scripts/cluster/parallel-ssh.sh through an sshd on the loopback reached under three host names,
# and scripts/cluster/convert-array.sbatch as a job array on a one-node Slurm cluster, with one
# task cancelled halfway and submitted again. Each checks that every photo is converted exactly
# once and that every report line is whole. Everything it starts is stopped when it ends.
# Usage: prove_recipes.sh MONDORAY_CLI   (Slurm's daemons need root: run through sudo otherwise)
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 MONDORAY_CLI" >&2; exit 2; }
cli=$(realpath -e "$1")
[ "$(id -u)" -eq 0 ] || exec sudo -- "$0" "$cli"
source_dir=$(realpath "$(dirname "$0")/../..")
cluster="$source_dir/scripts/cluster"
shares=4
started=$SECONDS

# Small photos the program reads without its codec modules; the folder name has a space so that
# every quoting step of the recipes is exercised.
samples=(canon_s40_480x360.jpg coffee_600x400.png coffee_srgb_tagged_600x400.png jpeg_a98_snake_600x450.jpg
  jpeg_gray_snake_600x450.jpg jpeg_progressive_snake_600x450.jpg jpeg_xmp_iptc_canon_s40_480x360.jpg
  orient8_text_right.jpg panasonic_gf1_640x428_orient6.jpg png8_gray_basn0g08_32x32.png
  png_a98_snake_600x450.png png_palette_basn3p08_32x32.png)

T=$(mktemp -d)
pids=() made_privsep=""
cleanup() {
  set +e
  if [ -n "${SLURM_CONF:-}" ] && [ -S "$T/munge/socket" ]; then
    # Jobs first: a job's step outlives slurmd.
    squeue -h -o %A 2>/dev/null | sort -u | xargs -r scancel --quiet
    for _ in $(seq 50); do [ -z "$(squeue -h 2>/dev/null)" ] && break; sleep 0.2; done
  fi
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null && wait "${pids[i]}" 2>/dev/null; done
  [ -z "$made_privsep" ] || rmdir /run/sshd
  rm -rf "$T"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() { echo "FAIL: $*" >&2; exit 1; }
# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do [ "$SECONDS" -lt "$deadline" ] || return 1; sleep 0.1; done
}
# A port on which nothing answers at the loopback now (a daemon that loses the race fails to start).
free_port() {
  local port
  while port=$((20000 + RANDOM % 40000)); (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do :; done
  echo "$port"
}
# Every line of every report given is a whole JSON object.
reports_whole() {
  local f
  for f in "$@"; do
    [ ! -s "$f" ] || [ "$(tail -c1 "$f" | od -An -c | tr -d ' ')" = '\n' ] || fail "$f ends in a cut line"
    jq -e -s 'all(type == "object")' "$f" >/dev/null || fail "$f is not whole JSON lines"
  done
}
# The outputs of the "done" lines of the reports given, one a line.
done_inputs() { cat "$@" | jq -r 'select(.status == "done") | .input' | sort; }
# The folder holds the finished outputs named in the reports given and nothing else (no partial
# or temporary file), each a readable picture.
outputs_are_exactly() {
  local dir=$1; shift
  diff <(find "$dir" -mindepth 1 | sort) <(cat "$@" | jq -r 'select(.status == "done") | .output' | sort) >&2 ||
    fail "$dir holds other files than the finished outputs"
  local out
  while IFS= read -r out; do "$cli" info "$out" >/dev/null || fail "$out does not read back"; done < <(find "$dir" -type f)
}

mkdir -p "$T/photos/box 1" "$T/bin" "$T/slow"
for name in "${samples[@]}"; do cp "$source_dir/samples/$name" "$T/photos/box 1/"; done
find "$T/photos" -type f -print0 | sort -z > "$T/list"
sort < <(tr '\0' '\n' < "$T/list") > "$T/expected"
ln -s "$cli" "$T/bin/mondoray-cli"
export PATH="$T/bin:$PATH"

# --- GNU parallel over ssh ---------------------------------------------------------------------
# A host key and a user key made for this run, in a folder only root can enter; sshd listens on
# the loopback alone and takes nothing but that key.
install -d -m 700 "$T/ssh"
ssh-keygen -q -t ed25519 -N '' -C prove-host -f "$T/ssh/host_key"
ssh-keygen -q -t ed25519 -N '' -C prove-user -f "$T/ssh/id"
cp "$T/ssh/id.pub" "$T/ssh/authorized_keys"
[ -d /run/sshd ] || { install -d -m 755 /run/sshd; made_privsep=1; }
for attempt in 1 2 3 4 5; do
  ssh_port=$(free_port)
  # StrictModes refuses any key file below /tmp, which all users may write; this one is in a
  # folder of mode 700 made for the run. The login's PATH finds the program under test.
  cat > "$T/ssh/sshd_config" <<EOF
ListenAddress 127.0.0.1:$ssh_port
HostKey $T/ssh/host_key
PidFile $T/ssh/sshd.pid
AuthorizedKeysFile $T/ssh/authorized_keys
AuthenticationMethods publickey
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
AllowUsers root
UsePAM no
StrictModes no
X11Forwarding no
AllowTcpForwarding no
SetEnv PATH=$PATH
EOF
  /usr/sbin/sshd -D -e -f "$T/ssh/sshd_config" 2>"$T/ssh/log" &
  sshd_pid=$!
  # The pid file is written once sshd listens.
  if wait_for 10 eval '[ -s "$T/ssh/sshd.pid" ] || ! kill -0 $sshd_pid 2>/dev/null' && [ -s "$T/ssh/sshd.pid" ]; then
    pids+=("$sshd_pid"); break
  fi
  wait "$sshd_pid" 2>/dev/null || true
  [ "$attempt" -lt 5 ] || { cat "$T/ssh/log" >&2; fail "sshd did not start"; }
done
echo "[127.0.0.1]:$ssh_port $(cut -d' ' -f1,2 "$T/ssh/host_key.pub")" > "$T/ssh/known_hosts"
cat > "$T/ssh/config" <<EOF
Host alpha beta gamma
  HostName 127.0.0.1
  Port $ssh_port
  User root
  IdentityFile $T/ssh/id
  IdentitiesOnly yes
  UserKnownHostsFile $T/ssh/known_hosts
  StrictHostKeyChecking yes
  BatchMode yes
EOF

# Blocks of a few names, so that a short list still reaches every host (the default is 1 MB).
mkdir "$T/ssh-out"
PARALLEL_SSH="ssh -F $T/ssh/config" PARALLEL="--block 150" HOME="$T" \
  "$cluster/parallel-ssh.sh" alpha,beta,gamma "$T/ssh-out" "$T/ssh-reports" < "$T/list" ||
  fail "the parallel recipe failed: $(cat "$T"/ssh-reports/*.err)"
ssh_reports=("$T"/ssh-reports/*.jsonl)
reports_whole "${ssh_reports[@]}"
diff <(done_inputs "${ssh_reports[@]}") "$T/expected" >&2 || fail "over ssh, not every photo was converted exactly once"
[ "$(cat "${ssh_reports[@]}" | wc -l)" -eq "${#samples[@]}" ] || fail "over ssh, a photo was reported twice"
outputs_are_exactly "$T/ssh-out" "${ssh_reports[@]}"
hosts_used=$(tail -n +2 "$T/ssh-reports/jobs.log" | cut -f2 | sort | tr '\n' ' ')
[ "$hosts_used" = "alpha beta gamma " ] || fail "the hosts that ran a share were: $hosts_used"
echo "parallel over ssh: ${#samples[@]} photos converted once each on alpha, beta and gamma ($((SECONDS - started)) s)"

# --- a job array on a one-node Slurm cluster ---------------------------------------------------
# munged with a key made for this run, on a socket of its own; as root it needs --force.
install -d -m 700 "$T/munge"
mungekey --create --keyfile="$T/munge/key"
/usr/sbin/munged --foreground --force --key-file="$T/munge/key" --socket="$T/munge/socket" \
  --pid-file="$T/munge/pid" --log-file="$T/munge/log" --seed-file="$T/munge/seed" 2>/dev/null &
pids+=($!)
wait_for 10 test -S "$T/munge/socket" || fail "munged did not start: $(cat "$T/munge/log")"

# Where the node's name resolves to the loopback, the daemons listen there alone; elsewhere on all
# addresses, where only holders of this run's munge key are heard.
node=$(hostname -s)
loopback_only=""
[[ "$(getent ahostsv4 "$node" | head -1)" != 127.* ]] || loopback_only="CommunicationParameters=NoInAddrAny,NoCtldInAddrAny"
memory=$(($(awk '/^MemTotal:/ { print $2 }' /proc/meminfo) / 2048))
ctld_port=$(free_port)
while slurmd_port=$(free_port); [ "$slurmd_port" -eq "$ctld_port" ]; do :; done
mkdir -p "$T/slurm/state" "$T/slurm/spool" "$T/slurm/jobs"
export SLURM_CONF="$T/slurm/slurm.conf"
cat > "$SLURM_CONF" <<EOF
ClusterName=prove
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
AuthInfo=socket=$T/munge/socket
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$T/slurm/state
SlurmdSpoolDir=$T/slurm/spool
SlurmctldPidFile=$T/slurm/slurmctld.pid
SlurmdPidFile=$T/slurm/slurmd.pid
SlurmctldLogFile=$T/slurm/slurmctld.log
SlurmdLogFile=$T/slurm/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
MpiDefault=none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
KillWait=5
$loopback_only
NodeName=$node NodeAddr=127.0.0.1 CPUs=$(nproc) RealMemory=$memory State=UNKNOWN
PartitionName=main Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
# In the foreground they copy their logs to standard output as well.
/usr/sbin/slurmctld -D -c >/dev/null 2>&1 &
pids+=($!)
/usr/sbin/slurmd -D >/dev/null 2>&1 &
pids+=($!)
wait_for 30 eval '[ "$(sinfo -h -o %t 2>/dev/null)" = idle ]' ||
  fail "the Slurm node did not come up: $(tail -5 "$T/slurm/slurmctld.log" "$T/slurm/slurmd.log")"

job_done() { [ -z "$(squeue -h -j "$1" 2>/dev/null)" ]; }
task_state() { scontrol -o show job "$1_$2" | grep -o 'JobState=[A-Z]*' | cut -d= -f2; }

# The shares the program cuts the list into, each taken alone: together the list, once. They are
# made with the arguments the tasks get (a share may depend on the output's path), and their
# outputs removed again.
mkdir "$T/slurm-out"
for ((k = 0; k < shares; k++)); do
  mondoray-cli convert --null --files-from "$T/list" --shard "$k/$shares" --quiet --out-dir "$T/slurm-out" \
    --report "$T/share-$k.jsonl"
  done_inputs "$T/share-$k.jsonl" > "$T/share-$k.names"
done
diff <(sort "$T"/share-*.names) "$T/expected" >&2 || fail "the shares do not cover the list exactly once"
find "$T/slurm-out" -mindepth 1 -delete
# The task cancelled halfway is the one with the largest share (of three photos at least).
victim=0
for ((k = 1; k < shares; k++)); do
  [ "$(wc -l < "$T/share-$k.names")" -le "$(wc -l < "$T/share-$victim.names")" ] || victim=$k
done
victim_share=$(wc -l < "$T/share-$victim.names")

# The program as the tasks of the first array see it: the names of its list are handed over half a
# second apart, so that a task can be cancelled between two of its photos.
cat > "$T/slow/mondoray-cli" <<EOF
#!/bin/bash
args=() list=
while [ \$# -gt 0 ]; do
  if [ "\$1" = --files-from ]; then list=\$2; args+=(--files-from -); shift 2; else args+=("\$1"); shift; fi
done
while IFS= read -r -d '' name; do printf '%s\\0' "\$name"; sleep 0.5; done < "\$list" | exec "$cli" "\${args[@]}"
EOF
chmod +x "$T/slow/mondoray-cli"

array="$cluster/convert-array.sbatch"
first=$(PATH="$T/slow:$PATH" sbatch --parsable --array=0-$((shares - 1)) -D "$T/slurm/jobs" \
  "$array" "$T/list" "$T/slurm-out" "$T/slurm-reports")
victim_report="$T/slurm-reports/${first}_$victim.jsonl"
wait_for 60 eval '[ "$(task_state "$first" "$victim")" = RUNNING ] && [ -s "$victim_report" ]' ||
  fail "task $victim did not start converting"
scancel "${first}_$victim"
wait_for 120 job_done "$first" || fail "the first array did not end"
[ "$(task_state "$first" "$victim")" = CANCELLED ] || fail "task $victim was not cancelled but $(task_state "$first" "$victim")"
first_reports=("$T/slurm-reports/${first}"_*.jsonl)
reports_whole "${first_reports[@]}"
killed_done=$(done_inputs "$victim_report" | wc -l)
[ "$killed_done" -lt "$victim_share" ] || fail "task $victim had finished before it was cancelled"
for ((k = 0; k < shares; k++)); do
  [ "$k" -eq "$victim" ] && continue
  [ "$(task_state "$first" "$k")" = COMPLETED ] || fail "task $k ended $(task_state "$first" "$k")"
  diff <(done_inputs "$T/slurm-reports/${first}_$k.jsonl") "$T/share-$k.names" >&2 || fail "task $k did not convert its share"
  jq -e -s --arg shard "$k/$shares" 'all(.shard == $shard)' "$T/slurm-reports/${first}_$k.jsonl" >/dev/null ||
    fail "task $k's report does not name its share $k/$shares"
done
outputs_are_exactly "$T/slurm-out" "${first_reports[@]}"

# The cancelled task alone again, with the real program: what it had converted is skipped.
again=$(sbatch --parsable --wait --array="$victim" --export=ALL,SHARES=$shares -D "$T/slurm/jobs" \
  "$array" "$T/list" "$T/slurm-out" "$T/slurm-reports") || fail "task $victim submitted again failed"
again_report="$T/slurm-reports/${again}_$victim.jsonl"
reports_whole "$again_report"
jq -e -s --arg shard "$victim/$shares" 'all(.shard == $shard)' "$again_report" >/dev/null ||
  fail "task $victim submitted again did not convert share $victim/$shares"
diff <(jq -r 'select(.status == "skipped") | .input' "$again_report" | sort) <(done_inputs "$victim_report") >&2 ||
  fail "task $victim submitted again did not skip exactly what it had converted"
diff <(sort <(done_inputs "$victim_report") <(done_inputs "$again_report")) "$T/share-$victim.names" >&2 ||
  fail "task $victim submitted again did not finish its share"
all_reports=("$T"/slurm-reports/*.jsonl)
diff <(done_inputs "${all_reports[@]}") "$T/expected" >&2 || fail "on Slurm, not every photo was converted exactly once"
outputs_are_exactly "$T/slurm-out" "${all_reports[@]}"
echo "Slurm job array: ${#samples[@]} photos in $shares shares converted once each; task $victim cancelled" \
  "after $killed_done of $victim_share, submitted again, skipped those and converted the rest ($((SECONDS - started)) s)"
