#!/usr/bin/env python3
"""Draws the map of a built-in city source from public coastline data: its water, islands and spawn areas.

Not part of the build. Run it by hand to (re)draw a city; it needs Debian's `gmt` and `gmt-gshhg-full`
packages (the build never does):

    tools/draw_city_map.py paris          # rewrites assets/sources/cities/paris.json
    tools/draw_city_map.py --all

The city's settings (projection centre, scale, rivers, texts, upgrades, schedule ...) are the table in
tools/city_maps.py. The water is the sea, lakes and river-lakes of the coastline data plus the chosen rivers
widened to a playable width, drawn on a grid of 8-unit cells, softened, traced into outlines at the half-way
level and simplified; islands become inverted obstacles that name their water as parent. The spawn areas are
50-unit cells whose centre stands on dry land with room for a station, grouped by the distance from the city's
centre into a dense core, four inner districts and the outer suburbs.

The city plane is 2048 x 1536 units, origin at the centre, y up; longitude is scaled by the cosine of the centre
latitude so that the map keeps its shape.
"""
import json
import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import city_maps  # noqa: E402

PLANE_W, PLANE_H = 2048.0, 1536.0
MARGIN = 160.0          # water is drawn this far past the plane's edge, so that outlines close outside it
CELL = 8.0              # water grid cell, in city units
AREA_CELL = 50.0        # spawn grid step (the game's candidate points are multiples of 50)
AREA_HALF_W, AREA_HALF_H = 975.0, 725.0
STATION_ROOM = 34.0     # distance a spawn point keeps from the water's edge

SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'assets', 'sources', 'cities')


class Projection:
    def __init__(self, lon0, lat0, span):
        self.lon0, self.lat0, self.span = lon0, lat0, span
        self.k = PLANE_W / (span * math.cos(math.radians(lat0)))   # units per degree of latitude
        self.kx = PLANE_W / span                                    # units per degree of longitude

    def to_plane(self, lon, lat):
        return ((lon - self.lon0) * self.kx, (lat - self.lat0) * self.k)

    def to_lonlat(self, x, y):
        return (self.lon0 + x / self.kx, self.lat0 + y / self.k)


def run(args):
    # From the temporary folder, so that gmt's session file does not land in the worktree.
    return subprocess.run(args, check=True, capture_output=True, text=True, cwd=tempfile.gettempdir()).stdout


# ---------------------------------------------------------------------------------------------------------------
# Water grid

