#!/usr/bin/env python3
"""Draws the six compiled-in XPM images of the main window into app/images/.

Usage: python3 tools/make_xpm_images.py [OUTPUT_DIR]   (default: app/images beside this script)

Every image is 32 x 32 and starts its palette with the transparent colour "None". The shapes are
drawn analytically and supersampled, so edges and gradients give real shades; a median cut then
brings each picture to exactly the colour count its header promises, every entry distinct.
"""
import math
import os
import sys

SIZE = 32
SUPERSAMPLE = 4
# Pixel codes: printable, never '"' or '\\' (they would need escaping in C) nor '?' (trigraphs).
CODE_CHARS = " .#$%&'()*+,-/0123456789:;<=>@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`abcdefghijklmnopqrstuvwxyz{|}~!"


# ---------------------------------------------------------------------------------------------
# Geometry helpers


def seg_dist(px, py, ax, ay, bx, by):
    """Distance from point p to the segment a-b."""
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def poly_dist(px, py, pts):
    return min(seg_dist(px, py, *pts[i], *pts[i + 1]) for i in range(len(pts) - 1))


def in_polygon(px, py, pts):
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def in_ellipse(px, py, cx, cy, rx, ry):
    return ((px - cx) / rx) ** 2 + ((py - cy) / ry) ** 2 <= 1.0


def mix(c1, c2, t):
    t = max(0.0, min(1.0, t))
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


# ---------------------------------------------------------------------------------------------
# Brain seen from the side, facing left


BLUE = (40, 80, 200)
TEAL = (0, 150, 150)
GREY = (150, 150, 150)
BLACK = (0, 0, 0)
PURPLE = (130, 50, 160)
YELLOW = (255, 215, 0)

SULCI = [
    # central sulcus, from the top down and forward
    [(17.5, 4.6), (16.2, 9.0), (14.6, 13.5)],
    # lateral fissure, from the front low up and back
    [(8.5, 16.5), (13.0, 15.2), (18.0, 14.6), (21.5, 12.5)],
    # parieto-occipital sulcus
    [(24.6, 6.2), (23.2, 10.2)],
    # folds of the frontal lobe
    [(7.0, 8.0), (10.5, 9.5)],
    [(5.0, 12.0), (9.5, 12.5)],
    # fold of the temporal lobe
    [(11.5, 19.2), (18.5, 18.2)],
]


def brain_region(x, y):
    """Returns the region name under (x, y), or None outside the brain."""
    if seg_dist(x, y, 18.0, 19.0, 16.8, 29.5) < 1.7:
        return "stem"
    if in_ellipse(x, y, 23.0, 21.0, 5.0, 3.9):
        return "cerebellum"
    cerebrum = in_ellipse(x, y, 15.8, 12.6, 14.2, 9.0) and y < 18.5
    temporal = in_ellipse(x, y, 15.0, 17.0, 8.2, 4.0)
    if not (cerebrum or temporal):
        return None
    if temporal and y > 15.0 and x < 21.0:
        return "temporal"
    if x > 23.0 + (y - 12.0) * -0.35:
        return "occipital"
    if x < 16.0 + (12.0 - y) * 0.3:
        return "frontal"
    return "parietal"


REGION_COLOUR = {
    "frontal": BLUE,
    "parietal": TEAL,
    "occipital": PURPLE,
    "temporal": BLUE,
    "cerebellum": GREY,
    "stem": GREY,
}


def brain_flat(x, y):
    region = brain_region(x, y)
    if region is None:
        return None
    if region not in ("stem", "cerebellum") and poly_dist_any(x, y) < 0.55:
        return BLACK
    # folia of the cerebellum: fine arcs around its front
    if region == "cerebellum" and abs(math.sin(math.hypot(x - 19.0, y - 21.0) * 1.9)) < 0.2:
        return BLACK
    # outline
    for dx, dy in ((0.9, 0), (-0.9, 0), (0, 0.9), (0, -0.9)):
        if brain_region(x + dx, y + dy) is None:
            return BLACK
    return REGION_COLOUR[region]


def poly_dist_any(x, y):
    return min(poly_dist(x, y, s) for s in SULCI)


def brain_shaded(x, y):
    c = brain_flat(x, y)
    if c is None or c == BLACK:
        return c
    # light from the upper left: brighter there, darker towards the lower right
    light = 0.35 - 0.022 * (x + y - 16.0)
    return mix(c, (255, 255, 255), light) if light > 0 else mix(c, BLACK, -light)


def arrow_dist(x, y):
    """Distance-like test for a yellow arrow from the upper left pointing into the brain."""
    tip = (13.0, 13.0)
    tail = (1.0, 1.0)
    shaft = seg_dist(x, y, tail[0], tail[1], 9.2, 9.2) < 1.6
    # arrow head: triangle with its tip inside the brain
    head = in_polygon(x, y, [tip, (5.4, 10.6), (10.6, 5.4)])
    return shaft or head


def arrow_outline(x, y):
    if arrow_dist(x, y):
        return False
    return any(arrow_dist(x + dx, y + dy) for dx, dy in ((0.8, 0), (-0.8, 0), (0, 0.8), (0, -0.8)))


