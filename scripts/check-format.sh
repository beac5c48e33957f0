#!/usr/bin/env bash
# Formatting of what changed: every line of C++ changed since BASE must be as the project's
# .clang-format lays it out. The default BASE is the commit before this check began, so every line
# written since is checked and older lines are left as they are until they change. The translations
# (res/) keep the tables laid out for their translators. Prints the changes clang-format would make
# and exits 1 when there are any; `git clang-format <BASE>` applies them.
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-05a411b69ee0d2f8cd36bd1106c5cc66e78f1cf4}

if ! git rev-parse -q --verify "${base}^{commit}" >/dev/null; then
  echo "check-format: the base commit ${base} is not in this clone (a shallow clone?); formatting not checked" >&2
  exit 0
fi
mapfile -t files < <(git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.cc' '*.h' '*.inc' ':!res/')
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format: no C++ changed since ${base:0:12}"
  exit 0
fi
out=$(git clang-format --diff --extensions c,cc,cpp,h,inc "$base" -- "${files[@]}" 2>&1) || true
if grep -q '^diff --git' <<<"$out"; then
  echo "$out"
  echo "check-format: lines changed since ${base:0:12} are not laid out as .clang-format says (above);" \
       "'git clang-format ${base:0:12}' lays them out" >&2
  exit 1
fi
echo "check-format: ${#files[@]} changed C++ files laid out as .clang-format says"