class Grid:
    """Water fraction per node; node (r, c) sits at x = x0 + c * CELL, y = y0 - r * CELL."""

    def __init__(self, proj):
        self.proj = proj
        self.x0 = -PLANE_W / 2 - MARGIN
        self.y0 = PLANE_H / 2 + MARGIN
        self.cols = int((PLANE_W + 2 * MARGIN) / CELL) + 1
        self.rows = int((PLANE_H + 2 * MARGIN) / CELL) + 1
        self.v = [[0.0] * self.cols for _ in range(self.rows)]

    def xy(self, r, c):
        return (self.x0 + c * CELL, self.y0 - r * CELL)

    def load_coast(self, min_area_km2):
        lon_a, lat_b = self.proj.to_lonlat(self.x0, self.y0 - (self.rows - 1) * CELL)
        lon_b, lat_a = self.proj.to_lonlat(self.x0 + (self.cols - 1) * CELL, self.y0)
        dlon = CELL / self.proj.kx
        dlat = CELL / self.proj.k
        lon_b = lon_a + (self.cols - 1) * dlon
        lat_b = lat_a - (self.rows - 1) * dlat
        with tempfile.TemporaryDirectory() as tmp:
            grd = os.path.join(tmp, 'mask.nc')
            run(['gmt', 'grdlandmask', '-R%.8f/%.8f/%.8f/%.8f' % (lon_a, lon_b, lat_b, lat_a),
                 '-I%.10f/%.10f' % (dlon, dlat), '-Df', '-A%g' % min_area_km2, '-N1/0/1/0/1', '-G' + grd])
            text = run(['gmt', 'grd2xyz', grd, '-ZTLa'])
        values = [float(t) for t in text.split()]
        if len(values) != self.rows * self.cols:
            raise SystemExit('unexpected mask size %d, wanted %d x %d' % (len(values), self.rows, self.cols))
        for r in range(self.rows):
            row = self.v[r]
            base = r * self.cols
            for c in range(self.cols):
                row[c] = values[base + c]

    def paint_polyline(self, points, half_width):
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            lo_x, hi_x = min(ax, bx) - half_width, max(ax, bx) + half_width
            lo_y, hi_y = min(ay, by) - half_width, max(ay, by) + half_width
            c0 = max(0, int(math.floor((lo_x - self.x0) / CELL)))
            c1 = min(self.cols - 1, int(math.ceil((hi_x - self.x0) / CELL)))
            r0 = max(0, int(math.floor((self.y0 - hi_y) / CELL)))
            r1 = min(self.rows - 1, int(math.ceil((self.y0 - lo_y) / CELL)))
            dx, dy = bx - ax, by - ay
            ll = dx * dx + dy * dy or 1e-9
            for r in range(r0, r1 + 1):
                y = self.y0 - r * CELL
                row = self.v[r]
                for c in range(c0, c1 + 1):
                    x = self.x0 + c * CELL
                    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
                    px, py = ax + t * dx - x, ay + t * dy - y
                    if px * px + py * py <= half_width * half_width:
                        row[c] = 1.0

    def paint_polygon(self, points, value):
        """Fills a polygon given in plane units (even-odd) with a value: 1 water, 0 land."""
        ys = [p[1] for p in points]
        r0 = max(0, int((self.y0 - max(ys)) / CELL))
        r1 = min(self.rows - 1, int((self.y0 - min(ys)) / CELL) + 1)
        n = len(points)
        for r in range(r0, r1 + 1):
            y = self.y0 - r * CELL
            xs = []
            for i in range(n):
                (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
                if (ay > y) != (by > y):
                    xs.append(ax + (y - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                c0 = max(0, int(math.ceil((a - self.x0) / CELL)))
                c1 = min(self.cols - 1, int(math.floor((b - self.x0) / CELL)))
                for c in range(c0, c1 + 1):
                    self.v[r][c] = value

    def blur(self, passes):
        for _ in range(passes):
            src = self.v
            out = [row[:] for row in src]
            for r in range(1, self.rows - 1):
                a, b, c_ = src[r - 1], src[r], src[r + 1]
                o = out[r]
                for c in range(1, self.cols - 1):
                    o[c] = (a[c - 1] + a[c] + a[c + 1] + b[c - 1] + b[c] + b[c + 1] + c_[c - 1] + c_[c] +
                            c_[c + 1]) / 9.0
            self.v = out

    def contours(self):
        """Closed outlines at level 0.5; the grid is treated as land outside its border."""
        rows, cols = self.rows + 2, self.cols + 2

        def val(r, c):
            if r <= 0 or c <= 0 or r >= rows - 1 or c >= cols - 1:
                return 0.0
            return self.v[r - 1][c - 1]

        def point(edge):
            kind, r, c = edge
            if kind == 'h':      # between (r, c) and (r, c + 1)
                a, b = val(r, c), val(r, c + 1)
                t = (0.5 - a) / (b - a) if b != a else 0.5
                return (self.x0 + (c - 1 + t) * CELL, self.y0 - (r - 1) * CELL)
            a, b = val(r, c), val(r + 1, c)   # 'v': between (r, c) and (r + 1, c)
            t = (0.5 - a) / (b - a) if b != a else 0.5
            return (self.x0 + (c - 1) * CELL, self.y0 - (r - 1 + t) * CELL)

        links = {}

        def link(e1, e2):
            links.setdefault(e1, []).append(e2)
            links.setdefault(e2, []).append(e1)

        for r in range(rows - 1):
            for c in range(cols - 1):
                tl, tr = val(r, c) >= 0.5, val(r, c + 1) >= 0.5
                bl, br = val(r + 1, c) >= 0.5, val(r + 1, c + 1) >= 0.5
                case = (tl << 3) | (tr << 2) | (br << 1) | bl
                if case in (0, 15):
                    continue
                top, bottom, left, right = ('h', r, c), ('h', r + 1, c), ('v', r, c), ('v', r, c + 1)
                centre = (val(r, c) + val(r, c + 1) + val(r + 1, c) + val(r + 1, c + 1)) / 4 >= 0.5
                table = {
                    1: [(left, bottom)], 2: [(bottom, right)], 3: [(left, right)], 4: [(top, right)],
                    5: [(left, top), (bottom, right)] if centre else [(left, bottom), (top, right)],
                    6: [(top, bottom)], 7: [(left, top)], 8: [(left, top)], 9: [(top, bottom)],
                    10: [(left, bottom), (top, right)] if centre else [(left, top), (bottom, right)],
                    11: [(top, right)], 12: [(left, right)], 13: [(bottom, right)], 14: [(left, bottom)],
                }
                for a, b in table[case]:
                    link(a, b)
        loops = []
        seen = set()
        for start in links:
            if start in seen:
                continue
            loop = [start]
            seen.add(start)
            prev, cur = None, start
            while True:
                nxt = [e for e in links[cur] if e != prev]
                if not nxt:
                    break
                prev, cur = cur, nxt[0]
                if cur == start:
                    break
                if cur in seen:
                    break
                seen.add(cur)
                loop.append(cur)
            if len(loop) >= 3:
                loops.append([point(e) for e in loop])
        return loops


# ---------------------------------------------------------------------------------------------------------------
# Outline helpers

def signed_area(poly):
    s = 0.0
    for (ax, ay), (bx, by) in zip(poly, poly[1:] + poly[:1]):
        s += ax * by - bx * ay
    return s / 2


def inside(poly, x, y):
    c = False
    n = len(poly)
    j = n - 1
    for i in range(n):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            c = not c
        j = i
    return c


def simplify_open(points, tolerance):
    if len(points) < 3:
        return points
    keep = [False] * len(points)
    keep[0] = keep[-1] = True
    stack = [(0, len(points) - 1)]
    while stack:
        a, b = stack.pop()
        (x0, y0), (x1, y1) = points[a], points[b]
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy) or 1e-9
        worst, index = 0.0, -1
        for i in range(a + 1, b):
            d = abs(dy * (points[i][0] - x0) - dx * (points[i][1] - y0)) / length
            if d > worst:
                worst, index = d, i
        if index >= 0 and worst > tolerance:
            keep[index] = True
            stack.append((a, index))
            stack.append((index, b))
    return [p for p, k in zip(points, keep) if k]


def simplify_closed(poly, tolerance):
    far = max(range(len(poly)), key=lambda i: (poly[i][0] - poly[0][0]) ** 2 + (poly[i][1] - poly[0][1]) ** 2)
    a = simplify_open(poly[:far + 1], tolerance)
    b = simplify_open(poly[far:] + poly[:1], tolerance)
    return a[:-1] + b[:-1]


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1e-9
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / ll))
    return math.hypot(ax + t * dx - px, ay + t * dy - py)


