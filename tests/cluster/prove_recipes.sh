#!/usr/bin/env bash
# Runs the README's recipe for more than one machine for real, on this machine alone:
# scripts/cluster/parallel-ssh.sh through an sshd on the loopback reached under three host names.
# It checks that every photo is converted exactly once and that every report line is whole.
# Everything it starts is stopped when it ends.
# Usage: prove_recipes.sh MONDORAY_CLI   (run through sudo when not root)
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 MONDORAY_CLI" >&2; exit 2; }
cli=$(realpath -e "$1")
[ "$(id -u)" -eq 0 ] || exec sudo -- "$0" "$cli"
source_dir=$(realpath "$(dirname "$0")/../..")
cluster="$source_dir/scripts/cluster"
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

mkdir -p "$T/photos/box 1" "$T/bin"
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
