#!/usr/bin/env bash
# Fails when a C++ file differs from the tree's .clang-format style. Without
# arguments it checks the files that differ from the given base (default: the
# files changed since origin/main, or every tracked file when there is no such
# base, as on a fresh clone), so a change is held to the style it touches.
set -euo pipefail
cd "$(dirname "$0")/.."
base="${1:-}"
if [ -z "$base" ] && git rev-parse -q --verify origin/main >/dev/null && [ "$(git rev-parse HEAD)" != "$(git rev-parse origin/main)" ]; then
  base=origin/main
fi
if [ -n "$base" ]; then
  mapfile -t files < <( { git diff --name-only --diff-filter=d "$base" -- ; git ls-files --others --exclude-standard; } | grep -E '\.(c|cpp|h)$' | sort -u)
else
  mapfile -t files < <(git ls-files | grep -E '\.(c|cpp|h)$')
fi
[ ${#files[@]} -eq 0 ] && exit 0
bad=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -ne 0 ]; then
  echo "format: not in the tree's style (run clang-format -i on them):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "format: ${#files[@]} file(s) in style"
