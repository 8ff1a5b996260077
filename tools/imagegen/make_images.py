#!/usr/bin/python3
"""Draws the nine editor images of Kolvane into resources/img/.

Run with Debian's python3 and its Pillow (package python3-pil) and the DejaVu fonts
(fonts-dejavu-core):

    /usr/bin/python3 tools/imagegen/make_images.py [output folder]

The output is deterministic; the PNGs are committed so that a build never needs this script.
Shapes are drawn as coverage masks at SCALE times the size and box-filtered down, then each
mask is composed as one flat colour, which keeps edges antialiased without dark fringes.
"""

import math
import os
import random
import sys

from PIL import Image, ImageDraw, ImageFont

SCALE = 4

LIGHT_GREY = (230, 230, 230)
MID_GREY = (128, 128, 128)
PANEL_GREY = (77, 77, 77)
DARK_GREY = (51, 51, 51)
MAGENTA = (189, 21, 113)
DARK_MAGENTA = (142, 16, 85)

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
VERSION = "1.0.0"

# Knob geometry inside a 64 x 64 frame: ring pixels 6..57, a gap, then the disc.
KNOB_CENTRE = 32.0
RING_OUTER = 26.0
RING_INNER = 20.0
DISC_RADIUS = 16.5
DOT_DISTANCE = 10.5
DOT_RADIUS = 3.0
KNOB_FRAMES = 100
SWEEP_DEGREES = 270.0

# The square of the switches: pixels 12..51 with a light-grey border.
SQUARE_LEFT = 12.0
SQUARE_SIZE = 40.0
SQUARE_BORDER = 2.0
SQUARE_RADIUS = 4.0


def font(name, size):
    return ImageFont.truetype(os.path.join(FONT_DIR, name), size)


CAPTION_FONT = font("DejaVuSans.ttf", 11)
SECTION_FONT = font("DejaVuSans-Bold.ttf", 12)
HEADING_FONT = font("DejaVuSans-Bold.ttf", 13)
NAME_FONT = font("DejaVuSans-Bold.ttf", 44)
VERSION_FONT = font("DejaVuSans.ttf", 13)


def coverage(size, paint):
    """An 'L' coverage mask of `size`; paint(draw, s) draws at s times the size."""
    big = Image.new("L", (size[0] * SCALE, size[1] * SCALE), 0)
    paint(ImageDraw.Draw(big), SCALE)
    return big.reduce(SCALE)


def compose(image, colour, mask, offset=(0, 0)):
    """Composes a flat colour over `image` through the coverage `mask`."""
    layer = Image.new("RGBA", mask.size, colour + (255,))
    layer.putalpha(mask)
    image.alpha_composite(layer, offset)


def circle(draw, s, cx, cy, r, fill=255):
    draw.ellipse([(cx - r) * s, (cy - r) * s, (cx + r) * s - 1, (cy + r) * s - 1], fill=fill)


def rounded(draw, s, left, top, right, bottom, radius, fill=255):
    draw.rounded_rectangle([left * s, top * s, right * s - 1, bottom * s - 1], radius * s,
                           fill=fill)


# ---- Knobs -------------------------------------------------------------------------------


def pointer_angle(k):
    """Degrees clockwise from the top: -135 at frame 0, +135 at frame 99."""
    return -SWEEP_DEGREES / 2 + SWEEP_DEGREES * k / (KNOB_FRAMES - 1)


def arc_span(kind, angle):
    """The magenta part of the ring as (from, to) in degrees clockwise from the top."""
    half = SWEEP_DEGREES / 2
    if kind == "left":
        return -half, angle
    if kind == "middle":
        return min(0.0, angle), max(0.0, angle)
    return angle, half


def knob_frame(kind, k):
    frame = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
    c = KNOB_CENTRE

    def ring(draw, s):
        circle(draw, s, c, c, RING_OUTER)
        circle(draw, s, c, c, RING_INNER, fill=0)

    start, end = arc_span(kind, pointer_angle(k))

    def arc(draw, s):
        if end - start > 1e-6:
            # Pillow measures from three o'clock; ours is measured from the top.
            draw.pieslice([0, 0, 64 * s - 1, 64 * s - 1], start - 90, end - 90, fill=255)

    angle = math.radians(pointer_angle(k))
    dot_x = c + DOT_DISTANCE * math.sin(angle)
    dot_y = c - DOT_DISTANCE * math.cos(angle)

    ring_colours = Image.composite(Image.new("RGBA", (64, 64), MAGENTA + (255,)),
                                   Image.new("RGBA", (64, 64), MID_GREY + (255,)),
                                   coverage((64, 64), arc))
    ring_colours.putalpha(coverage((64, 64), ring))
    frame.alpha_composite(ring_colours)
    compose(frame, LIGHT_GREY, coverage((64, 64), lambda d, s: circle(d, s, c, c, DISC_RADIUS)))
    compose(frame, MAGENTA, coverage((64, 64),
                                     lambda d, s: circle(d, s, dot_x, dot_y, DOT_RADIUS)))
    return frame


