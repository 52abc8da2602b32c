#!/usr/bin/env bash
# Installs the Debian 12 packages only the tests need: an ssh server and client, GNU parallel,
# Slurm and munge, with which tests/cluster/prove_recipes.sh runs the README's recipes for many
# machines. The tests start these daemons themselves, on ports and keys of their own, so the
# packages' daemons are kept from starting on install. Nothing is done when all are installed.
set -euo pipefail
packages=(openssh-server openssh-client parallel slurm-wlm munge jq)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
  $SUDO chmod 755 /usr/sbin/policy-rc.d
  trap '$SUDO rm -f /usr/sbin/policy-rc.d' EXIT
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
