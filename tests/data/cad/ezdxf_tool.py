#!/usr/bin/python3
"""DXF fixtures and descriptions for the drawing-layer tests, written and read by ezdxf.

  ezdxf_tool.py make NAME OUT.dxf   writes the fixture NAME
  ezdxf_tool.py describe FILE.dxf   prints FILE's layers and model-space entities as JSON, in the
                                    shape the tests build from the reader's drawing
"""
import json
import math
import re
import sys

import ezdxf
from ezdxf import path as ezpath
from ezdxf.entities.boundary_paths import PolylinePath
from ezdxf.enums import TextEntityAlignment
from ezdxf.math import Vec3

# Entity kinds the drawing model holds.
MODELLED = {"POINT", "LINE", "CIRCLE", "ARC", "LWPOLYLINE", "POLYLINE", "MTEXT", "TEXT", "HATCH"}


def long_text():
    # More than 250 characters, so the file splits it into chunks; cp1252 letters, a sign from
    # outside cp1252 and a paragraph break.
    return "Base map of panel 7\\PSubsidence trough " + "survey " * 40 + "Ärger € Łódź end"


def add_common_layers(doc):
    doc.layers.add("Walls", color=1)
    frozen = doc.layers.add("Frozen", color=3)
    frozen.freeze()
    off = doc.layers.add("Off", color=5)
    off.off()
    true_colour = doc.layers.add("TrueColour", color=4)
    true_colour.rgb = (10, 20, 30)


