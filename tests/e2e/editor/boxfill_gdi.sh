#!/usr/bin/env bash
# The canvas that paints boxes straight into a bitmap's memory gives the
# same pixels as GDI painting them, under Wine (BOXFILLCHECK.EXE).
source "$(dirname "$0")/../harness.sh"
run_check BOXFILLCHECK.EXE "identical " "the two paintings differ"