def knob_strip(kind):
    strip = Image.new("RGBA", (64, 64 * KNOB_FRAMES), (0, 0, 0, 0))
    for k in range(KNOB_FRAMES):
        strip.paste(knob_frame(kind, k), (0, 64 * k))
    return strip


# ---- Switches and waveforms --------------------------------------------------------------


def square_frame(glyph):
    """The 40 x 40 switch square; glyph(draw, s) paints the magenta mark inside."""
    frame = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
    left, right = SQUARE_LEFT, SQUARE_LEFT + SQUARE_SIZE
    inner_left, inner_right = left + SQUARE_BORDER, right - SQUARE_BORDER
    compose(frame, LIGHT_GREY, coverage(
        (64, 64), lambda d, s: rounded(d, s, left, left, right, right, SQUARE_RADIUS)))
    compose(frame, DARK_GREY, coverage(
        (64, 64), lambda d, s: rounded(d, s, inner_left, inner_left, inner_right, inner_right,
                                       SQUARE_RADIUS - SQUARE_BORDER / 2)))
    if glyph:
        compose(frame, MAGENTA, coverage((64, 64), glyph))
    return frame


def strip_of(frames):
    strip = Image.new("RGBA", (64, 64 * len(frames)), (0, 0, 0, 0))
    for index, frame in enumerate(frames):
        strip.paste(frame, (0, 64 * index))
    return strip


# Waveform glyphs as polylines in a unit box: x 0..1 left to right, y -1 (low) .. 1 (high).
def sine_points():
    return [(i / 48, math.sin(2 * math.pi * i / 48)) for i in range(49)]


def noise_points():
    rng = random.Random(11)
    return [(i / 13, rng.uniform(-1, 1)) for i in range(14)]


WAVE_POINTS = [
    sine_points(),
    [(0, 0), (0.25, 1), (0.75, -1), (1, 0)],
    [(0, -1), (0, 1), (0.5, -1), (0.5, 1), (1, -1)],
    [(0, -1), (0, 1), (0.5, 1), (0.5, -1), (1, -1), (1, 1)],
    [(0, -1), (0, 1), (0.75, 1), (0.75, -1), (1, -1), (1, 1)],
    noise_points(),
]

GLYPH_LEFT, GLYPH_RIGHT = 19.0, 45.0
GLYPH_AMPLITUDE = 8.5
GLYPH_STROKE = 2.4


def wave_glyph(points):
    def paint(draw, s):
        xy = [((GLYPH_LEFT + (GLYPH_RIGHT - GLYPH_LEFT) * x) * s,
               (32 - GLYPH_AMPLITUDE * y) * s) for x, y in points]
        draw.line(xy, fill=255, width=round(GLYPH_STROKE * s), joint="curve")
        for x, y in (xy[0], xy[-1]):
            circle(draw, 1, x, y, GLYPH_STROKE * s / 2)
    return paint


def waveforms():
    return strip_of([square_frame(wave_glyph(points)) for points in WAVE_POINTS])


def switch():
    on = lambda d, s: rounded(d, s, 24, 24, 40, 40, 2)
    return strip_of([square_frame(None), square_frame(on)])


def three_state():
    one = lambda d, s: circle(d, s, 32, 32, 5)

    def two(draw, s):
        circle(draw, s, 25, 32, 5)
        circle(draw, s, 39, 32, 5)
    return strip_of([square_frame(None), square_frame(one), square_frame(two)])


# ---- Fader ---------------------------------------------------------------------------------


def fader_handle():
    """A magenta bar with a light grip line; its end columns are partly transparent."""
    handle = Image.new("RGBA", (25, 8), MAGENTA + (255,))
    for x in range(5, 20):
        handle.putpixel((x, 3), LIGHT_GREY + (255,))
        handle.putpixel((x, 4), LIGHT_GREY + (255,))
    for x, alpha in ((0, 96), (1, 208), (23, 208), (24, 96)):
        for y in range(8):
            r, g, b, _ = handle.getpixel((x, y))
            handle.putpixel((x, y), (r, g, b, alpha))
    return handle


def fader_groove():
    """A mid-grey groove around a light-grey channel; its end columns are partly transparent."""
    groove = Image.new("RGBA", (17, 88), MID_GREY + (255,))
    for y in range(4, 84):
        for x in range(7, 10):
            groove.putpixel((x, y), LIGHT_GREY + (255,))
    for x, alpha in ((0, 80), (16, 80)):
        for y in range(88):
            groove.putpixel((x, y), MID_GREY + (alpha,))
    for x, y in ((1, 0), (15, 0), (1, 87), (15, 87)):
        groove.putpixel((x, y), MID_GREY + (160,))
    return groove


# ---- Background ----------------------------------------------------------------------------

BAND_TOP = 356
PANEL_SPLIT = 424
SLANT_TOP, SLANT_BOTTOM = 464, 409


