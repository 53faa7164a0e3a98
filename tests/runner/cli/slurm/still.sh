#!/bin/sh
# Answers every inp.txt in lockstep, leaving the axes still.
cd "$1" || exit 2
while :; do
  if [ -e inp.txt ]; then rm -f inp.txt; printf 'S=0\r\n' > out.tmp && mv out.tmp out.txt; fi
  sleep 0.002
done
