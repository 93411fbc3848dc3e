#!/usr/bin/env bash
# Times `tabletool filter` (the row filter's scan and the new row order, after the load) beside
# `grep -c` for the same text on the same file in one run, and prints the ratios: a text that
# shows about a tenth of the rows, one in a single row, one in no row, a text in one column and
# a regular expression (beside `grep -cE`). grep reads the file from the page cache.
#   bench/filter_compare.sh FILE...
#   bench/filter_compare.sh --generate ROWS...    tables of ROWS rows in build/, made once
# The generated tables' eighth column holds a city: "Kaunas" is in about a twelfth of the rows;
# the first field of the last line is the last row's id, in no other row.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tool=${TABLETOOL:-$top/build/bin/tabletool}
[ -x "$tool" ] || { echo "no $tool: build first" >&2; exit 1; }
[ $# -gt 0 ] || { echo "usage: bench/filter_compare.sh FILE... | --generate ROWS..." >&2; exit 2; }

files=()
if [ "$1" = --generate ]; then
  shift
  for rows in "$@"; do
    file=$top/build/filter-bench-$rows.csv
    [ -f "$file" ] || "$tool" generate "$rows" "$file" >/dev/null
    files+=("$file")
  done
else
  files=("$@")
fi

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# The row count on stdout, filter_seconds on stderr.
filter() {
  local out
  out=$({ "$tool" filter "$file" "$@" --time 2>&1 || true; })
  printf '%s %s' "$(echo "$out" | awk '$1 == "filter_seconds" { print $2 }')" \
    "$(echo "$out" | awk 'NF == 1 && $1 ~ /^[0-9]+$/ { print $1 }')"
}
# grep stops at the first match when its output is /dev/null: the count goes through a pipe.
timed() { local start; start=$(now); { "$@" || true; } | cat >/dev/null; elapsed "$start" "$(now)"; }
counted() { { "$@" || true; } | head -1; }

for file in "${files[@]}"; do
  cat "$file" >/dev/null
  printf 'file %s (%s bytes); %s\n' "$file" "$(stat -c %s "$file")" "$(uptime)"
  last_id=$(tail -1 "$file" | cut -d, -f1)
  cases=("Kaunas" "" "Kaunas --column 8" "" "$last_id" "" "Zanzibar" "" "Kaunas|Jena --regex" "-E")
  for ((i = 0; i < ${#cases[@]}; i += 2)); do
    read -r -a how <<<"${cases[i]}"
    text=${how[0]}
    grep_how=${cases[i + 1]:--F}
    grep_s=$(timed grep -c "$grep_how" -- "$text" "$file")
    grep_n=$(counted grep -c "$grep_how" -- "$text" "$file")
    read -r filter_s shown <<<"$(filter "${how[@]}")"
    printf '%-22s grep -c %s %6.3f s (%s lines)   filter %6.3f s (%s rows)  %5s x\n' "${cases[i]}" \
      "$grep_how" "$grep_s" "$grep_n" "$filter_s" "$shown" "$(ratio "$filter_s" "$grep_s")"
  done
done
