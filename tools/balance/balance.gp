# Plot of docs/balance.dat (written by balance_report) into docs/balance.png.
set terminal pngcairo size 1100,650 font ",11"
set output ARG2
set title "Computer fighter against the reference human, by skill level"
set xlabel "skill level (AiDifficulty)"
set ylabel "catches per minute"
set y2label "fires, dodges and flashes per minute"
set y2tics
set ytics nomirror
set xrange [0:27]
set xtics 0,3,27
set grid
set key top left
plot ARG1 using 1:2 axes x1y1 with linespoints lw 2 title "computer catches", \
     ARG1 using 1:3 axes x1y1 with linespoints lw 2 title "human catches", \
     ARG1 using 1:4 axes x1y2 with lines lw 2 dt 2 title "computer fires", \
     ARG1 using 1:5 axes x1y2 with lines lw 2 dt 3 title "dodges", \
     ARG1 using 1:6 axes x1y2 with lines lw 2 dt 4 title "flashes"
