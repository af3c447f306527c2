# The floor table of a tree whose two floors include each other, beside a
# folder the table does not know.
set(FLOORS low high)
set(SEES_low low)
set(SEES_high high low)
