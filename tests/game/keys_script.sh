#!/usr/bin/env bash
# Prints the input script of a whole war played with keys only: Control+N,
# the scenario chosen with Up, Tab, Down and Enter, a save asked with
# Control+S in the first turn (its note closed with the window manager's
# close key), a look at the File menu, then three targets a turn placed with
# the arrows and Space along every cell of Computerdom's map, FIRE and OK
# with Enter and Space, until the war is over; Control+L loads the saved
# turn. Screenshots scenario.png, menu.png, marked.png, end.png, loaded.png.
# Usage: keys_script.sh, or sourced: the walk of the cursor stays in snake.
# The cells of the 5 x 5 map in the order the cursor walks them: along the
# first row, down, back along the second, and so on; then back again.
snake=()
for r in 0 1 2 3 4; do
  if [ $((r % 2)) = 0 ]; then cols="0 1 2 3 4"; else cols="4 3 2 1 0"; fi
  for c in $cols; do snake+=("$r $c"); done
done
for ((i = 23; i >= 0; i--)); do snake+=("${snake[$i]}"); done
# The arrow from one cell of the walk to the next.
arrow() {
  local a b
  read -ra a <<<"$1"
  read -ra b <<<"$2"
  if [ "${b[0]}" -gt "${a[0]}" ]; then echo down
  elif [ "${b[0]}" -lt "${a[0]}" ]; then echo up
  elif [ "${b[1]}" -gt "${a[1]}" ]; then echo right
  else echo left; fi
}

main="window Vorli's Kettlerain"
{
  echo "$main"
  echo "key n control"        # File / New Game
  echo "key up"               # Small
  echo "key tab"
  echo "key down"             # Intelligent
  echo "shot scenario.png"
  echo "key enter"            # START
  echo "key s control"        # Save Game: a note to confirm
  # A message box has no key of its own (Enter and Escape do nothing in a box
  # with one button); the window manager's close key (Alt+F4) closes it.
  echo "window NOTE"
  echo "close"
  echo "$main"
  echo "click 15 12"          # the File menu: the keys wait while it is open
  echo "key enter"
  echo "key right"
  echo "click 700 400"        # away from the menu: it closes
  echo "shot menu.png"
  echo "key right"            # the first arrow shows the cursor on the top-left cell
  n=0
  turn=0
  while [ $n -lt 27 ]; do
    for _ in 1 2 3; do
      echo "key space"
      echo "key $(arrow "${snake[$n]}" "${snake[$((n + 1))]}")"
      n=$((n + 1))
    done
    [ $turn = 0 ] && echo "shot marked.png"
    echo "key enter"          # FIRE
    echo "key enter"          # OK: on to the computer's strike
    echo "key space"          # OK: end of turn
    [ $turn = 0 ] && echo "key enter"  # OK of "Game Saved"
    turn=$((turn + 1))
  done
  echo "shot end.png"
  echo "key enter"            # OK of the end of the war: back to the intro
  echo "key l control"        # Load Game: the war saved in the first turn
  echo "shot loaded.png"
  echo "close"
}
