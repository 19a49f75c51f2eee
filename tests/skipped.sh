#!/usr/bin/env bash
# tests/skipped.sh BUILD_DIR...: the tests that the last ctest run in each
# build folder skipped, one line each with its reason, read from the log that
# ctest keeps (Testing/Temporary/LastTest.log). A GoogleTest skip is told by
# the skip pattern (tests/CMakeLists.txt), a script's by the line
# "SKIP [name]: reason" that it prints before it ends with status 77.
set -euo pipefail

for build in "$@"; do
  log=$build/Testing/Temporary/LastTest.log
  [ -f "$log" ] || continue
  awk -v build="$build" '
    function flush() {
      if (name != "" && !failed && (gtest_skip || script_reason != "")) {
        reason = gtest_skip ? gtest_reason : script_reason
        if (reason == "") reason = "(no reason given)"
        lines[++count] = "  " name ": " reason
      }
      name = ""; in_output = 0; failed = 0; gtest_skip = 0; gtest_reason = ""; script_reason = ""; after_skipped = 0
    }
    /^[0-9]+\/[0-9]+ Testing: / { flush(); name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name); next }
    name == "" { next }
    /^Output:$/ { in_output = 1; next }
    /^<end of output>$/ { in_output = 0; next }
    in_output && /: Skipped$/ { after_skipped = 1; next }
    in_output && after_skipped {
      if ($0 ~ /^\[  SKIPPED \]/ || $0 == "") after_skipped = 0
      else gtest_reason = gtest_reason (gtest_reason == "" ? "" : " ") $0
      next
    }
    in_output && /^SKIP \[[^]]*\]: / { script_reason = $0; sub(/^SKIP \[[^]]*\]: /, "", script_reason); next }
    !in_output && /^Skip regular expression found in output/ { gtest_skip = 1; next }
    !in_output && /^Test Failed/ { failed = 1; next }
    END {
      flush()
      if (count > 0) {
        print "Skipped in " build " (" count "):"
        for (i = 1; i <= count; ++i) print lines[i]
      }
    }
  ' "$log"
done
