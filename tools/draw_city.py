#!/usr/bin/env python3
"""Draws a built-in city source to a PNG picture, to look at what a source holds:

    tools/draw_city.py assets/sources/cities/paris.json build/cities/paris.png [scale]

Background in the theme's day colour; water and islands as the game's hull sees them (even-odd over every
outline that is not a decoration); each spawn area tinted in its own colour, darker where its density is higher,
with its candidate points (multiples of 50 inside it) as dots; a red cross marks any candidate point that stands
in water. Fixed stations are drawn as their shapes with their tags' first letters, the start area in green and
the preview window in grey. Not part of the build; needs only Python's standard library.
"""
import json
import math
import os
import struct
import sys
import zlib

PLANE_W, PLANE_H = 2048.0, 1536.0
PAD = 40.0

AREA_TINTS = [(236, 120, 90), (90, 150, 230), (120, 190, 90), (200, 120, 210), (230, 180, 60), (90, 200, 200),
              (160, 160, 160), (230, 90, 160)]


class Canvas:
    def __init__(self, scale, background):
        self.scale = scale
        self.w = int((PLANE_W + 2 * PAD) * scale)
        self.h = int((PLANE_H + 2 * PAD) * scale)
        self.px = bytearray(bytes(background) * (self.w * self.h))

    def to_px(self, x, y):
        return ((x + PLANE_W / 2 + PAD) * self.scale, (PLANE_H / 2 + PAD - y) * self.scale)

    def put(self, i, j, color, alpha=1.0):
        if 0 <= i < self.w and 0 <= j < self.h:
            k = (j * self.w + i) * 3
            if alpha >= 1.0:
                self.px[k:k + 3] = bytes(color)
            else:
                for n in range(3):
                    self.px[k + n] = int(self.px[k + n] * (1 - alpha) + color[n] * alpha)

    def fill_polygons(self, polygons, color, alpha=1.0):
        """Even-odd fill of all the polygons together (city units)."""
        polys = [[self.to_px(x, y) for x, y in p] for p in polygons]
        if not polys:
            return
        top = max(0, int(min(py for p in polys for _, py in p)))
        bottom = min(self.h - 1, int(max(py for p in polys for _, py in p)) + 1)
        for j in range(top, bottom + 1):
            y = j + 0.5
            xs = []
            for p in polys:
                n = len(p)
                for i in range(n):
                    (ax, ay), (bx, by) = p[i], p[(i + 1) % n]
                    if (ay > y) != (by > y):
                        xs.append(ax + (y - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for i in range(max(0, int(math.ceil(a - 0.5))), min(self.w - 1, int(math.floor(b - 0.5))) + 1):
                    self.put(i, j, color, alpha)

    def line(self, a, b, color, width=1.0):
        (ax, ay), (bx, by) = self.to_px(*a), self.to_px(*b)
        steps = int(max(abs(bx - ax), abs(by - ay))) + 1
        r = max(0, int(width / 2))
        for s in range(steps + 1):
            t = s / steps
            x, y = ax + (bx - ax) * t, ay + (by - ay) * t
            for di in range(-r, r + 1):
                for dj in range(-r, r + 1):
                    self.put(int(x) + di, int(y) + dj, color)

    def polyline(self, points, color, width=1.0, closed=False):
        pts = points + points[:1] if closed else points
        for a, b in zip(pts, pts[1:]):
            self.line(a, b, color, width)

    def disc(self, x, y, radius, color):
        cx, cy = self.to_px(x, y)
        r = radius * self.scale
        for j in range(int(cy - r) - 1, int(cy + r) + 2):
            for i in range(int(cx - r) - 1, int(cx + r) + 2):
                if (i + 0.5 - cx) ** 2 + (j + 0.5 - cy) ** 2 <= r * r:
                    self.put(i, j, color)

    def save(self, path):
        raw = b''.join(b'\x00' + bytes(self.px[j * self.w * 3:(j + 1) * self.w * 3]) for j in range(self.h))

        def chunk(kind, data):
            c = struct.pack('>I', len(data)) + kind + data
            return c + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)

        png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 2, 0, 0, 0))
        png += chunk(b'IDAT', zlib.compress(raw, 6)) + chunk(b'IEND', b'')
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(png)


def inside(poly, x, y):
    c = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            c = not c
        j = i
    return c


