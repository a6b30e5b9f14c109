# Screenshots of the test's X server and what the end-to-end scripts read from them (sourced,
# after waits.sh). Shots are $work/NAME.png; `fail` and $work come from the sourcing script.

shot() { import -window root "$work/$1.png" || fail "screenshot failed"; }
# The bounding box of every non-black pixel, as WxH+X+Y.
extent() { convert "$work/$1.png" -format '%@' info:; }
count_white() { convert "$work/$1.png" -fill black +opaque white -format '%[fx:int(mean*w*h+0.5)]' info:; }
# Pixels that are neither black nor white: the faces.
count_grey() {
    convert "$work/$1.png" -fill black -opaque white -fill white +opaque black \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}
differing() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1; }

# Waits until a figure is on screen.
figure_drawn() { shot first && [ "$(count_grey first)" -gt 1000 ]; }
wait_for_figure() {
    wait_for "$WAIT_SECONDS" figure_drawn ||
        fail "no figure was drawn within $WAIT_SECONDS s; stderr: $(cat "$work/err.log" 2>/dev/null)"
}

# Two screenshots a moment apart differ.
moving() {
    shot a
    sleep 0.05
    shot b
    [ "$(differing a b)" -gt 100 ]
}
expect_moving() { wait_for "$WAIT_SECONDS" moving || fail "the figure did not move in $WAIT_SECONDS s"; }
# Screenshot NAME, and another a moment later (NAME-again), are the same picture.
holds_still() { shot "$1" && sleep 0.1 && shot "$1-again" && [ "$(differing "$1" "$1-again")" = 0 ]; }

# The first frame on a 1024x768 screen: faces and outlines drawn, and the figure near the
# centre (everything lit inside the middle of the screen).
expect_first_frame() {
    wait_for_figure
    shot frame
    local grey white w h x y
    grey=$(count_grey frame)
    white=$(count_white frame)
    [ "$grey" -gt 5000 ] || fail "too few grey face pixels: $grey"
    [ "$white" -gt 300 ] || fail "too few white outline pixels: $white"
    read -r w h x y < <(extent frame | tr 'x+' '  ')
    [ "$x" -gt 212 ] && [ "$y" -gt 84 ] && [ $((x + w)) -lt 812 ] && [ $((y + h)) -lt 684 ] ||
        fail "figure not centred: $(extent frame)"
}
