# bash completion for mondoray-cli: commands, options, their values, the steps of apply and file
# names (any file: photos come as .jpg, .png, .tif, .heic, .avif, .webp, .jxl, raw and more).
# Needs nothing but bash.

_mondoray_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local command="" start=0 i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --max-megapixels) ((i++)) ;;
      -*) ;;
      *)
        command=${COMP_WORDS[i]}
        start=$i
        break
        ;;
    esac
  done
  COMPREPLY=()

  # Values of options.
  case $prev in
    --max-megapixels | --quality | --jobs | -j | --shard | --mix | --grain | --tone) return ;;
    --format)
      mapfile -t COMPREPLY < <(compgen -W "jpg jpeg tif bmp pdf png" -- "$cur")
      return
      ;;
    --channels)
      mapfile -t COMPREPLY < <(compgen -W "auto rgb" -- "$cur")
      return
      ;;
    --out-dir)
      compopt -o filenames
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return
      ;;
    --files-from | --report | -o | --recipe)
      compopt -o filenames
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
      ;;
  esac

  local options
  case $command in
    "")
      mapfile -t COMPREPLY < <(compgen -W "convert apply info --max-megapixels --help --version" -- "$cur")
      return
      ;;
    convert) options="--files-from --recursive -r --null --report --mix --grain --tone --recipe --quality --format --channels --out-dir -o --jobs -j --shard --overwrite --quiet -q --help" ;;
    info) options="--json --help" ;;
    apply)
      options="--recipe --help"
      # IN and OUT are files; then come the steps, the ones with arguments up to their "="
      # (the words of --recipe FILE not counted).
      local words=$((COMP_CWORD - start))
      for ((i = start + 1; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == --recipe ]] && ((words -= 2))
        [[ ${COMP_WORDS[i]} == --recipe=* ]] && ((words -= 1))
      done
      if ((words > 2)) && [[ $cur != -* ]]; then
        local steps="select= deselect pixel-format= gain-offset grey-world grey mix= contrast= depth= optimise= auto
          auto-equalize sharpen= wallis= edge-map= grain= tone= curve-space= curve= rotate= crop resample="
        mapfile -t COMPREPLY < <(compgen -W "$steps" -- "$cur")
        [[ ${COMPREPLY[0]-} == *= ]] && compopt -o nospace
        return
      fi
      ;;
    *) return ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  else
    compopt -o filenames
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}
complete -F _mondoray_cli mondoray-cli
