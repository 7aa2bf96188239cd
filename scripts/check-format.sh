#!/usr/bin/env bash
# Every tracked C++ file is laid out as the repository's .clang-format says. Prints the
# differences and exits non-zero otherwise; `clang-format -i FILE` fixes a file.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run -Werror "${files[@]}"; then
  echo "check-format: run clang-format -i on the files above" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files as .clang-format lays them out"
