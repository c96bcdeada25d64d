#!/usr/bin/env python3
"""Draws the water outlines of the built-in city sources once, by hand, from public coastline data.

Not part of the build. Run it only to redraw a city's water:

    gmt coast -R-1.0/0.4/51.3/51.7 -Df -Ia -M > thames.txt     # Debian packages gmt, gmt-gshhg-full
    tools/draw_city_water.py thames.txt > water.json

It joins the river polylines of the dump, projects them onto a city plane (2048 x 1536 units, origin at the
centre, y up, equirectangular about the centre latitude), simplifies them (Douglas-Peucker), widens them to a
playable width and prints the closed outlines as JSON, ready to paste into assets/sources/cities/<id>.json.
"""
import json
import math
import sys

PLANE_W, PLANE_H = 2048.0, 1536.0


def read_segments(path):
    segments, current = [], None
    for line in open(path):
        if line.startswith('>'):
            current = []
            segments.append(current)
            continue
        parts = line.split()
        if len(parts) >= 2 and current is not None:
            current.append((float(parts[0]), float(parts[1])))
    return [s for s in segments if len(s) > 1]


def join(segments):
    """Chains segments whose ends meet into the longest polyline."""
    segments = [list(s) for s in segments]
    best = []
    while segments:
        chain = segments.pop(0)
        grown = True
        while grown:
            grown = False
            for s in segments:
                if math.dist(s[0], chain[-1]) < 1e-6:
                    chain += s[1:]
                elif math.dist(s[-1], chain[0]) < 1e-6:
                    chain = s[:-1] + chain
                else:
                    continue
                segments.remove(s)
                grown = True
                break
        if len(chain) > len(best):
            best = chain
    return best


def project(points, lon0, lat0, lon_span):
    k = PLANE_W / (lon_span * math.cos(math.radians(lat0)))
    c = math.cos(math.radians(lat0))
    return [((lon - lon0) * c * k, (lat - lat0) * k) for lon, lat in points]


def simplify(points, tolerance):
    if len(points) < 3:
        return points
    (x0, y0), (x1, y1) = points[0], points[-1]
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy) or 1e-9
    worst, index = 0.0, 0
    for i in range(1, len(points) - 1):
        d = abs(dy * (points[i][0] - x0) - dx * (points[i][1] - y0)) / length
        if d > worst:
            worst, index = d, i
    if worst <= tolerance:
        return [points[0], points[-1]]
    return simplify(points[:index + 1], tolerance)[:-1] + simplify(points[index:], tolerance)


def clip_to(points, margin):
    """Keeps the run of the polyline inside the plane grown by `margin`, plus one point beyond each end."""
    hw, hh = PLANE_W / 2 + margin, PLANE_H / 2 + margin
    inside = [abs(x) <= hw and abs(y) <= hh for x, y in points]
    if True not in inside:
        return []
    first = inside.index(True)
    last = len(inside) - 1 - inside[::-1].index(True)
    return points[max(0, first - 1):min(len(points), last + 2)]


def widen(points, half_width_at):
    """Closed outline of the polyline widened to both sides; half_width_at(t) gives the half width at t in 0..1."""
    left, right = [], []
    n = len(points)
    for i, (x, y) in enumerate(points):
        normals = []
        for a, b in ((i - 1, i), (i, i + 1)):
            if 0 <= a and b < n:
                dx, dy = points[b][0] - points[a][0], points[b][1] - points[a][1]
                d = math.hypot(dx, dy)
                normals.append((-dy / d, dx / d))
        nx = sum(v[0] for v in normals)
        ny = sum(v[1] for v in normals)
        d = math.hypot(nx, ny)
        nx, ny = nx / d, ny / d
        # Mitre: keep the width across a bend, limited so that sharp bends do not spike.
        cos_half = max(0.5, abs(nx * normals[0][0] + ny * normals[0][1]))
        w = half_width_at(i / (n - 1)) / cos_half
        left.append((x + nx * w, y + ny * w))
        right.append((x - nx * w, y - ny * w))
    return left + right[::-1]


def main():
    segments = read_segments(sys.argv[1])
    lon0 = float(sys.argv[2]) if len(sys.argv) > 2 else -0.10
    lat0 = float(sys.argv[3]) if len(sys.argv) > 3 else 51.50
    span = float(sys.argv[4]) if len(sys.argv) > 4 else 0.40
    tolerance = float(sys.argv[5]) if len(sys.argv) > 5 else 4.0
    w0 = float(sys.argv[6]) if len(sys.argv) > 6 else 18.0
    w1 = float(sys.argv[7]) if len(sys.argv) > 7 else 24.0
    river = join(segments)
    river = clip_to(project(river, lon0, lat0, span), 150.0)
    river = simplify(river, tolerance)
    outline = widen(river, lambda t: w0 + (w1 - w0) * t)
    print(json.dumps({"centreline": [[round(x, 1), round(y, 1)] for x, y in river],
                      "points": [[round(x, 1), round(y, 1)] for x, y in outline]}))


if __name__ == '__main__':
    main()
