#!/bin/sh
# Prints a recipe of a guide as a reader copies it: the first fenced block
# (```) whose text starts with START, without its fences and without the
# indent of a block inside a list item. START may run over several lines
# ("\n" between them). Every test that runs what a guide tells reads it
# through here, so that a guide edit that breaks a recipe breaks its test.
# Fails when the guide has no such block.
#
# Usage: guide_recipe.sh GUIDE START
guide=$1
start=$2
awk -v start="$start" '
  /^ *```/ {
    if (!inside) { inside = 1; text = ""; indent = -1; next }
    inside = 0
    if (index(text, start) == 1) { printf "%s", text; found = 1; exit }
    next
  }
  inside {
    line = $0
    if (indent < 0) { match(line, /^ */); indent = RLENGTH }
    text = text substr(line, indent + 1) "\n"
  }
  END { exit found ? 0 : 1 }
' "$guide"
