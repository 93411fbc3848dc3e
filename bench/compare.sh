#!/usr/bin/env bash
# Loads and saves FILE with tabletool and, in the same run, times `wc -l FILE` and
# `cp FILE` (with and without a flush to disk, since a save flushes), then prints the ratios.
#   bench/compare.sh FILE
set -euo pipefail

file=${1:?usage: bench/compare.sh FILE}
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tool=${TABLETOOL:-$top/build/bin/tabletool}
[ -x "$tool" ] || { echo "no $tool: build first" >&2; exit 1; }

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Read the file once so every contender starts from the page cache.
cat "$file" >/dev/null

start=$(now); wc -l "$file" >/dev/null; wc=$(elapsed "$start" "$(now)")
copy="$file.compare-$$.tmp"
start=$(now); cp "$file" "$copy"; cp_s=$(elapsed "$start" "$(now)")
rm -f "$copy"
start=$(now); cp "$file" "$copy"; sync "$copy"; cpsync=$(elapsed "$start" "$(now)")
rm -f "$copy"

start=$(now); LC_ALL=C sort -t, -k2,2 "$file" >/dev/null; gnusort=$(elapsed "$start" "$(now)")

out=$("$tool" bench "$file")
echo "$out"
value() { echo "$out" | awk -v k="$1" '$1 == k { print $2 }'; }
load=$(value load_seconds)
save=$(value save_seconds)
peak=$(value peak_mb_after_load)
budget=$(value memory_budget_mb)

printf 'file %s (%s bytes)\n' "$file" "$(stat -c %s "$file")"
printf 'wc -l        %8.3f s\n' "$wc"
printf 'cp           %8.3f s\n' "$cp_s"
printf 'cp + sync    %8.3f s\n' "$cpsync"
printf 'load         %8.3f s   %s x wc -l\n' "$load" "$(ratio "$load" "$wc")"
printf 'save         %8.3f s   %s x cp, %s x cp + sync\n' "$save" "$(ratio "$save" "$cp_s")" "$(ratio "$save" "$cpsync")"
printf 'peak memory  %8.1f MB  after load; budget %s MB (file + 8 bytes a cell + 12 a row + 64 MB)\n' "$peak" "$budget"
printf 'sort -k2,2   %8.3f s   (LC_ALL=C sort -t, -k2,2)\n' "$gnusort"
for kind in text integer decimal date; do
  seconds=$(value "sort_${kind}_seconds")
  [ -n "$seconds" ] || continue
  printf 'sort %-7s %8.3f s   column %s, %s x sort -k2,2\n' "$kind" "$seconds" "$(value "sort_${kind}_column")" "$(ratio "$seconds" "$gnusort")"
done
printf 'classify     %8.3f s\n' "$(value classify_seconds)"
