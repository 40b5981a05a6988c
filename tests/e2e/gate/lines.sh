#!/usr/bin/env bash
# The run lists' paced fill under Wine (LINELISTCHECK.EXE): every line in
# its list, in order, the last in view, into line lists and list boxes,
# more lists than the fill's slots; a line list's answers to wild requests.
source "$(dirname "$0")/../harness.sh"
run_check LINELISTCHECK.EXE "lists ok" "a run list at fault"