def kinds_r2000(doc):
    add_common_layers(doc)
    doc.layers.add("Ärger €", color=6)
    doc.layers.add("Łódź", color=2)
    msp = doc.modelspace()
    msp.add_point((1.5, 2.25, 3.125), dxfattribs={"layer": "Walls"})
    msp.add_line((0, 0, 0), (10, 5, 2), dxfattribs={"color": 2})
    msp.add_circle((5, 5, 1), 2.5, dxfattribs={"layer": "Frozen"})
    msp.add_arc((1, 1), 3, 10, 80, dxfattribs={"color": 0, "layer": "Off"})
    lw = msp.add_lwpolyline(
        [(0, 0, 0.5, 1.0, 0.2), (10, 0, 0, 0, 0), (10, 10, 0.25, 0.25, -0.4)],
        format="xyseb",
        dxfattribs={"closed": True, "layer": "Łódź", "elevation": 4.5},
    )
    lw.dxf.color = 30
    msp.add_lwpolyline([(0, 20), (5, 25), (10, 20)], dxfattribs={"const_width": 0.75, "layer": "TrueColour"})
    p2 = msp.add_polyline2d(
        [(0, 0, 0.1, 0.2, 0.5), (4, 0, 0, 0, 0), (4, 4, 0.3, 0.3, 0)],
        format="xyseb",
        dxfattribs={"closed": True, "default_start_width": 0.05, "default_end_width": 0.06},
    )
    p2.dxf.color = 3
    msp.add_polyline3d([(0, 0, 1), (1, 1, 2), (2, 0, 3.5)], dxfattribs={"layer": "Walls"})
    msp.add_mtext(
        long_text(),
        dxfattribs={"char_height": 2.5, "rotation": 30, "insert": (3, 4, 0), "attachment_point": 5, "width": 40,
                    "layer": "Ärger €"},
    )
    turned = msp.add_mtext("North\\Pup", dxfattribs={"char_height": 1.5, "insert": (-5, 7)})
    turned.dxf.text_direction = (0, 1, 0)
    msp.add_text("plain %%d", dxfattribs={"height": 1, "insert": (3, 4)})
    centred = msp.add_text("centred", dxfattribs={"height": 2, "rotation": 15})
    centred.set_placement((20, 20), align=TextEntityAlignment.MIDDLE_CENTER)
    right = msp.add_text("top right", dxfattribs={"height": 0.5})
    right.set_placement((30, 10), align=TextEntityAlignment.TOP_RIGHT)

    ansi = msp.add_hatch(color=5)
    ansi.set_pattern_fill("ANSI31", color=5, scale=2.0, angle=0)
    ansi.paths.add_polyline_path([(0, 0, 0.5), (10, 0, 0), (10, 10, 0), (0, 10, 0)], is_closed=True, flags=1)
    ansi.paths.add_polyline_path([(2, 2), (4, 2), (4, 4)], is_closed=True, flags=0)
    ansi.set_seed_points([(1, 1), (3, 3)])
    user = msp.add_hatch(dxfattribs={"layer": "Walls"})
    user.set_pattern_fill("USER", definition=[[-45, (0, 0), (1.5, 1.5), []], [45, (1, 0), (0.5, -0.5), [1.0, -0.5, 0]]])
    user.paths.add_polyline_path([(20, 0), (30, 0), (30, 8), (20, 8)], is_closed=True, flags=2)
    solid = msp.add_hatch(color=3)
    solid.set_solid_fill(color=3)
    edges = solid.paths.add_edge_path()
    edges.add_line((40, 0), (50, 0))
    edges.add_arc((50, 5), 5, -90, 90)
    edges.add_line((50, 10), (40, 10))
    edges.add_arc((40, 5), 5, 90, 270, ccw=True)
    hole = solid.paths.add_edge_path(flags=0)
    hole.add_ellipse((45, 5), (2, 0), 0.5, 0, 360)
    cw = msp.add_hatch(color=1)
    cw.set_solid_fill(color=1)
    edges = cw.paths.add_edge_path()
    edges.add_line((60, 0), (60, 10))
    edges.add_arc((65, 10), 5, 180, 0, ccw=False)
    edges.add_line((70, 10), (70, 0))
    edges.add_line((70, 0), (60, 0))

    # Mirrored entities: their extrusion points down, their coordinates are in that plane's system.
    down = {"extrusion": (0, 0, -1), "layer": "Walls"}
    msp.add_circle((-80, 5, 2), 3, dxfattribs=down)
    msp.add_arc((-80, 20), 4, 30, 120, dxfattribs=down)
    msp.add_lwpolyline([(-90, 30, 0, 0, 0.5), (-70, 30, 0, 0, 0), (-70, 40, 0, 0, 0)], format="xyseb",
                       dxfattribs=dict(down, elevation=1.5))
    mirrored = msp.add_hatch(color=2, dxfattribs=down)
    mirrored.set_pattern_fill("ANSI31", color=2, scale=1.0)
    mirrored.paths.add_polyline_path([(-90, 50, 0.3), (-80, 50, 0), (-80, 60, 0)], is_closed=True, flags=1)

    # Kinds the model does not hold, and a paper-space entity.
    msp.add_ellipse((0, 0), (5, 0), 0.5)
    msp.add_spline([(0, 0), (1, 2), (3, 1), (5, 4)])
    block = doc.blocks.new("SYMBOL")
    block.add_circle((0, 0), 1)
    msp.add_blockref("SYMBOL", (7, 7))
    mesh = msp.add_polyface()
    mesh.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0)])
    doc.layout("Layout1").add_line((0, 0), (100, 100))


def kinds_r12(doc):
    add_common_layers(doc)
    msp = doc.modelspace()
    msp.add_point((1, 2, 3))
    msp.add_line((0, 0), (10, 5), dxfattribs={"color": 4, "layer": "Walls"})
    msp.add_circle((5, 5), 2.5, dxfattribs={"layer": "Frozen"})
    msp.add_arc((1, 1), 3, 200, 20)
    msp.add_polyline2d(
        [(0, 0, 0.1, 0.2, 1.0), (4, 0, 0, 0, 0), (4, 4, 0, 0, 0)], format="xyseb", dxfattribs={"closed": True}
    )
    msp.add_polyline3d([(0, 0, 1), (1, 1, 2), (2, 0, 3)])
    msp.add_text("R12 text", dxfattribs={"height": 1.25, "insert": (2, 3), "rotation": 45})


