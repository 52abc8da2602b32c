#!/usr/bin/env bash
# Usage: validate_data.sh desktop|appstream FILE
# Runs desktop-file-validate or appstreamcli (without its network checks) on FILE. Both pass some
# findings with exit status 0, so anything desktop-file-validate says fails, and so does any
# error, warning or info of appstreamcli: only its pedantic notes pass. Exits 77 (skipped) where
# appstreamcli is not installed.
set -uo pipefail
kind=$1 file=$2
case $kind in
  desktop)
    report=$(desktop-file-validate "$file" 2>&1)
    status=$?
    [ -z "$report" ] || status=1
    ;;
  appstream)
    command -v appstreamcli >/dev/null || { echo "appstreamcli is missing: not validated"; exit 77; }
    report=$(appstreamcli validate --no-net --explain "$file" 2>&1)
    status=$?
    ! grep -qE '^[EWI]: ' <<<"$report" || status=1
    ;;
  *) echo "usage: $0 desktop|appstream FILE" >&2; exit 2 ;;
esac
echo "$report"
[ $status -eq 0 ] || echo "FAIL: $kind validation of $file" >&2
exit $status
