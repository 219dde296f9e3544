#!/usr/bin/env bash
# Writes the trace of the headless autoplay (seed 1) and of every scenario file into OUT_DIR,
# one file each, so two builds can be compared byte for byte: diff -r OLD NEW.
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:?usage: scripts/traces.sh EXECUTABLE OUT_DIR}
out=${2:?usage: scripts/traces.sh EXECUTABLE OUT_DIR}
exe=$(realpath "$exe")
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY "$exe" --headless --autoplay --seed 1 --data-dir "$work/autoplay" \
  --trace "$out/autoplay.jsonl" >"$out/autoplay.txt" 2>&1 || echo "autoplay failed" >&2
find tests/scenarios -name '*.scn' | sort | while read -r file; do
  name=$(echo "${file#tests/scenarios/}" | sed 's/\.scn$//; s|/|.|g')
  data="$work/$name"
  mkdir -p "$data"
  extra=()
  while read -r line; do
    case "$line" in
      "#! setting "*) set -- $line; "$exe" settings set "$3" "$4" --data-dir "$data" >/dev/null ;;
      "#! args "*) read -r -a more <<<"${line#\#! args }"; extra+=("${more[@]}") ;;
    esac
  done < <(grep '^#! ' "$file" || true)
  env -u DISPLAY -u WAYLAND_DISPLAY "$exe" --headless --data-dir "$data" --scenario "$file" \
    --trace "$out/$name.jsonl" "${extra[@]}" >/dev/null 2>&1 || echo "scenario $name failed" >&2
done