def kinds_r2018(doc):
    doc.layers.add("Пласт 1", color=1)
    doc.layers.add("層", color=3)
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (5, 0), (5, 5)], dxfattribs={"layer": "Пласт 1", "closed": True})
    msp.add_mtext("Участок №7\\P塌陷 🙂", dxfattribs={"char_height": 1, "layer": "層", "insert": (1, 1)})
    msp.add_text("Ümlaut ß", dxfattribs={"height": 1, "insert": (0, -3)})
    circle = msp.add_circle((3, 3), 1.5, dxfattribs={"layer": "層"})
    circle.rgb = (0, 128, 0)
    true_colour = doc.layers.add("TrueColour", color=4)
    true_colour.rgb = (10, 20, 30)


def cp1251(doc):
    doc.layers.add("Пласт", color=1)
    msp = doc.modelspace()
    msp.add_text("Участок", dxfattribs={"layer": "Пласт", "height": 2, "insert": (1, 1)})
    msp.add_circle((0, 0), 1, dxfattribs={"layer": "Пласт"})


def many(doc):
    # A base map of some size for the view's picture: a grid of parcels, contours and labels.
    doc.layers.add("Parcels", color=3)
    doc.layers.add("Contours", color=8)
    doc.layers.add("Labels", color=5)
    doc.layers.add("Hidden", color=1).off()
    msp = doc.modelspace()
    for i in range(6):
        for j in range(4):
            x, y = 100 + i * 120, 50 + j * 90
            msp.add_lwpolyline([(x, y), (x + 100, y), (x + 100, y + 70), (x, y + 70)],
                               dxfattribs={"closed": True, "layer": "Parcels"})
            msp.add_mtext("P%d%d" % (i, j), dxfattribs={"char_height": 12, "insert": (x + 50, y + 35),
                                                        "attachment_point": 5, "layer": "Labels"})
    for k in range(12):
        pts = [(50 + t * 8, 20 + k * 30 + 20 * math.sin(t / 6 + k)) for t in range(100)]
        msp.add_lwpolyline(pts, dxfattribs={"layer": "Contours"})
    h = msp.add_hatch(color=1)
    h.set_pattern_fill("ANSI31", color=1, scale=8)
    h.paths.add_polyline_path([(220, 140), (320, 140), (320, 210), (220, 210)], is_closed=True)
    msp.add_circle((450, 200), 60, dxfattribs={"color": 4, "layer": "Hidden"})
    msp.add_circle((700, 380), 25, dxfattribs={"color": 6})


def base_map(doc):
    # A mine's base map in its mine-grid coordinates: surface parcels, contours, a road, survey
    # points with labels, a hatched tailings area; one layer off and one frozen, as site maps have.
    x0, y0 = 2500000.0, 7000000.0
    doc.layers.add("Parcels", color=3)
    doc.layers.add("Contours", color=8)
    doc.layers.add("Roads", color=1)
    doc.layers.add("Survey", color=5)
    doc.layers.add("Tailings", color=4)
    doc.layers.add("Boreholes", color=6).off()
    doc.layers.add("Old workings", color=2).freeze()
    msp = doc.modelspace()
    for i in range(5):
        for j in range(3):
            x, y = x0 + 100 + i * 260, y0 + 120 + j * 240
            msp.add_lwpolyline([(x, y), (x + 220, y), (x + 220, y + 200), (x, y + 200)],
                               dxfattribs={"closed": True, "layer": "Parcels"})
            msp.add_mtext("Lot %d-%d" % (i + 1, j + 1),
                          dxfattribs={"char_height": 18, "insert": (x + 110, y + 100), "attachment_point": 5,
                                      "layer": "Parcels"})
    for k in range(10):
        pts = [(x0 + t * 14, y0 + 60 + k * 80 + 35 * math.sin(t / 9 + k / 2)) for t in range(100)]
        msp.add_lwpolyline(pts, dxfattribs={"layer": "Contours", "elevation": 400 + 5 * k})
    msp.add_polyline3d([(x0, y0 + 20, 390), (x0 + 700, y0 + 380, 402), (x0 + 1400, y0 + 760, 415)],
                       dxfattribs={"layer": "Roads"})
    for k in range(8):
        x, y = x0 + 80 + k * 170, y0 + 40 + k * 95
        msp.add_point((x, y, 400 + k), dxfattribs={"layer": "Survey"})
        msp.add_circle((x, y), 6, dxfattribs={"layer": "Survey"})
        msp.add_text("SP%02d" % (k + 1), dxfattribs={"height": 10, "insert": (x + 8, y + 8), "layer": "Survey"})
    h = msp.add_hatch(color=4, dxfattribs={"layer": "Tailings"})
    h.set_pattern_fill("ANSI31", color=4, scale=10)
    h.paths.add_polyline_path([(x0 + 1000, y0 + 600), (x0 + 1300, y0 + 600), (x0 + 1300, y0 + 780),
                               (x0 + 1000, y0 + 780)], is_closed=True)
    msp.add_circle((x0 + 600, y0 + 500), 40, dxfattribs={"layer": "Boreholes"})
    msp.add_line((x0 + 200, y0 + 700), (x0 + 500, y0 + 760), dxfattribs={"layer": "Old workings"})