def brain_with_arrow(x, y):
    if arrow_dist(x, y):
        # a little shading along the shaft keeps the arrow from looking flat
        return mix(YELLOW, (255, 250, 190), 0.5 - 0.05 * (x + y))
    if arrow_outline(x, y):
        return (120, 90, 0)
    return brain_shaded(x, y)


# ---------------------------------------------------------------------------------------------
# Blue floppy disk


def floppy(x, y):
    left, top, right, bottom = 2.5, 2.5, 29.5, 29.5
    if not (left <= x <= right and top <= y <= bottom):
        return None
    if x + (top - y) > right - 3.0:  # the cut corner at the upper right
        return None
    edge = min(x - left, right - x, y - top, bottom - y, (right - 3.0 - x + y - top) / 1.414)
    if edge < 0.7:
        return (10, 25, 90)
    # shutter: metal, brighter to the left, with its window
    if 9.0 <= x <= 23.0 and top + 0.7 <= y <= 12.0:
        if 17.0 <= x <= 20.5 and 4.0 <= y <= 10.5:
            return mix((30, 30, 40), (70, 70, 80), (y - 4.0) / 6.5)
        return mix((235, 238, 245), (120, 125, 140), (x - 9.0) / 14.0 + (y - 3.0) / 40.0)
    # label: near white with two ruled lines
    if 7.0 <= x <= 25.0 and 16.0 <= y <= bottom - 0.7:
        if abs(y - 20.0) < 0.35 or abs(y - 23.5) < 0.35:
            return (120, 150, 220)
        return mix((255, 255, 250), (215, 220, 235), (x - 7.0) / 18.0 * 0.6 + (y - 16.0) / 14.0 * 0.4)
    # body: blue, lit from the upper left
    t = (x - left) / 27.0 * 0.55 + (y - top) / 27.0 * 0.45
    return mix((90, 140, 245), (15, 45, 150), t)


# ---------------------------------------------------------------------------------------------
# Round light-blue button with a blue double arrow


def round_button(point_left):
    def shade(x, y):
        if not point_left:
            x = SIZE - x  # mirror the left-pointing button
        cx, cy, r = 16.0, 16.0, 14.6
        d = math.hypot(x - cx, y - cy)
        if d > r:
            return None
        if d > r - 1.0:
            return mix((60, 110, 190), (30, 70, 150), (y - 2.0) / 28.0)
        # chevrons pointing left: "<<"
        for ox in (8.5, 15.5):
            ax, ay = ox, 16.0
            if (seg_dist(x, y, ax, ay, ax + 6.5, 9.5) < 1.7
                    or seg_dist(x, y, ax, ay, ax + 6.5, 22.5) < 1.7):
                return mix((30, 80, 220), (10, 30, 130), (x - 7.0) / 20.0 + (y - 9.0) / 30.0)
        # body: radial gradient with a highlight in the upper left
        hl = math.hypot(x - 11.0, y - 10.0) / 20.0
        return mix((235, 245, 255), (120, 180, 235), hl)
    return shade


# ---------------------------------------------------------------------------------------------
# Head seen from above with its midline found: the automatic proposal


def proposal_button(x, y):
    cx, cy, rx, ry = 14.5, 17.0, 11.0, 13.5
    # a four-pointed spark at the upper right: the line was found, not drawn by hand
    sx, sy = 26.0, 6.0
    if abs(x - sx) * abs(y - sy) < 1.2 and abs(x - sx) + abs(y - sy) < 5.5:
        return mix((255, 250, 200), (250, 200, 0), (abs(x - sx) + abs(y - sy)) / 5.5)
    if not in_ellipse(x, y, cx, cy, rx, ry):
        return None
    if not in_ellipse(x, y, cx, cy, rx - 1.2, ry - 1.2):
        return mix((150, 110, 110), (90, 60, 60), (y - 3.5) / 27.0)
    # the midline, slightly slanted, in the marking yellow
    if seg_dist(x, y, 13.5, 4.0, 15.5, 30.0) < 1.1:
        return YELLOW
    # two hemispheres, lit from the upper left
    t = math.hypot(x - 9.0, y - 9.0) / 24.0
    return mix((250, 215, 210), (190, 140, 140), t)


# ---------------------------------------------------------------------------------------------
# Rasterising, palette and output


def rasterise(shader, antialias):
    """Returns rows of colours (r, g, b) as floats, or None for transparent pixels."""
    pixels = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            if not antialias:
                row.append(shader(px + 0.5, py + 0.5))
                continue
            acc = [0.0, 0.0, 0.0]
            hits = 0
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    c = shader(px + (sx + 0.5) / SUPERSAMPLE, py + (sy + 0.5) / SUPERSAMPLE)
                    if c is not None:
                        hits += 1
                        for k in range(3):
                            acc[k] += c[k]
            # half covered or more is opaque; the colour averages only the covered samples so
            # that edges do not darken towards a background they will never be drawn on
            if hits * 2 >= SUPERSAMPLE * SUPERSAMPLE:
                row.append(tuple(a / hits for a in acc))
            else:
                row.append(None)
        pixels.append(row)
    return pixels


