#!/usr/bin/env bash
# Formatting of what changed: every line of C++ changed since BASE must be as the project's
# .clang-format lays it out. The default BASE is the commit before this check began, so every line
# written since is checked and older lines are left as they are until they change. The translations
# (res/) keep the tables laid out for their translators. Prints the changes clang-format would make
# and exits 1 when there are any; `git clang-format <BASE>` applies them. Exits 2, with the tool's
# own words, when the check cannot be made.
#
# A clone without BASE (a shallow one) checks every file it can name as changed against each first
# commit it has (`git rev-list --max-parents=0 HEAD`): the lines changed since those commits are
# lines changed since BASE.
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-05a411b69ee0d2f8cd36bd1106c5cc66e78f1cf4}

fail() {
  echo "check-format: $*" >&2
  exit 2
}

bases=("$base")
if ! git rev-parse -q --verify "${base}^{commit}" >/dev/null; then
  roots=$(git rev-list --max-parents=0 HEAD 2>&1) || fail "the base commit ${base:0:12} is not in this clone and its first commits cannot be named: ${roots}"
  mapfile -t bases <<<"$roots"
  [ -n "${bases[0]}" ] || fail "the base commit ${base:0:12} is not in this clone and it has no first commit"
  echo "check-format: the base commit ${base:0:12} is not in this clone (a shallow one?);" \
       "checking against its first commit(s): $(printf '%.12s ' "${bases[@]}")"
fi

checked=0
for b in "${bases[@]}"; do
  names=$(git diff --name-only --diff-filter=d "$b" -- '*.cpp' '*.cc' '*.h' '*.inc' ':!res/' 2>&1) ||
    fail "git diff against ${b:0:12} failed: ${names}"
  [ -n "$names" ] || continue
  mapfile -t files <<<"$names"
  status=0
  out=$(git clang-format --diff --extensions c,cc,cpp,h,inc "$b" -- "${files[@]}" 2>&1) || status=$?
  if grep -q '^diff --git' <<<"$out"; then
    echo "$out"
    echo "check-format: lines changed since ${b:0:12} are not laid out as .clang-format says (above);" \
         "'git clang-format ${b:0:12}' lays them out" >&2
    exit 1
  fi
  if [ "$status" -ne 0 ]; then
    echo "$out" >&2
    fail "'git clang-format' failed (status ${status}, its words above); formatting not checked"
  fi
  checked=$((checked + ${#files[@]}))
done

if [ "$checked" -eq 0 ]; then
  echo "check-format: no C++ changed since $(printf '%.12s ' "${bases[@]}")"
else
  echo "check-format: ${checked} changed C++ files laid out as .clang-format says"
fi
