#!/usr/bin/env bash
# Fails when a C++ source is not as clang-format (the .clang-format files of
# the tree) writes it. With a revision, only the files changed since it are
# checked; without one, every tracked source.
set -u
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "check_format: clang-format is not installed" >&2
  exit 1
fi
if [ $# -gt 0 ]; then
  files=$(git diff --name-only --diff-filter=ACMR "$1" -- '*.cpp' '*.h')
else
  files=$(git ls-files -- '*.cpp' '*.h')
fi
status=0
for f in $files; do
  [ -f "$f" ] || continue
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "$f: not formatted (clang-format -i $f)" >&2
    status=1
  fi
done
[ $status = 0 ] && echo "format: every checked source is formatted"
exit $status
