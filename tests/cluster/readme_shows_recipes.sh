#!/usr/bin/env bash
# The README quotes each recipe of scripts/cluster/ whole, in the first fenced block after the
# link to its file: what a reader copies is what the tests run.
# Usage: readme_shows_recipes.sh SOURCE_DIR
set -euo pipefail
cd "$1"
status=0
for recipe in scripts/cluster/*; do
  quoted=$(awk -v link="]($recipe)" '
    !found && index($0, link) { found = 1; next }
    found == 1 && /^```/ { found = 2; next }
    found == 2 && /^```/ { exit }
    found == 2 { print }' README.md)
  if [ -z "$quoted" ]; then
    echo "README.md does not quote $recipe after a link to it" >&2; status=1
  elif ! diff -u --label "README.md's $recipe" --label "$recipe" <(printf '%s\n' "$quoted") "$recipe" >&2; then
    status=1
  fi
done
exit "$status"