def layer_imports(doc):
    # Layers to import parcels and points from, at mine-grid coordinates. CAD programs take "Plan"
    # and "plan" for one layer; the imports compare names exactly, so an entity on "plan" (a
    # layer the table does not list) is not on "Plan".
    x0, y0 = 512000.0, 5410000.0
    doc.layers.add("Plan", color=3)
    doc.layers.add("Contours", color=8)
    doc.layers.add("Survey", color=5)
    doc.layers.add("Mixed", color=1)
    doc.layers.add("Empty", color=2)
    msp = doc.modelspace()
    # Counter-clockwise, clockwise, a 2-point line, an open 3-point outline.
    msp.add_lwpolyline([(x0, y0), (x0 + 100, y0), (x0 + 100, y0 + 50), (x0, y0 + 50)],
                       dxfattribs={"closed": True, "layer": "Plan", "elevation": 310.5})
    msp.add_polyline3d([(x0 + 200, y0, 300), (x0 + 200, y0 + 80, 302), (x0 + 260, y0 + 80, 304),
                        (x0 + 260, y0, 306)], dxfattribs={"closed": True, "layer": "Plan"})
    msp.add_polyline2d([(x0, y0 - 50), (x0 + 50, y0 - 50)], dxfattribs={"layer": "Plan"})
    msp.add_lwpolyline([(x0 + 400, y0), (x0 + 450, y0), (x0 + 450, y0 + 40)], dxfattribs={"layer": "Plan"})
    msp.add_point((x0 + 10, y0 + 10, 1), dxfattribs={"layer": "Plan"})
    msp.add_lwpolyline([(x0, y0 + 500), (x0 + 30, y0 + 500), (x0 + 30, y0 + 530), (x0, y0 + 530)],
                       dxfattribs={"closed": True, "layer": "plan"})
    msp.add_polyline3d([(x0, y0 + 100, 401), (x0 + 10, y0 + 110, 402), (x0 + 20, y0 + 105, 403)],
                       dxfattribs={"layer": "Contours"})
    msp.add_lwpolyline([(x0 + 50, y0 + 100), (x0 + 60, y0 + 120)], dxfattribs={"layer": "Contours",
                                                                              "elevation": 405})
    for k in range(3):
        msp.add_point((x0 + 5 * k, y0 + 7 * k, 390 + k), dxfattribs={"layer": "Survey"})
    msp.add_circle((x0, y0), 5, dxfattribs={"layer": "Survey"})
    msp.add_lwpolyline([(x0, y0), (x0 + 5, y0), (x0 + 5, y0 + 5)], dxfattribs={"layer": "Mixed"})
    msp.add_polyline2d([(x0, y0), (x0 + 8, y0), (x0 + 8, y0 + 8)], dxfattribs={"layer": "Mixed",
                                                                              "closed": True})
    msp.add_polyline2d([(x0, y0), (x0 + 9, y0), (x0 + 9, y0 + 9)], dxfattribs={"layer": "Mixed"})
    msp.add_circle((x0, y0), 5, dxfattribs={"layer": "Empty"})


