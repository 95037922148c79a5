#!/usr/bin/env bash
# Checks that every C++ file of the project is laid out as .clang-format says;
# lists the files that are not and fails. With --fix, formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- client tests bench tools fuzz \
    | grep -E '\.(cpp|h)$' | while read -r file; do [[ -f $file ]] && echo "$file"; done)
if [[ ${1:-} == --fix ]]; then
    printf '%s\0' "${files[@]}" | xargs -0 -n 20 -P "$(nproc)" clang-format -i --style=file
    exit 0
fi
# clang-format names each file it would change in a "code should be clang-formatted" line.
bad=$(printf '%s\0' "${files[@]}" \
    | xargs -0 -n 20 -P "$(nproc)" clang-format --style=file --dry-run 2>&1 \
    | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: \(warning\|error\): code should be clang-formatted.*/\1/p' | sort -u)
if [[ -n $bad ]]; then
    printf 'Not laid out as .clang-format says (tools/check-format.sh --fix formats them):\n' >&2
    printf '  %s\n' $bad >&2
    exit 1
fi
echo "check-format: ${#files[@]} files laid out as .clang-format says"