def median_cut(colours, count):
    """Splits the distinct colours into `count` boxes; returns a list of boxes (lists)."""
    boxes = [sorted(set(colours))]
    while len(boxes) < count:
        best = None
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            ranges = [max(c[k] for c in box) - min(c[k] for c in box) for k in range(3)]
            axis = max(range(3), key=lambda k: ranges[k])
            if best is None or ranges[axis] > best[0]:
                best = (ranges[axis], i, axis)
        if best is None:
            raise SystemExit("not enough distinct colours for %d palette entries" % count)
        _, i, axis = best
        box = sorted(boxes.pop(i), key=lambda c: c[axis])
        # split between two different values of the axis, as near the middle as possible
        mid = len(box) // 2
        lo = mid
        while lo > 0 and box[lo - 1][axis] == box[lo][axis]:
            lo -= 1
        hi = mid
        while hi < len(box) and box[hi - 1][axis] == box[hi][axis]:
            hi += 1
        cut = lo if lo > 0 and (mid - lo <= hi - mid or hi >= len(box)) else hi
        boxes.append(box[:cut])
        boxes.append(box[cut:])
    return boxes


def quantise(pixels, count):
    """Maps the opaque pixels to exactly `count` distinct 8-bit colours."""
    rounded = [[None if c is None else tuple(int(round(v)) for v in c) for c in row] for row in pixels]
    opaque = [c for row in rounded for c in row if c is not None]
    if len(set(opaque)) < count:
        raise SystemExit("only %d distinct colours, %d needed" % (len(set(opaque)), count))
    boxes = median_cut(opaque, count)
    weights = {}
    for c in opaque:
        weights[c] = weights.get(c, 0) + 1
    lookup = {}
    palette = []
    for box in boxes:
        total = sum(weights[c] for c in box)
        mean = tuple(int(round(sum(c[k] * weights[c] for c in box) / total)) for k in range(3))
        palette.append(mean)
        for c in box:
            lookup[c] = mean
    if len(set(palette)) != count:
        raise SystemExit("palette entries are not distinct")
    return [[None if c is None else lookup[c] for c in row] for row in rounded], palette


def codes(count, cpp):
    if cpp == 1:
        return list(CODE_CHARS[:count])
    out = []
    for a in CODE_CHARS:
        for b in CODE_CHARS:
            out.append(a + b)
    return out[:count]


def write_xpm(path, name, pixels, palette, cpp):
    entries = len(palette) + 1
    keys = codes(entries, cpp)
    index = {c: keys[i + 1] for i, c in enumerate(palette)}
    used = {c for row in pixels for c in row if c is not None}
    if used != set(palette):
        raise SystemExit("%s: %d palette entries unused" % (name, len(set(palette) - used)))
    lines = ['"%d %d %d %d"' % (SIZE, SIZE, entries, cpp), '"%s c None"' % keys[0]]
    for c in palette:
        lines.append('"%s c #%02X%02X%02X"' % ((index[c],) + c))
    for row in pixels:
        lines.append('"' + "".join(keys[0] if c is None else index[c] for c in row) + '"')
    with open(path, "w") as f:
        f.write("/* XPM */\n")
        f.write("// Generated by tools/make_xpm_images.py; edit the script, not this file.\n")
        f.write("#pragma once\n\n")
        f.write("static const char* const %s[] = {\n" % name)
        f.write(",\n".join("    " + l for l in lines))
        f.write("};\n")


def flat_image(shader):
    pixels = rasterise(shader, antialias=False)
    palette = sorted({c for row in pixels for c in row if c is not None})
    return pixels, palette


IMAGES = [
    # file name, array name, shader, colours besides None, characters per pixel
    ("Self_MainFrm_XPM.xpm", "Self_MainFrm_XPM", brain_flat, 5, 1),
    ("MainFrm_WxToolButton1_XPM.xpm", "MainFrm_WxToolButton1_XPM", brain_with_arrow, 120, 2),
    ("MainFrm_WxToolButton2_XPM.xpm", "MainFrm_WxToolButton2_XPM", floppy, 254, 2),
    ("MainFrm_PrevButton_XPM.xpm", "MainFrm_PrevButton_XPM", round_button(True), 255, 2),
    ("MainFrm_NextButton_XPM.xpm", "MainFrm_NextButton_XPM", round_button(False), 255, 2),
    ("MainFrm_ProposeButton_XPM.xpm", "MainFrm_ProposeButton_XPM", proposal_button, 64, 2),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "app", "images")
    os.makedirs(out_dir, exist_ok=True)
    for file_name, name, shader, count, cpp in IMAGES:
        if cpp == 1:
            pixels, palette = flat_image(shader)
            if len(palette) != count:
                raise SystemExit("%s: %d colours, %d expected" % (name, len(palette), count))
        else:
            pixels, palette = quantise(rasterise(shader, antialias=True), count)
        write_xpm(os.path.join(out_dir, file_name), name, pixels, palette, cpp)
        print("%s: %d colours + None" % (file_name, len(palette)))


if __name__ == "__main__":
    main()