class Water:
    """The final outlines, answering the questions the game's hull answers (even-odd over every outline)."""

    def __init__(self, outlines):
        self.outlines = outlines
        self.boxes = []
        for poly in outlines:
            xs = [p[0] for p in poly]
            ys = [p[1] for p in poly]
            self.boxes.append((min(xs), min(ys), max(xs), max(ys)))
        self.segments = []
        for poly in outlines:
            for a, b in zip(poly, poly[1:] + poly[:1]):
                self.segments.append((a[0], a[1], b[0], b[1]))
        self.buckets = {}
        for s in self.segments:
            for bx in range(int(math.floor(min(s[0], s[2]) / 100)), int(math.floor(max(s[0], s[2]) / 100)) + 1):
                for by in range(int(math.floor(min(s[1], s[3]) / 100)),
                                int(math.floor(max(s[1], s[3]) / 100)) + 1):
                    self.buckets.setdefault((bx, by), []).append(s)

    def is_water(self, x, y):
        wet = False
        for poly, (x0, y0, x1, y1) in zip(self.outlines, self.boxes):
            if x0 <= x <= x1 and y0 <= y <= y1 and inside(poly, x, y):
                wet = not wet
        return wet

    def clearance(self, x, y, limit=200.0):
        best = limit
        reach = int(math.ceil(limit / 100))
        cx, cy = int(math.floor(x / 100)), int(math.floor(y / 100))
        for bx in range(cx - reach, cx + reach + 1):
            for by in range(cy - reach, cy + reach + 1):
                for s in self.buckets.get((bx, by), ()):
                    best = min(best, segment_distance(x, y, *s))
        return best

    def dry(self, x, y, room=STATION_ROOM):
        return not self.is_water(x, y) and self.clearance(x, y) >= room