def station_shape(canvas, kind, x, y, r, color):
    kind = kind.upper()
    if kind == 'TRIANGLE':
        pts = [(x + r * math.cos(math.radians(90 + 120 * k)), y + r * math.sin(math.radians(90 + 120 * k)))
               for k in range(3)]
    elif kind == 'SQUARE':
        pts = [(x - r * 0.8, y - r * 0.8), (x - r * 0.8, y + r * 0.8), (x + r * 0.8, y + r * 0.8),
               (x + r * 0.8, y - r * 0.8)]
    elif kind in ('DIAMOND', 'GEM'):
        pts = [(x, y + r), (x + r, y), (x, y - r), (x - r, y)]
    elif kind in ('STAR', 'PENTAGON'):
        pts = [(x + r * math.cos(math.radians(90 + 72 * k)), y + r * math.sin(math.radians(90 + 72 * k)))
               for k in range(5)]
    else:
        pts = [(x + r * math.cos(2 * math.pi * k / 16), y + r * math.sin(2 * math.pi * k / 16)) for k in range(16)]
    canvas.fill_polygons([pts], (255, 255, 255))
    canvas.polyline(pts, color, 2, closed=True)


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    source_path, out_path = sys.argv[1], sys.argv[2]
    scale = float(sys.argv[3]) if len(sys.argv) > 3 else 0.5
    with open(source_path, encoding='utf-8') as f:
        source = json.load(f)
    root = os.path.join(os.path.dirname(os.path.abspath(source_path)), '..', '..')
    theme_path = os.path.join(root, 'Themes', source['theme'] + '.json')
    background, water_color = (244, 244, 244), (196, 222, 236)
    if os.path.exists(theme_path):
        with open(theme_path, encoding='utf-8') as f:
            theme = json.load(f)
        background = tuple(theme['backgroundColor']['day'])
        water_color = tuple(theme['waterColor']['internal']['day'])
    canvas = Canvas(scale, background)
    # The plane's edge.
    canvas.polyline([(-PLANE_W / 2, -PLANE_H / 2), (-PLANE_W / 2, PLANE_H / 2), (PLANE_W / 2, PLANE_H / 2),
                     (PLANE_W / 2, -PLANE_H / 2)], (200, 200, 200), 1, closed=True)
    outlines = [[tuple(p) for p in o['points']] for o in source['obstacles'] if not o.get('decoration')]
    for n, area in enumerate(source['cityAreas']):
        tint = AREA_TINTS[n % len(AREA_TINTS)]
        alpha = min(0.6, 0.25 * float(area.get('density', 1.0)))
        paths = [[tuple(p) for p in path['points']] for path in area.get('paths', [area])]
        canvas.fill_polygons(paths, tint, alpha)
    canvas.fill_polygons(outlines, water_color, 1.0)
    for o in source['obstacles']:
        if not o.get('decoration'):
            canvas.polyline([tuple(p) for p in o['points']], (120, 160, 190), 1, closed=True)
    wet = 0
    for n, area in enumerate(source['cityAreas']):
        tint = AREA_TINTS[n % len(AREA_TINTS)]
        paths = [[tuple(p) for p in path['points']] for path in area.get('paths', [area])]
        xs = [p[0] for path in paths for p in path]
        ys = [p[1] for path in paths for p in path]
        for gx in range(int(math.ceil(min(xs) / 50)), int(math.floor(max(xs) / 50)) + 1):
            for gy in range(int(math.ceil(min(ys) / 50)), int(math.floor(max(ys) / 50)) + 1):
                x, y = gx * 50.0, gy * 50.0
                if not any(inside(p, x, y) for p in paths):
                    continue
                if sum(1 for p in outlines if inside(p, x, y)) % 2:
                    wet += 1
                    canvas.line((x - 12, y - 12), (x + 12, y + 12), (220, 0, 0), 2)
                    canvas.line((x - 12, y + 12), (x + 12, y - 12), (220, 0, 0), 2)
                else:
                    canvas.disc(x, y, 4, tuple(int(c * 0.6) for c in tint))
    # The start area is the range of the view's origin (-1..1 across the world's free margin at the start zoom);
    # drawn as the world rectangle the first view's centre may fall in.
    start = source['startArea']
    zoom = source.get('zoom', {}).get('start', 1.35)
    fx, fy = (2048 - 1024 / zoom) / 2, (1536 - 768 / zoom) / 2
    (sx, sy), (sw, sh) = start['position'], start['size']
    sx, sy, sw, sh = sx * fx, sy * fy, sw * fx, sh * fy
    canvas.polyline([(sx, sy), (sx, sy + sh), (sx + sw, sy + sh), (sx + sw, sy)], (0, 160, 0), 2, closed=True)
    window = source['preview']['window']
    (wx, wy), (ww, wh) = window['position'], window['size']
    canvas.polyline([(wx, wy), (wx, wy + wh), (wx + ww, wy + wh), (wx + ww, wy)], (130, 130, 130), 1, closed=True)
    for station in source['stations']:
        if station.get('position'):
            x, y = station['position']
            station_shape(canvas, station['type'], x, y, 14, (20, 20, 24))
    canvas.save(out_path)
    print('%s: %d x %d, %d candidate points in water' % (out_path, canvas.w, canvas.h, wet))


if __name__ == '__main__':
    main()