def recode(filename, encoding, code_page):
    # ezdxf writes characters outside ANSI_1252 as "\\U+XXXX"; AutoCAD writes a file's own code
    # page's bytes, which is what the reader must decode.
    with open(filename, "r", encoding="cp1252") as f:
        content = f.read()
    content = re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), content)
    content = content.replace("$DWGCODEPAGE\n  3\nANSI_1252", "$DWGCODEPAGE\n  3\n" + code_page)
    with open(filename, "w", encoding=encoding, newline="") as f:
        f.write(content)


FIXTURES = {
    "kinds_r2000": ("R2000", kinds_r2000),
    "kinds_r12": ("R12", kinds_r12),
    "kinds_r2018": ("R2018", kinds_r2018),
    "cp1251": ("R2000", cp1251),
    "many": ("R2000", many),
    "base_map": ("R2000", base_map),
    "layer_imports": ("R2000", layer_imports),
}


def text(s):
    # "\U+XXXX" escapes in either case of hexadecimal digits, as CAD programs read them.
    return re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), s)


def colour(e):
    if e.dxf.hasattr("true_color"):
        return "#%02x%02x%02x" % ezdxf.colors.int2rgb(e.dxf.true_color)
    c = e.dxf.color
    return "bylayer" if c == 256 else ("byblock" if c == 0 else c)


def xyz(v):
    v = Vec3(v)
    return [v.x, v.y, v.z]


def mirrored(e):
    # Whether the entity's extrusion points down: seen from above, its own X axis runs west.
    return e.dxf.hasattr("extrusion") and Vec3(e.dxf.extrusion).z < 0


def angle360(a):
    return a % 360.0


def ring_area_and_box(points):
    area = 0.0
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        area += x0 * y1 - x1 * y0
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return abs(area) / 2, [min(xs), min(ys), max(xs), max(ys)]


def hatch_paths(e):
    out = []
    ocs = e.ocs()
    flip = -1.0 if mirrored(e) else 1.0
    for p in e.paths:
        flags = p.path_type_flags & ~2
        if isinstance(p, PolylinePath):
            vertices = []
            for v in p.vertices:
                w = ocs.to_wcs(Vec3(v[0], v[1], 0))
                vertices.append([w.x, w.y, flip * (v[2] if len(v) > 2 else 0.0)])
            out.append({"flags": flags, "vertices": vertices})
        else:
            pts = [(v.x, v.y) for v in ezpath.from_hatch_boundary_path(p, ocs).flattening(0.0005)]
            area, box = ring_area_and_box(pts)
            out.append({"flags": flags, "area": area, "bbox": box})
    return out


def lw_vertices(e):
    const = e.dxf.const_width
    ocs = e.ocs()
    flip = -1.0 if mirrored(e) else 1.0
    out = []
    for x, y, s, w, b in e.get_points("xyseb"):
        if s == 0 and w == 0 and const:
            s = w = const
        p = ocs.to_wcs(Vec3(x, y, e.dxf.elevation))
        out.append([p.x, p.y, p.z, s, w, flip * b])
    return out


def polyline_vertices(e):
    out = []
    for v in e.vertices:
        if v.dxf.flags & 16:
            continue  # a spline frame's control point
        s = v.dxf.start_width if v.dxf.hasattr("start_width") else e.dxf.default_start_width
        w = v.dxf.end_width if v.dxf.hasattr("end_width") else e.dxf.default_end_width
        out.append(xyz(v.dxf.location) + [s, w, v.dxf.bulge])
    return out


def text_placement(e):
    h, v = e.dxf.halign, e.dxf.valign
    if (h == 0 and v == 0) or h in (3, 5):
        return xyz(e.dxf.insert), 7
    row = {0: 2, 1: 2, 2: 1, 3: 0}[v]
    column = {0: 0, 1: 1, 2: 2, 4: 1}[h]
    if h == 4:
        row = 1
    return xyz(e.dxf.align_point), row * 3 + column + 1