# ---------------------------------------------------------------------------------------------------------------
# Drawing a city

def river_segments(proj, region, levels):
    lon_a, lon_b, lat_a, lat_b = region
    text = run(['gmt', 'coast', '-R%.6f/%.6f/%.6f/%.6f' % (lon_a, lon_b, lat_a, lat_b), '-Df', '-Ia', '-M',
                '--FORMAT_FLOAT_OUT=%.7f'])
    segments, current, keep = [], None, False
    for line in text.splitlines():
        if line.startswith('>'):
            level = int(line.rsplit('Level', 1)[1]) if 'Level' in line else 0
            keep = level in levels
            current = []
            if keep:
                segments.append(current)
            continue
        if keep:
            parts = line.split()
            if len(parts) >= 2:
                current.append(proj.to_plane(float(parts[0]), float(parts[1])))
    hw, hh = PLANE_W / 2 + MARGIN, PLANE_H / 2 + MARGIN
    out = []
    for s in segments:
        if len(s) > 1 and any(abs(x) <= hw and abs(y) <= hh for x, y in s):
            out.append(s)
    return out


def draw_water(settings):
    proj = Projection(settings['lon'], settings['lat'], settings['span'])
    grid = Grid(proj)
    grid.load_coast(settings.get('minAreaKm2', 0.05))
    region_corner_a = proj.to_lonlat(-PLANE_W / 2 - MARGIN, -PLANE_H / 2 - MARGIN)
    region_corner_b = proj.to_lonlat(PLANE_W / 2 + MARGIN, PLANE_H / 2 + MARGIN)
    region = (region_corner_a[0], region_corner_b[0], region_corner_a[1], region_corner_b[1])
    rivers = settings.get('rivers')
    if rivers:
        for s in river_segments(proj, region, set(rivers['levels'])):
            grid.paint_polyline(s, rivers['halfWidth'])
    # Water the coastline data lacks at city scale (tidal reaches, wide river stretches, man-made lakes), traced
    # by hand along the real banks: [lon, lat] points and a half width in city units.
    for extra in settings.get('extraWater', []):
        grid.paint_polyline([proj.to_plane(lon, lat) for lon, lat in extra['lonlat']], extra['halfWidth'])
    for fill in settings.get('fillLand', []):
        grid.paint_polygon(fill, 0.0)
    grid.blur(settings.get('blur', 2))
    loops = grid.contours()
    min_area = settings.get('minWaterArea', 2500.0)
    loops = [simplify_closed(l, settings.get('tolerance', 3.0)) for l in loops if abs(signed_area(l)) >= min_area]
    loops = [l for l in loops if len(l) >= 3]
    # Nesting: an outline inside an odd number of others is an island.
    depth = []
    for i, l in enumerate(loops):
        x, y = l[0]
        depth.append(sum(1 for j, m in enumerate(loops) if j != i and inside(m, x, y)))
    order = sorted(range(len(loops)), key=lambda i: -abs(signed_area(loops[i])))
    obstacles = []
    index_of = {}
    waters = [i for i in order if depth[i] % 2 == 0]
    for i in waters:
        index_of[i] = len(obstacles)
        obstacles.append({"name": "water%d" % len(obstacles), "visual": True, "cornerRadius": 10,
                          "points": [[round(x, 1), round(y, 1)] for x, y in loops[i]]})
    names = settings.get('waterNames', [])
    for k, name in enumerate(names[:len(obstacles)]):
        obstacles[k]["name"] = name
    islands = []
    for i in order:
        if depth[i] % 2 == 0:
            continue
        x, y = loops[i][0]
        parents = [j for j in waters if inside(loops[j], x, y)]
        if not parents:
            continue
        parent = min(parents, key=lambda j: abs(signed_area(loops[j])))
        islands.append({"name": "island%d" % len(islands), "visual": True, "inverted": True, "cornerRadius": 10,
                        "parent": index_of[parent],
                        "points": [[round(x, 1), round(y, 1)] for x, y in loops[i]]})
    # Islands follow all water (each names its parent); the hull fills each water with its own islands cut out.
    return obstacles + islands


