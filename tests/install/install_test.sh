#!/usr/bin/env bash
# Usage: install_test.sh BUILD_DIR SOURCE_DIR BINDIR DATADIR MANDIR "PROGRAM..." MODULE_FILE...
# (APP_ID in the environment: the desktop entry's and the AppStream file's name)
# BINDIR, DATADIR and MANDIR are the install folders relative to the prefix; PROGRAM... the built
# programs (mondoray-cli, and mondoray with the desktop program); the module files are the codec
# modules that must sit beside the installed executables.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ $# -ge 7 ] || fail "usage: $0 BUILD_DIR SOURCE_DIR BINDIR DATADIR MANDIR \"PROGRAM...\" MODULE_FILE..."
build=$1 src=$2 bindir=$3 datadir=$4 mandir=$5
read -ra programs <<<"$6"
shift 6
modules=("$@")
desktop=false
app_id=${APP_ID:-}
[[ " ${programs[*]} " == *" mondoray "* ]] && desktop=true

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix

if ! "${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log" >&2
  fail "cmake --install $build --prefix $prefix failed"
fi

for program in "${programs[@]}"; do
  link=$prefix/$bindir/$program
  [ -L "$link" ] || fail "$bindir/$program is not a symlink"
  # An absolute link would point into the staging folder once the tree is packaged.
  case $(readlink "$link") in /*) fail "$bindir/$program links to an absolute path: $(readlink "$link")" ;; esac
  real=$(readlink -f "$link")
  [[ -f $real && -x $real ]] || fail "$bindir/$program does not resolve to an executable (-> $real)"
  for module in "${modules[@]}"; do
    [ -f "$(dirname "$real")/$module" ] || fail "$module is not beside the real $program in $(dirname "$real")"
  done
done

icons=0
if $desktop; then
  for file in applications/$app_id.desktop metainfo/$app_id.metainfo.xml; do
    cmp -s "$src/data/$(basename "$file")" "$prefix/$datadir/$file" ||
      fail "$datadir/$file is missing or differs from data/$(basename "$file")"
  done
  while IFS= read -r -d '' icon; do
    relative=${icon#"$src/data/icons/"}
    cmp -s "$icon" "$prefix/$datadir/icons/$relative" || fail "$datadir/icons/$relative is missing or differs"
    icons=$((icons + 1))
  done < <(find "$src/data/icons/hicolor" -type f -print0)
  [ "$icons" -gt 0 ] || fail "no icons found under $src/data/icons/hicolor"
fi

# Each program's manual page, found by man through the prefix; the completion where bash-completion
# looks for it, loaded on demand by the program's name.
for program in "${programs[@]}"; do
  page=$prefix/$mandir/man1/$program.1
  cmp -s "$src/data/man/$program.1" "$page" || fail "$mandir/man1/$program.1 is missing or differs"
  MANPATH=$prefix/$mandir man -w "$program" >/dev/null 2>&1 || fail "man does not find $program under $mandir"
done
completion=$prefix/$datadir/bash-completion/completions/mondoray-cli
cmp -s "$src/data/completion/mondoray-cli.bash" "$completion" ||
  fail "$datadir/bash-completion/completions/mondoray-cli is missing or differs"
bash -c 'source "$1" && complete -p mondoray-cli' _ "$completion" >/dev/null ||
  fail "the installed completion does not register for mondoray-cli"

# TIFF is read by a codec module, which the program finds only beside its real executable.
mkdir "$tmp/out"
sample=$src/samples/tiff16_gray_video001_150x103.tiff
if ! "$prefix/$bindir/mondoray-cli" convert --quiet --out-dir "$tmp/out" "$sample" >"$tmp/convert.log" 2>&1; then
  cat "$tmp/convert.log" >&2
  fail "the installed $bindir/mondoray-cli could not convert $sample"
fi
jpeg=$tmp/out/tiff16_gray_video001_150x103_bw.jpg
[ -s "$jpeg" ] || fail "the installed mondoray-cli wrote no $(basename "$jpeg")"
[ "$(od -An -tx1 -N3 "$jpeg" | tr -d ' ')" = ffd8ff ] || fail "$(basename "$jpeg") is not a JPEG file"

echo "install tree: ${programs[*]}, ${#modules[@]} modules, manual pages, completion,$($desktop && echo " desktop entry, metainfo, $icons icons,") a TIFF conversion checked"
