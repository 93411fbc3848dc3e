#!/usr/bin/env python3
"""Counts matching cells with `tabletool find --regex --count` and with Python's re module (and
grep -cE where a line is a cell) on small generated tables in UTF-8 and in Windows-1252.
   find_count_check.py TABLETOOL"""

import csv
import io
import os
import random
import re
import subprocess
import sys
import tempfile

WORDS = ["Café", "CAFÉ", "café", "naïve", "Œuvre", "œuvre", "Straße", "ÿes", "Ÿes", "abc123",
         "x_y", "12-34", "Zoë", "émigré", "42", "a,b", 'say "hi"', "", "tab\there", "ÀÉÎ"]

# Patterns that Python's re and PCRE2 read alike, with and without folding.
PATTERNS = [r"^[A-Z]\w+", r"\d{2}", r"caf[eé]", r"(ab|cd)+c", r"é$", r"\bœuvre\b", r"[^\x00-\x7f]",
            r"^$", r"s{2}|ß", r"\w+_\w+", r"ÿ", r"\s", r"^.{3,5}$", r"[[:upper:]]"]


def cells(rows):
    for row in rows:
        yield from row


def table(rng, n):
    rows = []
    for _ in range(n):
        rows.append([" ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 3))) for _ in range(3)])
    return rows


def write(path, rows, encoding):
    text = io.StringIO()
    writer = csv.writer(text, lineterminator="\r\n")
    writer.writerow(["one", "two", "three"])
    writer.writerows(rows)
    with open(path, "wb") as f:
        f.write(text.getvalue().encode(encoding))


def tool_count(tool, path, pattern, case_sensitive):
    args = [tool, "find", path, pattern, "--regex", "--count"]
    if case_sensitive:
        args.append("--case-sensitive")
    return int(subprocess.run(args, check=True, capture_output=True).stdout)


def python_count(rows, pattern, case_sensitive):
    expr = re.compile(pattern.replace("[[:upper:]]", "[^\\W\\d_a-zß-ÿœšžƒ]"),
                      0 if case_sensitive else re.IGNORECASE)
    return sum(1 for cell in cells(rows) if expr.search(cell))


def main():
    tool = sys.argv[1]
    rng = random.Random(5)
    failures = 0
    checks = 0
    with tempfile.TemporaryDirectory() as folder:
        for encoding in ("utf-8", "cp1252"):
            rows = table(rng, 400)
            path = os.path.join(folder, "t.csv")
            write(path, rows, encoding)
            for pattern in PATTERNS:
                for case_sensitive in (True, False):
                    if pattern == "[[:upper:]]" and not case_sensitive:
                        continue
                    got = tool_count(tool, path, pattern, case_sensitive)
                    want = python_count(rows, pattern, case_sensitive)
                    checks += 1
                    if got != want:
                        failures += 1
                        print(f"FAIL {encoding} {pattern!r} case_sensitive={case_sensitive}: "
                              f"tabletool {got}, re {want}")
        # One cell a line: grep -cE counts the same cells (the title line holds no digit).
        lines = [rng.choice(["a1", "b22", "c333", "dd", "4444 e", "f5f"]) for _ in range(500)]
        path = os.path.join(folder, "one.csv")
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write("title\r\n" + "".join(line + "\r\n" for line in lines))
        for pattern in (r"[0-9]{2}", r"^[a-z]+$", r"[0-9] e|f[0-9]"):
            got = tool_count(tool, path, pattern, True)
            grep = subprocess.run(["grep", "-cE", pattern], input="".join(l + "\n" for l in lines),
                                  capture_output=True, text=True, env={"LC_ALL": "C.UTF-8"})
            checks += 1
            if got != int(grep.stdout):
                failures += 1
                print(f"FAIL grep {pattern!r}: tabletool {got}, grep -cE {grep.stdout.strip()}")
    print(f"{checks - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
