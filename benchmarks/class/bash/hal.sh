#!/usr/bin/env bash
# Hal's tracker: looks for a new inp.txt every 74 ms, steps each axis toward its brighter sensor
# and waits for the sun after crossing it; holds behind the cloud, stows in wind and parks at
# night.
#
#   bash hal.sh BENCH_DIRECTORY
cd "${1:-.}" || exit 1
look_every=0.074
h_moving=0 h_crossed=0 h_waited=0 v_moving=0 v_crossed=0 v_waited=0

side() {  # away-from-home reading, toward-home reading
  if (( $1 > $2 + 2 )); then echo 1; elif (( $2 > $1 + 2 )); then echo -1; else echo 0; fi
}

# decide AXIS WHERE AT_HOME: the axis's new direction in its _moving variable
decide() {
  local -n moving=$1_moving crossed=$1_crossed waited=$1_waited
  local where=$2 at_home=$3
  if (( moving != 0 && where == -moving )); then
    crossed=$moving moving=0 waited=0
  elif (( where == 0 )); then
    moving=0
  elif (( moving == 0 )); then
    if (( crossed == 0 || where == crossed || waited >= 200 )); then
      moving=$where crossed=0
    else
      waited=$((waited + 1))
    fi
  fi
  if (( moving < 0 && at_home )); then moving=0; fi
}

# command_for PORT LEFT RIGHT BOTTOM TOP: the command in bits
command_for() {
  local port=$1 left=$2 right=$3 bottom=$4 top=$5 brightest=$2 v
  for v in "$3" "$4" "$5"; do (( v > brightest )) && brightest=$v; done
  if (( left == right && right == bottom && bottom == top && !(port & 4) )); then bits=0; return; fi
  if (( (port & 4) || brightest <= 15 )); then
    h_moving=0 h_crossed=0 v_moving=0 v_crossed=0
    bits=$(( (port & 1 ? 0 : 1) | (port & 2 ? 0 : 4) ))
    return
  fi
  decide h "$(side "$right" "$left")" $((port & 1))
  decide v "$(side "$top" "$bottom")" $((port & 2))
  bits=$(( (h_moving > 0 ? 2 : h_moving < 0 ? 1 : 0) | (v_moving > 0 ? 8 : v_moving < 0 ? 4 : 0) ))
}

last=
while true; do
  now=$(stat -c '%i %.9Y' inp.txt 2>/dev/null)
  if [[ -n $now && $now != "$last" ]]; then
    last=$now
    values=$(tr -dc '0-9=\n' < inp.txt | cut -d= -f2 | tr '\n' ' ')
    # shellcheck disable=SC2086
    command_for $values
    echo "S=$bits" > .out.txt.hal && mv .out.txt.hal out.txt
  fi
  sleep "$look_every"
done
