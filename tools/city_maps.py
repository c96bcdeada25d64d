"""Settings of every built-in city drawn by tools/draw_city_map.py: where the map lies on the globe and how the
game plays on it. Coordinates of stations, centres and extra water are city units (see draw_city_map.py)."""

# Display order of the playable cities (the edition moves its own cities to the end).
ORDER = ["london", "paris", "nyc", "berlin", "melbourne", "hongkong", "barcelona", "osaka", "stockholm",
         "stpetersburg", "montreal", "sanfrancisco", "saopaulo", "seoul", "washingtondc", "singapore", "cairo",
         "istanbul", "shanghai", "guangzhou", "mumbai", "auckland", "chicago", "chongqing"]


def unlocks(city_id, previous, own=None):
    """Classic, zen and sandbox open with the previous city's first achievement; extreme with the city's own."""
    before = [previous + "1"] if previous else []
    return {"CLASSIC": before, "ZEN": before, "EXTREME": [(own or city_id) + "1"], "SANDBOX": []}


def common(name_id, country, theme, locale, board, audio, special, **kw):
    d = dict(nameId=name_id, countryId=country, descriptionId=name_id + "_DESCRIPTION", theme=theme,
             localeId=locale, leaderboardName=board, audioLoadoutId=audio, special=special)
    d.update(kw)
    return d


TRAM = {"type": "Tram", "count": 1, "weight": 0.8, "week": 2}
FAST = {"type": "Shinkansen", "count": 1, "weight": 0.6, "week": 3}
LOCO = {"type": "Locomotive", "count": 1, "weight": 1.0, "week": 1}
# Older eras: slower trains, fewer lines, a smaller built-up core and sparser suburbs, a gentler zoom.
ERA_ZOOM = {"start": 1.3, "end": 0.78, "earlyZoom": 1.0, "lateZoom": 1.0, "delay": 2, "duration": 56}

HUDSON = {"halfWidth": 40, "lonlat": [[-74.02, 40.755], [-74.005, 40.775], [-73.985, 40.80], [-73.962, 40.83],
                                     [-73.947, 40.86], [-73.935, 40.89], [-73.925, 40.93]]}

