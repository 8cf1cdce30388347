#!/usr/bin/env bash
# The manual page renders without a single warning from groff (all warnings
# on), its sections are there, and it names the project's version.
# Usage: man_page_renders.sh GROFF PAGE VERSION
set -euo pipefail
groff=$1 page=$2 version=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quillo-man-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
LC_ALL=C "$groff" -man -Tutf8 -ww -P-cbou "$page" > "$scratch/page.txt" 2> "$scratch/warnings.txt"
if [ -s "$scratch/warnings.txt" ]; then
  echo "groff warnings:"; cat "$scratch/warnings.txt"; exit 1
fi
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "MENU TREE" CALCULATORS "ANSWERS FROM A FILE" "BATCH RUNS" \
               "THE REPORT" "EXIT STATUS" EXAMPLE; do
  grep -q "^$section\$" "$scratch/page.txt" || { echo "section '$section' missing"; exit 1; }
done
grep -q "^quillo $version  " "$scratch/page.txt" || { echo "the page does not name quillo $version"; exit 1; }
echo "ok: $(wc -l < "$scratch/page.txt") lines, no warnings"
