#!/bin/sh
# Answers every inp.txt in lockstep, driving both axes away from home.
cd "$1" || exit 2
while :; do
  if [ -e inp.txt ]; then rm -f inp.txt; printf 'S=10\r\n' > out.tmp && mv out.tmp out.txt; fi
  sleep 0.002
done