SPECS = {
    "auckland": common("AUCKLAND", "NEW_ZEALAND", "hop", "en_GB", "Auckland", "auckland",
                       ["PENTAGON", "STAR", "WEDGE"], lon=174.7650, lat=-36.8650, span=0.34,
                       crossingStyle="Bridge", crossings=4, waterNames=["hauraki-gulf", "manukau"],
                       firstStations=[[-120, 150], [150, -160], [60, 40]], outerDensity=0.75),
    "barcelona": common("BARCELONA", "SPAIN", "collserola", "ca", "Barcelona", "barcelona",
                        ["DIAMOND", "GEM", "STAR"], lon=2.1700, lat=41.3950, span=0.24,
                        rivers={"levels": [1], "halfWidth": 9}, centre=[0, -60], lineCount=8,
                        waterNames=["mediterranean"]),
    "berlin": common("BERLIN", "GERMANY", "bvg", "de", "Berlin", "berlin", ["CROSS", "DIAMOND", "STAR", "PENTAGON"],
                     lon=13.4000, lat=52.5150, span=0.42, rivers={"levels": [1, 2], "halfWidth": 11},
                     lineCount=8, minWaterArea=3500.0, hubs=[[13.33, 52.505, 200]]),
    "cairo": common("CAIRO", "EGYPT", "giza", "ar", "Cairo", "cairo", ["PENTAGON", "GEM", "WEDGE"],
                    lon=31.2300, lat=30.0450, span=0.30, rivers={"levels": [1], "halfWidth": 22},
                    crossingStyle="Bridge", passengerSpawnScale=1.05, waterNames=["nile"], hubs=[[31.21, 30.01, 180]]),
    "guangzhou": common("GUANGZHOU", "CHINA", "zhujiang", "zh_CN", "Guangzhou", "hongkong",
                        ["DIAMOND", "EGG", "STAR"], lon=113.3000, lat=23.1150, span=0.36,
                        rivers={"levels": [1, 2], "halfWidth": 15}, crossingStyle="Bridge", crossings=4,
                        lineCount=8, hubs=[[113.33, 23.135, 200]]),
    "hongkong": common("HONG_KONG", "CHINA", "octopus", "zh_HK", "Hong Kong", "hongkong",
                       ["CROSS", "EGG", "GEM", "STAR"], lon=114.1750, lat=22.3000, span=0.30, crossings=4,
                       quickEmbark=True, centre=[0, 0], lineCount=8, waterNames=["victoria-harbour"],
                       firstStations=[[-150, -180], [60, 150], [200, 160]], coreDensity=1.45),
    "istanbul": common("ISTANBUL", "TURKEY", "link", "tr", "Istanbul", "istanbul", ["CROSS", "DIAMOND", "WEDGE"],
                       lon=29.0000, lat=41.0350, span=0.30, crossingStyle="Bridge", crossings=4,
                       waterNames=["bosphorus"], firstStations=[[-200, 120], [230, 60], [-150, -120]], hubs=[[29.03, 40.99, 200]]),
    "melbourne": common("MELBOURNE", "AUSTRALIA", "myki", "en_GB", "Melbourne", "melbourne",
                        ["DIAMOND", "PENTAGON", "STAR"], lon=144.9600, lat=-37.8250, span=0.36,
                        rivers={"levels": [1, 2], "halfWidth": 10}, crossingStyle="Bridge",
                        locomotives=[LOCO, TRAM], centre=[0, 40], waterNames=["port-phillip"],
        extraWater=[{"halfWidth": 9, "lonlat": [[145.15, -37.785], [145.10, -37.79], [145.07, -37.80], [145.04, -37.815], [145.01, -37.828], [144.99, -37.826], [144.975, -37.821], [144.96, -37.821], [144.945, -37.824], [144.925, -37.827], [144.908, -37.835], [144.9, -37.848], [144.905, -37.862]]}], outerDensity=0.75),
    "montreal": common("MONTREAL", "CANADA", "opus", "fr", "Montreal", "montreal", ["CROSS", "PENTAGON", "STAR"],
                       lon=-73.6000, lat=45.5200, span=0.36, rivers={"levels": [1], "halfWidth": 14},
                       crossingStyle="Bridge", crossings=4, centre=[80, -40]),
    "mumbai": common("MUMBAI", "INDIA", "thane", "hi", "Mumbai", "mumbai", ["DIAMOND", "EGG", "WEDGE"],
                     lon=72.8650, lat=19.0300, span=0.34, crossingStyle="Bridge", passengerSpawnScale=1.1,
                     stretch=[0.6, 1.3], centre=[-60, -60], pace=1, waterNames=["arabian-sea"], coreDensity=1.4, hubs=[[72.865, 19.065, 180]]),
    "nyc": common("NEW_YORK_CITY", "USA", "subway", "en_US", "New York City", "nyc",
                  ["CROSS", "DIAMOND", "PENTAGON", "STAR"], lon=-73.9700, lat=40.7450, span=0.34, crossings=4,
                  lineCount=8, centre=[-40, -60], stretch=[0.7, 1.3], pace=1, waterNames=["harbour"],
                  firstStations=[[-60, 120], [200, -60], [-40, -160]],
        extraWater=[HUDSON], coreDensity=1.4, hubs=[[-73.99, 40.693, 200], [-73.945, 40.745, 150]]),
    "nyc1972": common("NEW_YORK_CITY_1972", "USA", "subway1972", "en_US", "New York City 1972", "nyc1972",
                      ["CROSS", "DIAMOND"], baseCityId="nyc", copyWaterOf="nyc", trainDefinition="small",
                      lineCount=6, crossings=3, centre=[-40, -60], stretch=[0.7, 1.3], zoom=ERA_ZOOM,
                      firstStations=[[-60, 120], [200, -60], [-40, -160]],
                      requiredAchievements={"CLASSIC": ["nyc2"], "ZEN": ["nyc2"], "EXTREME": ["nyc1"],
                                            "SANDBOX": []},
        extraWater=[HUDSON], outerDensity=0.75),
    "osaka": common("OSAKA", "JAPAN", "kansai", "ja", "Osaka", "osaka", ["DIAMOND", "GEM", "PENTAGON"],
                    lon=135.4900, lat=34.6900, span=0.30, rivers={"levels": [1, 2], "halfWidth": 12},
                    quickEmbark=True, locomotives=[LOCO, FAST], lineCount=8, centre=[60, 0],
                    waterNames=["osaka-bay"]),
    "paris": common("PARIS", "FRANCE", "veldra", "fr", "Paris", "paris", ["DIAMOND", "STAR", "PENTAGON", "GEM"],
                    lon=2.3470, lat=48.8580, span=0.30, rivers={"levels": [1], "halfWidth": 15}, lineCount=8,
                    waterNames=["seine"], hubs=[[2.238, 48.892, 150]]),
    "paris1937": common("PARIS_1937", "FRANCE", "veldra1937", "fr", "Paris 1937", "paris1937",
                        ["DIAMOND", "STAR"], baseCityId="paris", copyWaterOf="paris", trainDefinition="small",
                        lineCount=6, crossingStyle="Bridge", zoom=ERA_ZOOM,
                        requiredAchievements={"CLASSIC": ["paris2"], "ZEN": ["paris2"], "EXTREME": ["paris1"],
                                              "SANDBOX": []}, radii=[330, 620], outerDensity=0.7),
    "sanfrancisco": common("SAN_FRANCISCO", "USA", "clipper", "en_US", "San Francisco", "sanfrancisco",
                           ["CROSS", "GEM", "STAR"], lon=-122.3400, lat=37.7900, span=0.42, crossings=4,
                           centre=[-200, 0], waterNames=["bay"],
                           firstStations=[[-120, 80], [230, 40], [-60, -140]], hubs=[[-122.27, 37.805, 220]]),
    "seoul": common("SEOUL", "SOUTH_KOREA", "han", "ko", "Seoul", "seoul", ["DIAMOND", "EGG", "STAR"],
                    lon=126.9800, lat=37.5400, span=0.38, rivers={"levels": [1], "halfWidth": 20},
                    crossingStyle="Bridge", crossings=4, lineCount=8, centre=[0, 80], waterNames=["han"],
        extraWater=[{"halfWidth": 30, "lonlat": [[127.18, 37.565], [127.12, 37.55], [127.09, 37.535], [127.06, 37.523], [127.02, 37.518], [126.99, 37.514], [126.96, 37.522], [126.93, 37.533], [126.90, 37.548], [126.87, 37.566], [126.83, 37.588], [126.78, 37.61]]}], coreDensity=1.35, hubs=[[127.03, 37.5, 220]]),
    "shanghai": common("SHANGHAI", "CHINA", "huangpu", "zh_CN", "Shanghai", "shanghai",
                       ["CROSS", "DIAMOND", "GEM", "STAR"], lon=121.4900, lat=31.2300, span=0.36,
                       rivers={"levels": [1, 2], "halfWidth": 13}, locomotives=[LOCO, FAST], lineCount=9,
                       crossings=4, pace=1, waterNames=["huangpu"], coreDensity=1.35),
    "singapore": common("SINGAPORE", "SINGAPORE", "ezlink", "en_GB", "Singapore", "singapore",
                        ["DIAMOND", "PENTAGON", "WEDGE"], lon=103.8450, lat=1.3200, span=0.40,
                        centre=[0, -150], rivers={"levels": [1], "halfWidth": 8}, waterNames=["strait"], hubs=[[103.742, 1.333, 180], [103.945, 1.353, 160]]),
    "stockholm": common("STOCKHOLM", "SWEDEN", "malaren", "sv_SE", "Stockholm", "stockholm",
                        ["CROSS", "DIAMOND", "STAR"], lon=18.0650, lat=59.3300, span=0.40, crossingStyle="Bridge",
                        crossings=5, minWaterArea=3000.0),
    "stpetersburg": common("SAINT_PETERSBURG", "RUSSIA", "neva", "ru", "St. Petersburg", "saintpetersburg",
                           ["CROSS", "PENTAGON", "STAR"], lon=30.3200, lat=59.9400, span=0.44,
                           rivers={"levels": [1, 2], "halfWidth": 10}, crossingStyle="Bridge", crossings=5,
                           waterNames=["neva"]),
    "saopaulo": common("SAO_PAULO", "BRAZIL", "luz", "pt_BR", "Sao Paulo", "saopaulo", ["DIAMOND", "GEM", "STAR"],
                       lon=-46.6400, lat=-23.5550, span=0.34, rivers={"levels": [1, 2], "halfWidth": 10},
                       crossingStyle="Bridge", lineCount=8, passengerSpawnScale=1.1, pace=1),
    "washingtondc": common("WASHINGTON_DC", "USA", "potomac", "en_US", "Washington, DC", "washingtondc",
                           ["PENTAGON", "STAR", "WEDGE"], lon=-77.0300, lat=38.8950, span=0.30,
                           rivers={"levels": [1, 2], "halfWidth": 13}, crossingStyle="Bridge",
                           waterNames=["potomac"],
        extraWater=[{"halfWidth": 34, "lonlat": [[-77.072, 38.903], [-77.058, 38.892], [-77.046, 38.879], [-77.037, 38.862], [-77.035, 38.845], [-77.040, 38.825], [-77.042, 38.80], [-77.04, 38.77]]}, {"halfWidth": 12, "lonlat": [[-76.86, 39.01], [-76.90, 38.965], [-76.93, 38.94], [-76.955, 38.912], [-76.975, 38.893], [-76.992, 38.876], [-77.012, 38.865], [-77.03, 38.855]]}], outerDensity=0.75, hubs=[[-77.07, 38.895, 150]]),
    "london1960": common("LONDON_1960", "ENGLAND", "tube1960", "en_GB", "London 1960", "london1960",
                         ["CROSS", "DIAMOND"], baseCityId="london", copyWaterOf="london", trainDefinition="small",
                         lineCount=6, zoom=ERA_ZOOM,
                         requiredAchievements={"CLASSIC": ["london2"], "ZEN": ["london2"], "EXTREME": ["london1"],
                                               "SANDBOX": []}, radii=[340, 640], outerDensity=0.7),
    "canberra": common("CANBERRA", "AUSTRALIA", "canberra", "en_GB", None, "canberra",
                       ["STAR"], lon=149.1250, lat=-35.2950, span=0.28, rivers={"levels": [1], "halfWidth": 9},
                       order=-1, lineCount=8, crossings=4,
                       requiredAchievements={"CLASSIC": [], "ZEN": [], "EXTREME": [], "SANDBOX": []},
                       zoom={"start": 0.95, "end": 0.7, "earlyZoom": 1.0, "lateZoom": 1.0, "delay": 3,
                             "duration": 40},
        extraWater=[{"halfWidth": 30, "lonlat": [[149.072, -35.296], [149.085, -35.293], [149.100, -35.291], [149.113, -35.292], [149.125, -35.295], [149.138, -35.299], [149.150, -35.303], [149.162, -35.304]]}], coreDensity=1.0, outerDensity=0.7),
    "chicago": common("CHICAGO", "USA", "michigan", "en_US", "Chicago", "chicago", ["CROSS", "DIAMOND", "STAR"],
                      lon=-87.6700, lat=41.8800, span=0.36, rivers={"levels": [1, 2, 3], "halfWidth": 8},
                      crossingStyle="Bridge", centre=[160, 20], waterNames=["lake-michigan"],
        extraWater=[{"halfWidth": 12, "lonlat": [[-87.609, 41.8887], [-87.624, 41.8880], [-87.637, 41.8870]]}, {"halfWidth": 11, "lonlat": [[-87.637, 41.887], [-87.636, 41.872], [-87.639, 41.858], [-87.652, 41.848], [-87.67, 41.842], [-87.69, 41.838]]}, {"halfWidth": 11, "lonlat": [[-87.637, 41.887], [-87.644, 41.896], [-87.652, 41.908], [-87.664, 41.918], [-87.68, 41.935], [-87.69, 41.95]]}]),
    "chongqing": common("CHONGQING", "CHINA", "yangtze", "zh_CN", "Chongqing", "chongqing",
                        ["DIAMOND", "EGG", "PENTAGON"], lon=106.5600, lat=29.5600, span=0.30,
                        rivers={"levels": [1, 2], "halfWidth": 18}, crossingStyle="Bridge", crossings=5,
                        waterNames=["yangtze", "jialing"]),
}