def water_of(obstacles):
    return Water([[tuple(p) for p in o["points"]] for o in obstacles])


def strips(cells):
    """Groups 50-unit cells (given by centre) into vertical strips: one rectangle per run in a column."""
    by_col = {}
    for x, y in cells:
        by_col.setdefault(x, []).append(y)
    paths = []
    for x in sorted(by_col):
        ys = sorted(by_col[x])
        start = prev = ys[0]
        for y in ys[1:] + [None]:
            if y is not None and y == prev + AREA_CELL:
                prev = y
                continue
            h = AREA_CELL / 2
            paths.append({"points": [[x - h, start - h], [x - h, prev + h], [x + h, prev + h], [x + h, start - h]]})
            if y is not None:
                start = prev = y
    return paths


def make_areas(settings, water, excluded):
    cx, cy = settings.get('centre', [0, 0])
    core, inner = settings.get('radii', [380, 720])
    specials = settings['special']
    # Second centres (a downtown across the water, an old town): [lon, lat, radius in city units].
    proj = Projection(settings['lon'], settings['lat'], settings['span']) if 'lon' in settings else None
    hubs = [proj.to_plane(lon, lat) + (r,) for lon, lat, r in settings.get('hubs', [])] if proj else []
    cells = {}
    nx = int(AREA_HALF_W // AREA_CELL)
    ny = int(AREA_HALF_H // AREA_CELL)
    for i in range(-nx, nx + 1):
        for j in range(-ny, ny + 1):
            x, y = i * AREA_CELL, j * AREA_CELL
            if not water.dry(x, y) or (x, y) in excluded:
                continue
            d = math.hypot((x - cx) / settings.get('stretch', [1, 1])[0], (y - cy) / settings.get('stretch', [1, 1])[1])
            if d < core or any(math.hypot(x - hx, y - hy) < hr for hx, hy, hr in hubs):
                name = 'central'
            elif d < inner:
                a = math.degrees(math.atan2(y - cy, x - cx)) % 360
                name = ['east', 'north', 'west', 'south'][int(((a + 45) % 360) // 90)]
            else:
                name = 'outer'
            cells.setdefault(name, []).append((x, y))
    spawns = {
        'central': [{"type": "SPECIAL", "weight": 3.0, "maximum": 2}, {"type": "SQUARE", "weight": 2.0},
                    {"type": "STANDARD", "weight": 1.0}],
        'north': [{"type": "SPECIAL", "weight": 0.6, "maximum": 1, "activeDay": 8}, {"type": "CIRCLE", "weight": 2.0},
                  {"type": "STANDARD", "weight": 1.0}],
        'south': [{"type": "SPECIAL", "weight": 0.6, "maximum": 1, "activeDay": 8},
                  {"type": "TRIANGLE", "weight": 1.5}, {"type": "STANDARD", "weight": 1.0}],
        'east': [{"type": "SPECIAL", "weight": 0.5, "maximum": 1, "activeDay": 10}, {"type": "CIRCLE", "weight": 1.8},
                 {"type": "STANDARD", "weight": 1.0}],
        'west': [{"type": "SPECIAL", "weight": 0.5, "maximum": 1, "activeDay": 10},
                 {"type": "TRIANGLE", "weight": 1.6}, {"type": "STANDARD", "weight": 1.0}],
        'outer': [{"type": "CIRCLE", "weight": 2.5}, {"type": "TRIANGLE", "weight": 1.2},
                  {"type": "SQUARE", "weight": 0.4, "maximum": 2},
                  {"type": "SPECIAL", "weight": 0.3, "maximum": 1, "activeDay": 15}],
    }
    density = {'central': settings.get('coreDensity', 1.3), 'north': 1.0, 'south': 1.0, 'east': 1.0, 'west': 1.0,
               'outer': settings.get('outerDensity', 0.8)}
    areas = []
    for name in ['central', 'north', 'east', 'south', 'west', 'outer']:
        if len(cells.get(name, [])) < 2:
            continue
        areas.append({"name": name, "density": density[name], "stationSpawns": spawns[name],
                      "paths": strips(cells[name])})
    if not specials:
        for a in areas:
            a["stationSpawns"] = [s for s in a["stationSpawns"] if s["type"] != "SPECIAL"]
    return areas


def nearest_dry(water, x, y, room=48.0):
    best = None
    for r in range(0, 400, 10):
        for k in range(max(1, r // 5)):
            a = 2 * math.pi * k / max(1, r // 5)
            px, py = round(x + r * math.cos(a)), round(y + r * math.sin(a))
            if water.dry(px, py, room):
                return [px, py]
    return best


def schedule_for(settings):
    s = ["SPECIAL"] if settings['special'] else []
    steps = [
        {"numDays": 3, "randomness": 0.2, "types": ["CIRCLE", "TRIANGLE", "CIRCLE"]},
        {"numDays": 4, "randomness": 0.3, "types": ["SQUARE", "CIRCLE", "TRIANGLE", "CIRCLE"]},
        {"numDays": 7, "randomness": 0.4, "types": s + ["CIRCLE", "TRIANGLE", "CIRCLE", "SQUARE", "CIRCLE"]},
        {"numDays": 7, "randomness": 0.5, "types": ["CIRCLE", "TRIANGLE", "CIRCLE", "SQUARE", "CIRCLE", "TRIANGLE"] + s},
        {"numDays": 7, "randomness": 0.6,
         "types": ["CIRCLE", "CIRCLE", "TRIANGLE", "SQUARE", "CIRCLE", "TRIANGLE", "CIRCLE"] + s},
    ]
    pace = settings.get('pace', 0)   # extra stations per week in the later steps: busier cities grow faster
    for step in steps[3:]:
        step["types"] += ["CIRCLE", "TRIANGLE"][:pace]
    return steps



def start_area(cx, cy, width, height, start_zoom):
    """The game's start area: the range of the view's origin, each axis -1..1 across the world's free margin at
    the start zoom (the world is 2048 x 1536, the view 1024 x 768 at zoom 1). Given in world units around the
    first view's centre (cx, cy)."""
    fx, fy = (2048 - 1024 / start_zoom) / 2, (1536 - 768 / start_zoom) / 2
    def f(v, free):
        return round(max(-1.0, min(1.0, v / free)), 3)
    x0, y0 = f(cx - width / 2, fx), f(cy - height / 2, fy)
    x1, y1 = f(cx + width / 2, fx), f(cy + height / 2, fy)
    return {"position": [x0, y0], "size": [round(x1 - x0, 3), round(y1 - y0, 3)]}

def build_source(settings, obstacles, excluded):
    water = water_of(obstacles)
    areas = make_areas(settings, water, excluded)
    cx, cy = settings.get('centre', [0, 0])
    first = settings.get('firstStations', [[-150, 120], [200, -150], [60, 200]])
    stations = []
    for (tag, shape), (x, y) in zip([("first.circle", "CIRCLE"), ("first.triangle", "TRIANGLE"),
                                     ("first.square", "SQUARE")], first):
        at = nearest_dry(water, cx + x, cy + y)
        stations.append({"tag": tag, "type": shape, "position": at})
    stations += settings.get('extraStations', [])
    for st in stations:
        if st.get('position') and not water.dry(st['position'][0], st['position'][1], 20):
            st['position'] = nearest_dry(water, st['position'][0], st['position'][1], 30)
    preview_extra = [nearest_dry(water, cx - 300, cy - 120), nearest_dry(water, cx + 320, cy + 120)]
    preview_stations = [{"type": s["type"], "position": s["position"]} for s in stations[:3]]
    preview_stations += [{"type": "CIRCLE", "position": p} for p in preview_extra]
    crossings = settings.get('crossings', 3)
    locos = settings.get('locomotives', [{"type": "Locomotive", "count": 1, "weight": 1.0, "week": 1}])
    group1 = [{"type": "Line", "count": 1, "max": settings.get('lineCount', 7) - 3, "weight": 1.0, "week": 1},
              {"type": "Carriage", "count": 1, "weight": 1.0, "week": 1},
              {"type": "Crossing", "count": 2, "weight": 0.8 + 0.1 * (crossings - 3), "week": 1},
              {"type": "Interchange", "count": 1, "max": 3, "weight": 0.6, "week": 3}]
    group1 += settings.get('extraUpgrades', [])
    initial = ["Line"] * 3 + [l["type"] for l in locos[:1]] * 3 + ["Crossing"] * crossings
    initial += settings.get('extraInitial', [])
    sx, sy = settings.get('startArea', [240, 180])
    source = {
        "id": settings['id'],
        "cacheId": settings['id'],
        "nameId": settings['nameId'],
        "countryId": settings['countryId'],
        "descriptionId": settings['descriptionId'],
        "theme": settings['theme'],
        "order": settings['order'],
        "disabled": False,
        "localeId": settings['localeId'],
        "requiredAchievements": settings['requiredAchievements'],
        "leaderboardName": settings.get('leaderboardName'),
        "lineCount": settings.get('lineCount', 7),
        "crossingStyle": settings.get('crossingStyle', 'Tunnel'),
        "origin": [cx, cy],
        "startArea": start_area(cx, cy, sx, sy, settings.get('zoom', {}).get('start', 1.35)),
        "zoom": settings.get('zoom', {"start": 1.35, "end": 0.72, "earlyZoom": 1.0, "lateZoom": 1.1, "delay": 2,
                                  "duration": 63}),
        "fade": {"offset": 0.25, "duration": 0.25},
        "upgrades": {"initial": initial, "unlocks": [locos, group1]},
        "stations": stations,
        "points": {"centre": [cx, cy]},
        "trainDefinition": settings.get('trainDefinition', 'default'),
        "stationCapacity": settings.get('stationCapacity', 6),
        "interchangeCapacity": settings.get('interchangeCapacity', 18),
        "stationSeparationScale": settings.get('stationSeparationScale', 1.0),
        "quickEmbark": settings.get('quickEmbark', False),
        "passengerSpawnScale": settings.get('passengerSpawnScale', 1.0),
        "transitions": [
            {"id": "menu-game", "points": [[cx - 1500, cy + 1100], [cx - 1000, cy + 800], [cx - 550, cy + 420],
                                           [cx - 200, cy + 140], [cx, cy]], "rotationDuration": 0.66},
            {"id": "menu-pause", "points": [[cx - 600, cy + 500], [cx - 380, cy + 300], [cx - 180, cy + 130],
                                            [cx - 60, cy + 40], [cx, cy]], "duration": 1.6,
             "rotationDuration": 0.66}],
        "stationSpawns": {"cooldown": settings.get('cooldown', 6), "special": settings['special'],
                          "schedule": settings.get('schedule') or schedule_for(settings)},
        "cityAreas": areas,
        "obstacles": obstacles,
        "transitionShapes": [],
        "audioLoadoutId": settings['audioLoadoutId'],
        "preview": {"window": {"position": [cx - 420, cy - 300], "size": [840, 630]},
                    "stations": preview_stations,
                    "lines": [{"colorIndex": 0, "stations": [3, 0, 2, 4]}, {"colorIndex": 1, "stations": [0, 1]}]},
    }
    if settings.get('baseCityId'):
        source = {**{k: source[k] for k in ("id", "cacheId")}, "baseCityId": settings['baseCityId'],
                  **{k: v for k, v in source.items() if k not in ("id", "cacheId")}}
    if source["leaderboardName"] is None:
        del source["leaderboardName"]
    return source


def write_source(source, path):
    """One key per line at the top level, each list element of the long lists on its own line."""
    out = ['{']
    keys = list(source.keys())
    for n, key in enumerate(keys):
        value = source[key]
        comma = ',' if n + 1 < len(keys) else ''
        if key in ('cityAreas', 'obstacles', 'stations') and value:
            out.append('  "%s": [' % key)
            for m, item in enumerate(value):
                out.append('    ' + json.dumps(item, ensure_ascii=False) + (',' if m + 1 < len(value) else ''))
            out.append('  ]' + comma)
        else:
            out.append('  "%s": %s%s' % (key, json.dumps(value, ensure_ascii=False), comma))
    out.append('}')
    with open(path, 'w', encoding='utf-8') as f:
        f.write('\n'.join(out) + '\n')


def hull_wet_points(path):
    """Candidate points that the game's own obstacle hull counts as water (tools/citywetpoints.cpp)."""
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'build', 'test')
    tool = os.environ.get('QUELMIR_WETPOINTS', os.path.join(root, 'tools', 'quelmir-citywetpoints'))
    resources = os.environ.get('QUELMIR_RESOURCES', os.path.join(root, 'resources'))
    if not os.path.exists(tool):
        print('warning: %s not built; the spawn areas are not checked against the hull' % tool)
        return set()
    out = run([os.path.abspath(tool), os.path.abspath(path), os.path.abspath(resources)])
    return {(float(a), float(b)) for a, b in (line.split() for line in out.splitlines() if line.strip())}


def draw(city_id):
    settings = city_maps.settings(city_id)
    if settings.get('copyWaterOf'):
        with open(os.path.join(SOURCE_DIR, settings['copyWaterOf'] + '.json'), encoding='utf-8') as f:
            obstacles = json.load(f)['obstacles']
        obstacles = settings.get('alterWater', lambda o: o)(obstacles)
    else:
        obstacles = draw_water(settings)
    path = os.path.join(SOURCE_DIR, city_id + '.json')
    excluded = set()
    for _ in range(4):
        source = build_source(settings, obstacles, excluded)
        if settings.get('finish'):
            source = settings['finish'](source, water_of(obstacles))
        write_source(source, path)
        wet = hull_wet_points(path)
        if not wet:
            break
        print('%s: the hull counts %d candidate points as water; leaving them out' % (city_id, len(wet)))
        excluded |= wet
    print('%s: %d obstacles, %d areas' % (city_id, len(source['obstacles']), len(source['cityAreas'])))


def main():
    ids = city_maps.ALL if sys.argv[1:] == ['--all'] else sys.argv[1:]
    if not ids:
        raise SystemExit(__doc__)
    for city_id in ids:
        draw(city_id)


if __name__ == '__main__':
    main()
