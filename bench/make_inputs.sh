#!/usr/bin/env bash
# The benchmarks' inputs: a synthetic list of LINES lines with 10 fields, as a spreadsheet would
# export paths, names and flags (lines end in CR LF, about 155 bytes a line), and a 3-line
# template with 11 placeholders.
#   bench/make_inputs.sh LINES LIST TEMPLATE
set -euo pipefail
lines=$1 list=$2 template=$3
mawk -v n="$lines" 'BEGIN {
  for (r = 0; r < n; r++)
    printf "item%07d;C:\\data\\set%02d\\folder%03d;file_%07d.dat;D:\\in\\%02d;name of item %07d;" \
           "E:\\out\\archive;copy_%07d;%s;tmp%07d.tmp;note %d for row %07d\r\n",
           r, r % 97, r % 1000, r, r % 13, r, r, (r % 5 == 0 ? "" : "flag" r % 5), r, r % 7, r
}' > "$list"
printf '%s\r\n' 'echo [00] [+1] [ 2]' 'copy "[03]\[04].txt" "[05]\[06].bak"' \
  'if exist [08] del [08] [09]! [$7]' > "$template"