def caption(image, text, x, y, face=CAPTION_FONT, anchor="mm", colour=LIGHT_GREY):
    ImageDraw.Draw(image).text((x, y), text, font=face, fill=colour + (255,), anchor=anchor)


def upward_caption(image, text, x, y, face=CAPTION_FONT):
    """Text that reads from bottom to top, centred on (x, y)."""
    left, top, right, bottom = face.getbbox(text, anchor="ls")
    label = Image.new("RGBA", (right - left + 2, bottom - top + 2), (0, 0, 0, 0))
    ImageDraw.Draw(label).text((1 - left, 1 - top), text, font=face,
                               fill=LIGHT_GREY + (255,), anchor="ls")
    label = label.rotate(90, expand=True)
    image.alpha_composite(label, (round(x - label.width / 2), round(y - label.height / 2)))


def heading(image, text, x, y):
    """A section heading with a short magenta rule under it."""
    caption(image, text, x, y, HEADING_FONT)
    width = HEADING_FONT.getlength(text)
    draw = ImageDraw.Draw(image)
    draw.rectangle([round(x - width / 2), y + 9, round(x + width / 2) - 1, y + 10],
                   fill=MAGENTA + (255,))


def section_name(image, text, y):
    """A row name at the left edge with a short magenta mark before it, like the headings' rules."""
    caption(image, text, 18, y, SECTION_FONT, anchor="lm")
    ImageDraw.Draw(image).rectangle([10, y - 6, 11, y + 5], fill=MAGENTA + (255,))


def band(image):
    height = image.height - BAND_TOP
    image.paste(MAGENTA + (255,), (0, BAND_TOP, image.width, image.height))

    def left_part(draw, s):
        draw.polygon([(0, 0), (SLANT_TOP * s, 0), ((SLANT_BOTTOM + 1) * s, height * s),
                      (0, height * s)], fill=255)
    compose(image, DARK_MAGENTA, coverage((image.width, height), left_part), (0, BAND_TOP))


def frame_centre(left, size=64):
    return left + size / 2


def left_panel(image):
    for text, x in (("Wave", 120), ("Coarse", 184), ("Fine", 248), ("Split", 312),
                    ("Mix", 374.5)):
        caption(image, text, x, 30)
    for text, y in (("OSC1", 72), ("OSC2", 136), ("FM", 200), ("Filter", 280)):
        section_name(image, text, y)
    for text, x in (("Mode", 120), ("Coarse", 184), ("Fine", 248)):
        caption(image, text, x, 240)
    for text, x in (("Enabled", 120), ("Cut", 184), ("Res", 248), ("Key", 312)):
        caption(image, text, x, 320)


def right_panel(image):
    slider_columns = (494.5, 526.5, 558.5, 590.5, 622.5)
    heading(image, "Envelopes", 558.5, 30)
    for row_top, name in ((88, "Volume"), (226, "Mod")):
        for letter, x in zip("ADSRV", slider_columns):
            caption(image, letter, x, row_top - 11)
        upward_caption(image, name, 462, row_top + 44)
    heading(image, "Vibrato", 780, 30)
    for text, x in (("Amount", 716), ("Speed", 780), ("Delay", 844)):
        caption(image, text, x, 126)
    heading(image, "Targets", 780, 160)
    for text, x in (("Vol", 716), ("Mod", 780), ("Vibrato", 844)):
        caption(image, text, x, 192)
    for text, y in (("FM", 234), ("Cut", 298)):
        upward_caption(image, text, 672, y)


def band_captions(image):
    for text, x in (("Mono", 56), ("Glide", 120), ("Volume", 184)):
        caption(image, text, x, 432)
    caption(image, "Kolvane", 808, 422, NAME_FONT, anchor="rs")
    caption(image, VERSION, 872, 422, VERSION_FONT, anchor="rs")


def background():
    image = Image.new("RGBA", (896, 448), DARK_GREY + (255,))
    image.paste(PANEL_GREY + (255,), (0, 0, PANEL_SPLIT, BAND_TOP))
    band(image)
    left_panel(image)
    right_panel(image)
    band_captions(image)
    return image


# ---- Output --------------------------------------------------------------------------------


def images():
    return {
        "bg.png": background(),
        "knob left.png": knob_strip("left"),
        "knob middle.png": knob_strip("middle"),
        "knob right.png": knob_strip("right"),
        "slider.png": fader_handle(),
        "sliderbg.png": fader_groove(),
        "waveforms.png": waveforms(),
        "switch.png": switch(),
        "fm.png": three_state(),
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.join(here, "..", "..", "resources", "img")
    out = sys.argv[1] if len(sys.argv) > 1 else default_out
    os.makedirs(out, exist_ok=True)
    for name, image in images().items():
        assert image.mode == "RGBA"
        image.save(os.path.join(out, name), "PNG", optimize=True)
        print(f"{name}: {image.width} x {image.height}")


if __name__ == "__main__":
    main()
