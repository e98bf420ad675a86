# Where the intro's icons come from, the desktop's and the web page's alike: a square of frame
# 400, the stars and the first word of the text (X, Y, WIDTH and HEIGHT in the frame's pixels,
# which are taller than wide: 80 x 67 of them make a square on the 4:3 screen).
set(INTRO_ICON_FRAME 400)
set(INTRO_ICON_AREA 40 64 80 67)