ALL = [c for c in ["auckland", "barcelona", "berlin", "cairo", "guangzhou", "hongkong", "istanbul", "melbourne",
                   "montreal", "mumbai", "nyc", "nyc1972", "osaka", "paris", "paris1937", "sanfrancisco", "seoul",
                   "shanghai", "singapore", "stockholm", "stpetersburg", "saopaulo", "washingtondc", "london1960",
                   "canberra", "chicago", "chongqing"] if c in SPECS]


def settings(city_id):
    s = dict(SPECS[city_id])
    s["id"] = city_id
    if "order" not in s:
        s["order"] = ORDER.index(city_id) if city_id in ORDER else -1
    if "requiredAchievements" not in s:
        i = ORDER.index(city_id) if city_id in ORDER else 0
        s["requiredAchievements"] = unlocks(city_id, ORDER[i - 1] if i > 0 else None)
    return s


def canberra_sigil(source, water):
    """The hidden figure's stations: two wings, a spine and four small loops, on dry land around the lake."""
    figure = {
        "outer.8": (-560, 330), "outer.7": (-470, 110), "outer.4": (-330, -120), "outer.5": (-520, -300),
        "outer.3": (-170, -250), "outer.2": (-60, -420),
        "inner.5": (560, 330), "inner.4": (470, 110), "inner.3": (330, -120), "inner.6": (520, -300),
        "inner.2": (200, -260), "inner.1": (110, -400), "inner.0": (20, -520),
        "c.1": (0, 430), "c.2": (0, 310), "c.3": (0, 190), "c.4": (0, 80), "c.5": (0, -80), "c.6": (0, -190),
        "c.7": (0, -310),
    }
    for n, (lx, ly) in enumerate([(-280, 420), (280, 420), (-760, -40), (760, -40)]):
        for k, (dx, dy) in enumerate([(-45, 45), (45, 45), (45, -45), (-45, -45)]):
            figure["loop%d.%d" % (n, k)] = (lx + dx, ly + dy)
    shapes = {"outer": "TRIANGLE", "inner": "SQUARE", "c": "CIRCLE", "loop0": "CIRCLE", "loop1": "CIRCLE",
              "loop2": "TRIANGLE", "loop3": "TRIANGLE"}
    stations = []
    for tag, (x, y) in figure.items():
        if not water.dry(x, y, 26):
            raise SystemExit("canberra: %s at %s stands in water" % (tag, (x, y)))
        stations.append({"tag": tag, "type": shapes[tag.split(".")[0]], "position": [x, y]})
    source["stations"] = stations
    source["preview"]["stations"] = [{"type": s["type"], "position": s["position"]} for s in stations[:5]]
    source["preview"]["lines"] = [{"colorIndex": 0, "stations": [0, 1, 2]}, {"colorIndex": 1, "stations": [2, 3]}]
    return source


SPECS["canberra"]["finish"] = canberra_sigil
