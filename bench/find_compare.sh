#!/usr/bin/env bash
# Times `tabletool find` beside `grep -c` for the same texts on the same file, in one run, and
# prints the ratios. The find time is the search alone (tabletool's search_seconds, after the
# load); grep reads the file from the page cache.
#   bench/find_compare.sh FILE TEXT...
# With the generated tables, "10000000" is found only in the last row of a 10 M-row file, and a
# word that is in no cell (the default "Zanzibar") makes both tools read everything.
set -euo pipefail

file=${1:?usage: bench/find_compare.sh FILE [TEXT...]}
shift
texts=("$@")
[ ${#texts[@]} -gt 0 ] || texts=(10000000 Zanzibar)
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tool=${TABLETOOL:-$top/build/bin/tabletool}
[ -x "$tool" ] || { echo "no $tool: build first" >&2; exit 1; }

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
search() { { "$tool" find "$file" "$@" --time 2>&1 >/dev/null || true; } | awk '$1 == "search_seconds" { print $2 }'; }

cat "$file" >/dev/null
printf 'file %s (%s bytes)\n' "$file" "$(stat -c %s "$file")"
for text in "${texts[@]}"; do
  start=$(now); count=$(grep -c -F -- "$text" "$file" || true); grep_s=$(elapsed "$start" "$(now)")
  start=$(now); grep -c -i -F -- "$text" "$file" >/dev/null || true; grepi_s=$(elapsed "$start" "$(now)")
  exact=$(search "$text" --case-sensitive)
  folded=$(search "$text")
  printf '%-12s lines %-3s grep -c %6.3f s  grep -ic %6.3f s\n' "$text" "$count" "$grep_s" "$grepi_s"
  printf '%-12s find --case-sensitive %6.3f s  %s x grep -c\n' "" "$exact" "$(ratio "$exact" "$grep_s")"
  printf '%-12s find (folded)         %6.3f s  %s x grep -c\n' "" "$folded" "$(ratio "$folded" "$grep_s")"
done