def describe_entity(e):
    t = e.dxftype()
    d = {"type": t, "layer": text(e.dxf.layer), "color": colour(e)}
    if t == "POINT":
        d["position"] = xyz(e.dxf.location)
    elif t == "LINE":
        d["start"], d["end"] = xyz(e.dxf.start), xyz(e.dxf.end)
    elif t == "CIRCLE":
        d["center"], d["radius"] = xyz(e.ocs().to_wcs(e.dxf.center)), e.dxf.radius
    elif t == "ARC":
        center = e.ocs().to_wcs(e.dxf.center)
        d["center"], d["radius"] = xyz(center), e.dxf.radius
        start = math.degrees(math.atan2(e.start_point.y - center.y, e.start_point.x - center.x))
        end = math.degrees(math.atan2(e.end_point.y - center.y, e.end_point.x - center.x))
        if mirrored(e):  # seen from above it runs the other way round
            start, end = end, start
        d["start_angle"], d["end_angle"] = angle360(start), angle360(end)
    elif t == "LWPOLYLINE":
        d["closed"], d["vertices"] = e.closed, lw_vertices(e)
    elif t == "POLYLINE":
        d["closed"], d["vertices"] = e.is_closed, polyline_vertices(e)
    elif t == "MTEXT":
        d["position"], d["text"] = xyz(e.dxf.insert), text(e.text)
        d["height"], d["rotation"] = e.dxf.char_height, e.get_rotation()
        d["attachment"] = e.dxf.attachment_point
        d["width"] = e.dxf.width if e.dxf.hasattr("width") else 0.0
    elif t == "TEXT":
        d["position"], d["attachment"] = text_placement(e)
        d["text"], d["height"], d["rotation"] = text(e.dxf.text), e.dxf.height, e.dxf.rotation
    elif t == "HATCH":
        d["pattern"], d["solid"] = e.dxf.pattern_name, bool(e.dxf.solid_fill)
        d["loops"] = hatch_paths(e)
        lines = []
        if e.pattern and not e.dxf.solid_fill:
            for line in e.pattern.lines:
                if mirrored(e):
                    lines.append([180.0 - line.angle, -line.base_point[0], line.base_point[1], -line.offset[0],
                                  line.offset[1], list(line.dash_length_items)])
                else:
                    lines.append([line.angle, line.base_point[0], line.base_point[1], line.offset[0],
                                  line.offset[1], list(line.dash_length_items)])
        d["pattern_lines"] = lines
    return d


def describe(filename):
    doc = ezdxf.readfile(filename)
    layers = []
    for layer in doc.layers:
        rgb = layer.rgb
        layers.append({
            "name": text(layer.dxf.name),
            "frozen": layer.is_frozen(),
            "on": layer.is_on(),
            "color": ("#%02x%02x%02x" % tuple(rgb)) if rgb else abs(layer.dxf.color),
        })
    entities, skipped = [], {}
    for e in doc.modelspace():
        t = e.dxftype()
        if t == "POLYLINE" and (e.is_poly_face_mesh or e.is_polygon_mesh):
            t = "POLYLINE (mesh)"
        if t not in MODELLED:
            skipped[t] = skipped.get(t, 0) + 1
            continue
        entities.append(describe_entity(e))
    paperspace = sum(1 for _ in doc.layouts.active_layout())
    auditor = doc.audit()
    return {"layers": layers, "entities": entities, "skipped": skipped, "paperspace": paperspace,
            "audit_errors": [str(err.message) for err in auditor.errors]}


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "make":
        version, build = FIXTURES[sys.argv[2]]
        doc = ezdxf.new(version)
        build(doc)
        doc.saveas(sys.argv[3])
        if sys.argv[2] == "cp1251":
            recode(sys.argv[3], "cp1251", "ANSI_1251")
    elif len(sys.argv) == 3 and sys.argv[1] == "describe":
        json.dump(describe(sys.argv[2]), sys.stdout)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
