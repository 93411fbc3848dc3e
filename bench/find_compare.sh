#!/usr/bin/env bash
# Times `tabletool find` beside `grep -c` for the same texts, and `tabletool find --regex` beside
# `grep -cE` for the same patterns, on the same file in one run, and prints the ratios; each
# search also runs on the table sorted by its second column (descending), where the cells are
# shown in another order than they are stored. The find time is the search alone (tabletool's
# search_seconds, after the load and the sort); grep reads the file from the page cache.
#   bench/find_compare.sh FILE [TEXT...]
#   FIND_PATTERNS='A B' bench/find_compare.sh FILE     the regular expressions to time
# With the generated tables, "10000000" is found only in the last row of a 10 M-row file, and a
# word that is in no cell (the default "Zanzibar") makes both tools read everything.
set -euo pipefail

file=${1:?usage: bench/find_compare.sh FILE [TEXT...]}
shift
texts=("$@")
[ ${#texts[@]} -gt 0 ] || texts=(10000000 Zanzibar)
default_patterns='Zanz[a-z]+ [0-9]{7} Kaunas|Jena'
read -r -a patterns <<<"${FIND_PATTERNS:-$default_patterns}"
sort_order=${FIND_SORT:-2|1}
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tool=${TABLETOOL:-$top/build/bin/tabletool}
[ -x "$tool" ] || { echo "no $tool: build first" >&2; exit 1; }

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
search() { { "$tool" find "$file" "$@" --time 2>&1 >/dev/null || true; } | awk '$1 == "search_seconds" { print $2 }'; }
# grep stops at the first match when its output is /dev/null: the count goes through a pipe.
timed() { local start; start=$(now); { "$@" || true; } | cat >/dev/null; elapsed "$start" "$(now)"; }

cat "$file" >/dev/null
printf 'file %s (%s bytes), sorted by "%s"; %s\n' "$file" "$(stat -c %s "$file")" "$sort_order" "$(uptime)"
for text in "${texts[@]}"; do
  grep_s=$(timed grep -c -F -- "$text" "$file")
  printf '%-14s grep -c %6.3f s\n' "$text" "$grep_s"
  for how in "--case-sensitive" "" "--whole-word"; do
    plain=$(search "$text" $how)
    sorted=$(search "$text" $how --sort "$sort_order")
    printf '%-14s find %-18s %6.3f s  %5s x   sorted %6.3f s  %5s x grep -c\n' "" "${how:-(folded)}" \
      "$plain" "$(ratio "$plain" "$grep_s")" "$sorted" "$(ratio "$sorted" "$grep_s")"
  done
done
for pattern in "${patterns[@]}"; do
  grep_s=$(timed grep -c -E -- "$pattern" "$file")
  printf '%-14s grep -cE %6.3f s\n' "$pattern" "$grep_s"
  for how in "--case-sensitive" ""; do
    plain=$(search "$pattern" --regex $how)
    sorted=$(search "$pattern" --regex $how --sort "$sort_order")
    counted=$(search "$pattern" --regex $how --count)
    printf '%-14s find --regex %-18s %6.3f s  %5s x   sorted %6.3f s  %5s x   --count %6.3f s  %5s x grep -cE\n' \
      "" "${how:-(folded)}" "$plain" "$(ratio "$plain" "$grep_s")" "$sorted" "$(ratio "$sorted" "$grep_s")" \
      "$counted" "$(ratio "$counted" "$grep_s")"
  done
done
