#!/usr/bin/env bash
# Prints the input script of a whole war for the headless backend: a war on
# the small map against the Intelligent player, a save asked for in the first
# turn, then three shots a turn over every cell of Computerdom's map until the
# war is over, back to the intro, and Load Game of the saved war. Screenshots
# of each screen are named intro.png, scenario.png, select.png, marked.png,
# strike.png, answer.png, saved.png, end.png, intro2.png and loaded.png, in
# SHOTDIR when one is given.
# Usage: war_script.sh [SHOTDIR]
shots=${1:+$1/}
main="window Vorli's Kettlerain"
{
  echo "$main"
  echo "shot ${shots}intro.png"
  echo "key n control"        # File / New Game
  echo "shot ${shots}scenario.png"
  echo "click 150 224"        # Small
  echo "click 530 274"        # Intelligent
  echo "click 100 532"        # START
  echo "shot ${shots}select.png"
  echo "click 15 12"          # the File menu
  echo "click 58 66"          # Save Game: a note to confirm
  echo "window NOTE"
  echo "click 200 130"        # Okay
  echo "$main"
  # Turn after turn, three cells of the 5 x 5 map and FIRE, then the OK of
  # the player's strike and of the computer's; the first turn ends in the
  # saved-game screen with an OK of its own. Clicks that come after the war
  # has ended fall on no button and are ignored.
  n=0
  turn=0
  while [ $n -lt 27 ]; do
    for _ in 1 2 3; do
      cell=$((n % 25))
      echo "click $((318 + 25 + 50 * (cell % 5))) $((80 + 25 + 50 * (cell / 5)))"
      n=$((n + 1))
    done
    [ $turn = 0 ] && echo "shot ${shots}marked.png"
    echo "click 154 500"      # FIRE
    [ $turn = 0 ] && echo "shot ${shots}strike.png"
    echo "click 154 512"      # OK: on to the computer's strike
    [ $turn = 0 ] && echo "shot ${shots}answer.png"
    echo "click 154 512"      # OK: end of turn
    if [ $turn = 0 ]; then
      echo "shot ${shots}saved.png"
      echo "click 100 532"    # OK of "Game Saved"
    fi
    turn=$((turn + 1))
  done
  echo "shot ${shots}end.png"
  echo "click 100 532"        # OK of the end of the war: back to the intro
  echo "shot ${shots}intro2.png"
  echo "click 15 12"          # the File menu
  echo "click 58 49"          # Load Game: the war saved in the first turn
  echo "shot ${shots}loaded.png"
  echo "close"
}
