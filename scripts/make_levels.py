#!/usr/bin/env python3
"""Writes the ordinary level templates (content/templates/levels/) and the
materials they use (content/materials/level_*.json) from the short
descriptions below.

Each level is a theme (sky, ground, floor, walls, scenery) and a list of
platforms (where it stands, its enemies, its scenery). The files it writes are
ordinary level content: edit the descriptions and run it again, or edit the
JSON by hand (docs/levels.md describes the format) and stop using it for that
level. `build/skewer --check-content` checks the result.

    python3 scripts/make_levels.py            # writes every level
    python3 scripts/make_levels.py level_3    # writes one
"""
import json
import math
import os
import random
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
ENEMY = "templates/enemy.json"

# ---- materials ---------------------------------------------------------------

MATERIALS = {
    # floors
    "level_grass": ("Grass Floor", [0.47, 0.72, 0.38], 0.1),
    "level_sand": ("Sand Floor", [0.86, 0.74, 0.5], 0.1),
    "level_stone": ("Stone Floor", [0.62, 0.62, 0.66], 0.2),
    "level_snow": ("Snow Floor", [0.9, 0.93, 0.97], 0.3),
    "level_moss": ("Moss Floor", [0.55, 0.52, 0.3], 0.1),
    "level_planks": ("Deck Planks", [0.66, 0.5, 0.34], 0.2),
    "level_basalt": ("Basalt Floor", [0.2, 0.18, 0.2], 0.25),
    "level_cave": ("Cave Floor", [0.34, 0.3, 0.42], 0.2),
    # walls
    "level_wood": ("Wooden Wall", [0.58, 0.38, 0.22], 0.25),
    "level_wood_dark": ("Dark Wooden Wall", [0.42, 0.26, 0.15], 0.25),
    "level_sandstone": ("Sandstone Wall", [0.78, 0.46, 0.3], 0.15),
    "level_brick": ("Grey Brick Wall", [0.5, 0.5, 0.56], 0.2),
    "level_ice": ("Ice Wall", [0.62, 0.82, 0.95], 0.8),
    "level_hedge": ("Hedge Wall", [0.26, 0.4, 0.18], 0.1),
    "level_iron": ("Iron Wall", [0.3, 0.3, 0.34], 0.55, 0.8),
    "level_amethyst": ("Amethyst Wall", [0.42, 0.26, 0.6], 0.6),
    # scenery
    "level_rock": ("Rock", [0.52, 0.5, 0.48], 0.15),
    "level_trunk": ("Trunk", [0.4, 0.27, 0.17], 0.1),
    "level_pine": ("Pine", [0.2, 0.45, 0.28], 0.1),
    "level_leaf": ("Leaves", [0.36, 0.62, 0.26], 0.1),
    "level_leaf_orange": ("Autumn Leaves", [0.9, 0.46, 0.14], 0.1),
    "level_leaf_red": ("Red Leaves", [0.74, 0.2, 0.14], 0.1),
    "level_leaf_gold": ("Golden Leaves", [0.95, 0.74, 0.2], 0.1),
    "level_cactus": ("Cactus", [0.3, 0.56, 0.3], 0.2),
    "level_mesa": ("Mesa", [0.78, 0.44, 0.28], 0.05),
    "level_snow_cap": ("Snow Cap", [0.95, 0.97, 1.0], 0.3),
    "level_canvas": ("Tent Canvas", [0.84, 0.3, 0.22], 0.1),
    "level_fence": ("Fence White", [0.93, 0.9, 0.84], 0.2),
    "level_column": ("Marble", [0.86, 0.84, 0.8], 0.45),
    "level_banner_blue": ("Blue Banner", [0.2, 0.34, 0.78], 0.1),
    "level_banner_red": ("Red Banner", [0.78, 0.16, 0.16], 0.1),
    "level_roof": ("Roof Tiles", [0.62, 0.22, 0.16], 0.2),
    "level_plaster": ("Plaster", [0.94, 0.9, 0.8], 0.1),
    "level_water": ("Sea Water", [0.16, 0.46, 0.7], 0.9),
    "level_rope": ("Rope", [0.72, 0.6, 0.4], 0.1),
    "level_mushroom": ("Mushroom Cap", [0.86, 0.18, 0.14], 0.3),
    "level_pumpkin": ("Pumpkin", [0.95, 0.5, 0.1], 0.3),
    "level_dark_rock": ("Dark Rock", [0.24, 0.22, 0.26], 0.2),
    "level_cloud": ("Cloud", [1.0, 1.0, 1.0], 0.0),
    "level_bomb": ("Bomb Iron", [0.1, 0.1, 0.12], 0.6, 0.5),
}
GLOWING = {
    "level_lava": ("Lava", [1.0, 0.42, 0.08], [0.95, 0.35, 0.05]),
    "level_ember": ("Embers", [1.0, 0.7, 0.2], [0.9, 0.5, 0.1]),
    "level_crystal": ("Crystal", [0.55, 0.85, 1.0], [0.25, 0.5, 0.7]),
    "level_crystal_pink": ("Pink Crystal", [1.0, 0.5, 0.85], [0.6, 0.2, 0.5]),
    "level_lamp": ("Lamp Light", [1.0, 0.86, 0.5], [0.9, 0.7, 0.3]),
}


def write_materials():
    for key, (name, color, smooth, *metal) in MATERIALS.items():
        m = {"name": name, "color": color + [1], "smoothness": smooth}
        if metal:
            m["metallic"] = metal[0]
        dump(f"materials/{key}.json", m, compact=True)
    for key, (name, color, emission) in GLOWING.items():
        dump(f"materials/{key}.json",
             {"name": name, "color": color + [1], "emission": emission, "smoothness": 0.4},
             compact=True)


def mat(key):
    return f"materials/{key}.json"


# ---- nodes -------------------------------------------------------------------

def r(v):
    return [round(x, 3) for x in v]


def mesh(name, shape, pos, size, material, rot=None, shadows=True):
    n = {"name": name, "position": r(pos)}
    if rot:
        n["rotation"] = r(rot)
    c = {"type": "MeshRenderer", "shape": shape, "size": r(size), "materials": [mat(material)]}
    if not shadows:
        c["castShadows"] = False
    n["components"] = [c]
    return n


def group(name, pos, children, rot=None):
    n = {"name": name, "position": r(pos)}
    if rot:
        n["rotation"] = r(rot)
    n["children"] = children
    return n


def solid(name, pos, scale, material, tag=None, ident=None, rot=None, shape="Box"):
    """A box collider with its look: floors, walls, steps."""
    n = {"name": name}
    if ident:
        n["id"] = ident
    if tag:
        n["tag"] = tag
    n["position"] = r(pos)
    if rot:
        n["rotation"] = r(rot)
    n["scale"] = r(scale)
    n["components"] = [{"type": "BoxCollider"},
                       {"type": "MeshRenderer", "shape": shape, "size": [1, 1, 1],
                        "materials": [mat(material)]}]
    return n


# ---- scenery -----------------------------------------------------------------

def pine(x, z, h=3.6, crown="level_pine", snow=False):
    kids = [mesh("Trunk", "Cylinder", [0, h * 0.25, 0], [0.25, h * 0.5, 0.25], "level_trunk"),
            mesh("Crown", "Capsule", [0, h * 0.72, 0], [h * 0.5, h * 0.9, h * 0.5], crown)]
    if snow:
        kids.append(mesh("Snow", "Sphere", [0, h * 1.08, 0], [h * 0.3, h * 0.22, h * 0.3],
                         "level_snow_cap"))
    return group("Pine", [x, 0, z], kids)


def leafy(x, z, h=3.2, leaf="level_leaf"):
    return group("Tree", [x, 0, z], [
        mesh("Trunk", "Cylinder", [0, h * 0.3, 0], [0.32, h * 0.6, 0.32], "level_trunk"),
        mesh("Crown", "Sphere", [0, h * 0.8, 0], [h * 0.75, h * 0.62, h * 0.75], leaf),
        mesh("Crown Top", "Sphere", [h * 0.12, h * 1.05, -h * 0.08], [h * 0.45, h * 0.4, h * 0.45],
             leaf)])


def rock(x, z, s=1.0, material="level_rock", yaw=0.0):
    return mesh("Rock", "Sphere", [x, 0.3 * s, z], [1.3 * s, 0.9 * s, 1.1 * s], material,
                rot=[0, yaw, 6])


def fence(x0, z0, x1, z1, posts=5, material="level_fence"):
    kids = []
    dx, dz = (x1 - x0), (z1 - z0)
    length = math.hypot(dx, dz)
    yaw = math.degrees(math.atan2(dx, dz))
    for i in range(posts):
        t = i / (posts - 1)
        kids.append(mesh("Post", "Box", [x0 + dx * t, 0.5, z0 + dz * t], [0.14, 1.0, 0.14], material))
    for y in (0.35, 0.75):
        kids.append(mesh("Rail", "Box", [(x0 + x1) / 2, y, (z0 + z1) / 2], [0.08, 0.1, length],
                         material, rot=[0, yaw, 0]))
    return group("Fence", [0, 0, 0], kids)


def cactus(x, z, h=2.4):
    return group("Cactus", [x, 0, z], [
        mesh("Stem", "Capsule", [0, h / 2, 0], [0.5, h, 0.5], "level_cactus"),
        mesh("Arm", "Capsule", [0.42, h * 0.55, 0], [0.3, h * 0.4, 0.3], "level_cactus"),
        mesh("Arm", "Capsule", [-0.4, h * 0.42, 0], [0.28, h * 0.32, 0.28], "level_cactus")])


def column(x, z, h=4.5, material="level_column", broken=False):
    top = h * (0.6 if broken else 1.0)
    kids = [mesh("Base", "Box", [0, 0.15, 0], [0.9, 0.3, 0.9], material),
            mesh("Shaft", "Cylinder", [0, top / 2, 0], [0.6, top, 0.6], material)]
    if not broken:
        kids.append(mesh("Capital", "Box", [0, top, 0], [0.9, 0.25, 0.9], material))
    return group("Column", [x, 0, z], kids)


def tent(x, z, s=1.0, yaw=0.0):
    return group("Tent", [x, 0, z], [
        mesh("Canvas", "Box", [0, 0.7 * s, 0], [1.4 * s, 1.4 * s, 2.2 * s], "level_canvas",
             rot=[0, 0, 45]),
        mesh("Pole", "Cylinder", [0, 1.0 * s, 1.15 * s], [0.06, 2.0 * s, 0.06], "level_trunk")],
        rot=[0, yaw, 0])


def snowman(x, z):
    return group("Snowman", [x, 0, z], [
        mesh("Bottom", "Sphere", [0, 0.45, 0], [0.9, 0.9, 0.9], "level_snow_cap"),
        mesh("Middle", "Sphere", [0, 1.1, 0], [0.65, 0.65, 0.65], "level_snow_cap"),
        mesh("Head", "Sphere", [0, 1.6, 0], [0.45, 0.45, 0.45], "level_snow_cap"),
        mesh("Nose", "Capsule", [0, 1.6, -0.25], [0.08, 0.25, 0.08], "level_pumpkin",
             rot=[90, 0, 0])])


def crate(x, z, s=0.9, yaw=0.0, y=0.0):
    return mesh("Crate", "Box", [x, y + s / 2, z], [s, s, s], "level_wood", rot=[0, yaw, 0])


def house(x, z, w=3.0, d=3.0, h=2.4, yaw=0.0):
    return group("House", [x, 0, z], [
        mesh("Walls", "Box", [0, h / 2, 0], [w, h, d], "level_plaster"),
        mesh("Roof", "Box", [0, h + 0.45, 0], [w * 0.78, w * 0.78, d * 1.05], "level_roof",
             rot=[0, 0, 45]),
        mesh("Door", "Box", [0, 0.65, -d / 2 - 0.02], [0.7, 1.3, 0.05], "level_wood_dark")],
        rot=[0, yaw, 0])


def mushroom(x, z, s=1.0):
    return group("Mushroom", [x, 0, z], [
        mesh("Stalk", "Cylinder", [0, 0.35 * s, 0], [0.22 * s, 0.7 * s, 0.22 * s], "level_plaster"),
        mesh("Cap", "Sphere", [0, 0.72 * s, 0], [0.8 * s, 0.4 * s, 0.8 * s], "level_mushroom")])


def pumpkin(x, z, s=0.6):
    return mesh("Pumpkin", "Sphere", [x, 0.3 * s, z], [s * 1.2, s * 0.85, s * 1.2], "level_pumpkin")


def log(x, z, length=3.0, yaw=0.0):
    return mesh("Log", "Cylinder", [x, 0.25, z], [0.5, length, 0.5], "level_trunk",
                rot=[90, yaw, 0])


def crystal(x, z, h=2.0, material="level_crystal", tilt=0.0):
    return group("Crystal", [x, 0, z], [
        mesh("Shard", "Capsule", [0, h / 2, 0], [h * 0.3, h, h * 0.3], material, rot=[0, 0, tilt]),
        mesh("Shard", "Capsule", [0.35, h * 0.3, 0.1], [h * 0.18, h * 0.6, h * 0.18], material,
             rot=[0, 0, -25 + tilt])])


def lamp(x, z, h=2.4, light="level_lamp", post="level_iron"):
    return group("Lamp", [x, 0, z], [
        mesh("Post", "Cylinder", [0, h / 2, 0], [0.12, h, 0.12], post),
        mesh("Light", "Sphere", [0, h + 0.15, 0], [0.4, 0.4, 0.4], light, shadows=False)])


def banner(x, z, h=3.5, material="level_banner_red"):
    return group("Banner", [x, 0, z], [
        mesh("Pole", "Cylinder", [0, h / 2, 0], [0.1, h, 0.1], "level_trunk"),
        mesh("Cloth", "Box", [0, h - 0.8, -0.06], [0.8, 1.3, 0.04], material)])


def mountain(x, z, w, h, material, cap=None):
    kids = [mesh("Slope", "Sphere", [0, 0, 0], [w, h * 2, w * 0.8], material, shadows=False)]
    if cap:
        kids.append(mesh("Cap", "Sphere", [0, h * 0.78, 0], [w * 0.36, h * 0.48, w * 0.3], cap,
                         shadows=False))
    return group("Mountain", [x, -0.5, z], kids)


def mesa(x, z, w, h):
    return group("Mesa", [x, 0, z], [
        mesh("Body", "Cylinder", [0, h / 2, 0], [w, h, w * 0.7], "level_mesa", shadows=False),
        mesh("Top", "Cylinder", [0, h + 0.3, 0], [w * 1.08, 0.6, w * 0.76], "level_sandstone",
             shadows=False)])


def cloud(x, y, z, s=1.0):
    return group("Cloud", [x, y, z], [
        mesh("Puff", "Sphere", [0, 0, 0], [6 * s, 2.4 * s, 3 * s], "level_cloud", shadows=False),
        mesh("Puff", "Sphere", [2.4 * s, 0.6 * s, 0], [4 * s, 2.6 * s, 2.6 * s], "level_cloud",
             shadows=False),
        mesh("Puff", "Sphere", [-2.2 * s, 0.3 * s, 0.3], [3.6 * s, 2 * s, 2.4 * s], "level_cloud",
             shadows=False)])


# ---- props ---------------------------------------------------------------------
# Lockable and moving pieces. Barrels and chain links lock at the first touch
# of the crosshair; the arrow sets them off on its way.

BARREL = "templates/props/barrel.json"
EXPLOSION = "templates/effects/explosion.json"


def barrel(x, z, i=0):
    return {"name": f"Barrel {i}", "template": BARREL, "position": r([x, 0.5, z])}


def chain(ident, pos, links=5, hang="bomb", other=None, beam=None):
    """A chain of kinematic links hanging from pos, with a bomb (explodes when
    it lands), a weight (a falling piece that knocks enemies down) or nothing
    at its end. beam: the look of what it hangs from (a material), or None."""
    # The default force flings the broken pieces out of sight; 80 drops them.
    comp = {"type": "Chain", "brokenLink": "templates/props/broken_link.json",
            "lockedMaterial": "materials/chain_locked.json", "explosionForce": 80}
    if other:
        comp["otherChain"] = {"ref": other}
    kids = []
    for i in range(links):
        kids.append({"name": f"Link {i}", "id": f"{ident}.link{i}", "tag": "Link",
                     "position": r([0, -0.16 - 0.3 * i, 0]), "rotation": [0, 90 * (i % 2), 0],
                     "components": [{"type": "BoxCollider", "size": [0.26, 0.32, 0.26]},
                                    {"type": "Rigidbody", "isKinematic": True},
                                    {"type": "MeshRenderer", "shape": "Capsule", "size": [0.12, 0.34, 0.06],
                                     "materials": ["materials/chain_iron.json"]},
                                    {"type": "Link"}]})
    out = [{"name": "Chain", "id": ident, "position": r(pos), "components": [comp], "children": kids}]
    end_y = pos[1] - 0.16 - 0.3 * (links - 1)
    hinge = {"type": "HingeJoint", "connectedBody": {"ref": f"{ident}.link{links - 1}"},
             "anchor": [0, 0.42, 0], "axis": [0, 0, 1]}
    if hang == "bomb":
        out.append({"name": "Bomb", "position": r([pos[0], end_y - 0.58, pos[2]]),
                    "components": [{"type": "SphereCollider", "radius": 0.36},
                                   {"type": "Rigidbody", "mass": 3},
                                   hinge,
                                   {"type": "MeshRenderer", "shape": "Sphere", "size": [0.72, 0.72, 0.72],
                                    "materials": [mat("level_bomb")]},
                                   {"type": "Bomb", "explosionPrefab": EXPLOSION, "explosionRadius": 3.6,
                                    "explosionForce": 14}],
                    "children": [mesh("Fuse", "Cylinder", [0.12, 0.4, 0], [0.1, 0.22, 0.1], "level_rope",
                                      rot=[0, 0, -25]),
                                 mesh("Spark", "Sphere", [0.18, 0.53, 0], [0.12, 0.12, 0.12], "level_ember",
                                      shadows=False)]})
    elif hang == "weight":
        out.append({"name": "Weight", "position": r([pos[0], end_y - 0.62, pos[2]]),
                    "components": [{"type": "BoxCollider", "size": [1.1, 0.8, 1.1]},
                                   {"type": "Rigidbody", "mass": 8},
                                   dict(hinge, anchor=[0, 0.46, 0]),
                                   {"type": "MeshRenderer", "shape": "Box", "size": [1.1, 0.8, 1.1],
                                    "materials": ["materials/weight_iron.json"]},
                                   {"type": "FallingPlatform"}]})
    if beam:
        out.append(mesh("Beam", "Box", [pos[0], pos[1] + 0.12, pos[2]], [1.4, 0.24, 0.5], beam))
    return out


def gantry(z, y, material, span=11.0):
    """A crossbar over the floor for chains to hang from, on two posts."""
    return [mesh("Gantry Bar", "Box", [0, y + 0.35, z], [span, 0.35, 0.45], material),
            mesh("Gantry Post", "Box", [-span / 2, (y + 0.5) / 2, z], [0.45, y + 0.5, 0.45], material),
            mesh("Gantry Post", "Box", [span / 2, (y + 0.5) / 2, z], [0.45, y + 0.5, 0.45], material)]


def swinging(name, pivot, length=3.4, material="level_trunk", heavy=40):
    """A pendulum (a log, a hammer) hinged at its top end, let go level with
    its pivot, that swings across the enemies' way and knocks down whoever it
    meets."""
    pos = [pivot[0] + length / 2, pivot[1], pivot[2]]
    return {"name": name, "position": r(pos), "rotation": [0, 0, 90],
            "components": [{"type": "CapsuleCollider", "radius": 0.24, "height": length, "direction": 1},
                           {"type": "Rigidbody", "mass": heavy, "angularDrag": 0.01},
                           {"type": "HingeJoint", "anchor": [0, length / 2, 0], "axis": [0, 0, 1]},
                           {"type": "MeshRenderer", "shape": "Capsule", "size": [0.48, length, 0.48],
                            "materials": [mat(material)]},
                           {"type": "FallingPlatform"}]}


def blinker(x, y, z, on="materials/lamp_on.json", off="materials/lamp_off.json", every=0.5, size=0.34):
    return {"name": "Beacon", "position": r([x, y, z]),
            "components": [{"type": "MeshRenderer", "shape": "Sphere", "size": [size, size, size],
                            "materials": [off]},
                           {"type": "Blinker", "indexOfToBeBlinkedMaterial": 0, "secondsBetweenBlinks": every,
                            "blinkTime": 600, "materialOn": on, "materialOff": off}]}


# ---- walls -------------------------------------------------------------------

def walls(p, style, w, h, x, z, material):
    """The two walls (tag "Wall") and their trim, which has no collider so
    that arrows stick in the walls themselves."""
    out = [solid("Wall", [-x, h / 2, z], [w, h, 0.4], material, "Wall", f"p{p}.wall"),
           solid("Wall2", [x, h / 2, z], [w, h, 0.4], material, "Wall", f"p{p}.wall2")]
    trim = []
    for side in (-1, 1):
        cx = side * x
        if style == "planks":
            for i in range(int(w) + 1):
                trim.append(mesh("Post", "Box", [cx - w / 2 + i * (w / int(w)), h / 2 + 0.15, z - 0.1],
                                 [0.22, h + 0.3, 0.5], "level_wood_dark"))
            trim.append(mesh("Beam", "Box", [cx, h * 0.25, z - 0.28], [w, 0.2, 0.12], "level_wood_dark"))
        elif style == "battlements":
            n = 4
            for i in range(n):
                trim.append(mesh("Merlon", "Box", [cx - w / 2 + (i + 0.5) * w / n, h + 0.3, z],
                                 [w / n * 0.55, 0.6, 0.5], material))
            trim.append(mesh("Ledge", "Box", [cx, h + 0.02, z - 0.05], [w + 0.3, 0.16, 0.6], material))
        elif style == "pillars":
            for e in (-1, 1):
                trim.append(mesh("Pillar", "Cylinder", [cx + e * w / 2, (h + 0.8) / 2, z],
                                 [0.7, h + 0.8, 0.7], "level_sandstone"))
                trim.append(mesh("Knob", "Sphere", [cx + e * w / 2, h + 0.95, z], [0.8, 0.5, 0.8],
                                 "level_mesa"))
        elif style == "icicles":
            for i in range(5):
                trim.append(mesh("Spike", "Capsule", [cx - w / 2 + (i + 0.5) * w / 5, h + 0.3 + (i % 2) * 0.25, z],
                                 [0.35, 0.9 + (i % 2) * 0.5, 0.35], "level_ice"))
        elif style == "hedge":
            for i in range(4):
                trim.append(mesh("Bush", "Sphere", [cx - w / 2 + (i + 0.5) * w / 4, h, z],
                                 [w / 4 * 1.2, 0.9, 0.8], "level_hedge"))
            for i in range(3):
                trim.append(mesh("Berry", "Sphere", [cx - w / 3 + i * w / 3, h * 0.55, z - 0.22],
                                 [0.2, 0.2, 0.1], "level_pumpkin"))
        elif style == "logs":
            for i in range(int(h / 0.5)):
                trim.append(mesh("Log", "Cylinder", [cx, 0.25 + i * 0.5, z - 0.05], [0.5, w + 0.3, 0.5],
                                 "level_wood", rot=[0, 0, 90]))
        elif style == "rivets":
            for e in (-1, 1):
                trim.append(mesh("Girder", "Box", [cx + e * (w / 2 - 0.15), h / 2 + 0.1, z - 0.1],
                                 [0.3, h + 0.2, 0.6], "level_dark_rock"))
            trim.append(mesh("Glow Strip", "Box", [cx, h * 0.7, z - 0.23], [w - 0.4, 0.12, 0.05],
                             "level_ember", shadows=False))
        elif style == "crystals":
            for i in range(3):
                trim.append(mesh("Spike", "Capsule", [cx - w / 3 + i * w / 3, h + 0.5, z],
                                 [0.5, 1.6 - (i % 2) * 0.5, 0.5], "level_crystal_pink",
                                 rot=[0, 0, (i - 1) * 14]))
    if trim:
        out.append(group("Wall Trim", [0, 0, 0], trim))
    return out


# ---- levels ------------------------------------------------------------------

def on_screen(pos):
    """Pulls side scenery in to where the portrait camera still sees it: in
    front of the walls the view is narrow (about 0.3 units of half-width per
    unit of depth). Things placed far out (beyond 8 units) stay put."""
    x, y, z = pos
    if abs(x) > 8 or z > 22 or abs(x) < 4.5:
        return pos
    edge = max(4.6, min(abs(x), 0.3 * (z + 1.5) + 1.2))
    return [math.copysign(edge, x), y, z]


def platform(theme, p, pos, enemies, scenery=(), next_pos=None, via=None, floor=None):
    """One EnemyManager platform. pos: where it stands (world); enemies: [x, z]
    local to it; next_pos: where the next one stands (world), or None for the
    last; via: route points between them (local)."""
    t = theme
    fw, fd = floor or (t.get("floor_w", 11), 26)
    comp = {"type": "EnemyManager", "wall": {"ref": f"p{p}.wall"},
            "wall2": {"ref": f"p{p}.wall2"}, "forward": {"ref": f"p{p}.forward"},
            "lostWall": {"ref": f"p{p}.lostWall"}}
    kids = [{"name": "Forward", "id": f"p{p}.forward", "position": [0, 1.2, 14]}]
    kids += walls(p, t["wall_style"], t.get("wall_w", 5), t.get("wall_h", 4), t.get("wall_x", 3.5),
                  t.get("wall_z", 22), t["wall"])
    kids.append({"name": "LostWall", "id": f"p{p}.lostWall", "layer": 2, "position": [0, 1.5, -0.8],
                 "scale": [14, 3, 0.5],
                 "components": [{"type": "BoxCollider", "isTrigger": True}, {"type": "LostWall"}]})
    kids.append(solid("Floor", [0, -0.25, 11], [fw, 0.5, fd], t["floor"]))
    if pos[1] > 0.5:  # a raised platform stands on a plinth down to the ground
        kids.append(mesh("Plinth", "Box", [0, -(pos[1] + 0.6) / 2 - 0.25, 11],
                         [fw - 0.4, pos[1] + 0.6, fd - 0.4], t.get("plinth", t["wall"])))
    if t.get("edge"):
        for side in (-1, 1):
            kids.append(mesh("Edge", "Box", [side * (fw / 2 + 0.15), 0.05, 11], [0.3, 0.3, fd],
                             t["edge"]))
    if next_pos is not None:
        d = [next_pos[i] - pos[i] for i in range(3)]
        points = [[0, 0, 0]] + [list(v) for v in (via or [])] + [d]
        comp["routeCurve"] = {"ref": f"p{p}.route"}
        kids.append({"name": "Route", "id": f"p{p}.route",
                     "components": [{"type": "PathCreator", "points": [r(v) for v in points]}]})
        # Stepping stones beside the route, so the way on reads from the camera.
        if t.get("trail"):
            stones = []
            for i in range(1, 9):
                f = i / 9.0
                x, y, z = (d[0] * f, d[1] * f, 26 + (d[2] - 26) * f)
                if z < 25 or z > d[2] - 2:
                    continue
                stones.append(mesh("Stone", "Cylinder", [x + (0.6 if i % 2 else -0.6), y - 0.05, z],
                                   [1.0, 0.12, 0.8], t["trail"]))
            if stones:
                kids.append(group("Trail", [0, 0, 0], stones))
    for node in scenery:
        node["position"] = r(on_screen(node["position"]))
    for i, (x, z) in enumerate(enemies):
        kids.append({"name": f"Enemy {i}", "template": ENEMY, "position": r([x, 0, z]),
                     "rotation": [0, 180, 0]})
    kids += list(scenery)
    return {"name": f"Platform {p}", "position": r(pos), "components": [comp], "children": kids}


def level(name, theme, plats, backdrop):
    """plats: [(pos, enemies, scenery, via)]; backdrop: nodes in world space,
    kept by the last platform so that they stay for the whole level."""
    children = []
    for p, (pos, enemies, scenery, via) in enumerate(plats):
        nxt = plats[p + 1][0] if p + 1 < len(plats) else None
        children.append(platform(theme, p, pos, enemies, scenery, nxt, via))
    # The backdrop is drawn as seen from the last platform, about 100 units
    # beyond it; the haze reaches far enough to show it from the first one.
    last = plats[-1][0]
    children[-1]["children"].append(group("Backdrop", [0, -last[1], -50], backdrop))
    env = {"type": "RenderSettings"}
    env.update(theme["env"])
    env["fogDistance"] = max(env["fogDistance"], last[2] + 170)
    return {"name": name, "components": [{"type": "PlatformManager"}, env], "children": children}


def sky(top, horizon, bottom, ground, ambient_sky, ambient_ground, fog=160):
    return {"skyTopColor": top + [1], "skyHorizonColor": horizon + [1],
            "skyBottomColor": bottom + [1], "ambientSkyColor": ambient_sky + [1],
            "ambientGroundColor": ambient_ground + [1], "drawGround": True, "groundHeight": -0.6,
            "groundColor": ground + [1], "fogDistance": fog, "shadowDistance": 30}


def sides(make, zs, xs=(-6.6, 6.6), jitter=0.6, seed=0):
    rnd = random.Random(seed)
    out = []
    for z in zs:
        for x in xs:
            out.append(make(x + rnd.uniform(-jitter, jitter), z + rnd.uniform(-1, 1), rnd))
    return out


LEVELS = {}


def define(file):
    def wrap(fn):
        LEVELS[file] = fn
        return fn
    return wrap


@define("level_1")
def green_meadow():
    theme = {"floor": "level_grass", "wall": "level_wood", "wall_style": "planks", "trail": "level_rock",
             "env": sky([0.24, 0.52, 0.92], [0.78, 0.9, 1], [0.62, 0.74, 0.84], [0.45, 0.7, 0.42],
                        [0.62, 0.7, 0.84], [0.46, 0.4, 0.34])}
    scenery = [pine(-6.5, 10), pine(6.8, 14, 4.2), pine(-7.2, 19, 3.8), leafy(-5.2, 4, 3.6),
               leafy(5.6, 5, 3.2), rock(5.8, 9, 1.1), rock(-5.4, 14, 0.8),
               fence(-5.3, 1, -5.3, 20, 8), fence(5.3, 1, 5.3, 20, 8)]
    backdrop = [mountain(-40, 150, 70, 30, "level_pine"), mountain(30, 170, 80, 36, "level_pine"),
                mountain(0, 190, 60, 44, "level_rock", "level_snow_cap"),
                cloud(-20, 34, 120, 1.6), cloud(18, 40, 140, 2.0), cloud(4, 28, 100, 1.2)]
    return level("Green Meadow", theme,
                 [([0, 0, 0], [[-1.6, 14], [0.4, 16.5], [2.0, 13.5]], scenery, None)], backdrop)


@define("level_2")
def desert_pass():
    theme = {"floor": "level_sand", "wall": "level_sandstone", "wall_style": "pillars",
             "trail": "level_mesa", "edge": "level_mesa",
             "env": sky([0.16, 0.4, 0.84], [0.56, 0.74, 0.95], [0.9, 0.74, 0.56], [0.86, 0.66, 0.4],
                        [0.78, 0.7, 0.62], [0.6, 0.45, 0.3])}
    p0 = [cactus(-6.2, 8), cactus(6.4, 12, 3.0), rock(-6.8, 17, 1.2, "level_mesa"), rock(5.6, 4, 0.8, "level_mesa"),
          cactus(-5.8, 2, 1.8)]
    p0 += [blinker(-1.0, 5.4, 22, every=0.6), blinker(1.0, 5.4, 22, every=0.6)]
    p0 += gantry(12, 5.0, "level_sandstone") + chain("p0.chain", [-1.0, 5.0, 12], 5, "weight")
    p1 = [cactus(6.2, 9, 2.8), cactus(-6.3, 15), rock(6.6, 18, 1.0, "level_mesa"), rock(-5.6, 5, 0.9),
          barrel(-1.6, 17.6, 0), barrel(1.8, 17.8, 1)]
    backdrop = [mesa(-38, 120, 24, 14), mesa(30, 140, 30, 18), mesa(-8, 170, 40, 12),
                mountain(60, 200, 80, 24, "level_mesa")]
    return level("Desert Pass", theme, [
        ([0, 0, 0], [[-1.2, 14.5], [1.5, 15.5], [0.2, 18]], p0, [[2.0, 0.6, 12.8], [-1.2, 0.6, 24.0]]),
        ([0, 0, 32], [[-2.4, 13], [-0.6, 16], [1.0, 14], [2.6, 17.5]], p1, None)], backdrop)


@define("level_3")
def stone_steps():
    theme = {"floor": "level_stone", "wall": "level_brick", "wall_style": "battlements",
             "plinth": "level_brick", "trail": "level_stone", "edge": "level_column",
             "env": sky([0.26, 0.42, 0.74], [0.78, 0.85, 0.92], [0.7, 0.7, 0.74], [0.46, 0.6, 0.38],
                        [0.66, 0.68, 0.76], [0.42, 0.4, 0.38], 150)}
    p0 = [column(-6.0, 6), column(6.0, 6), column(-6.0, 14, broken=True), column(6.0, 14),
          banner(-5.2, 20, 4.5, "level_banner_blue"), banner(5.2, 20, 4.5, "level_banner_blue"), rock(6.4, 18, 0.8)]
    p1 = [column(-6.0, 8), column(6.0, 8, broken=True), column(-6.0, 16), column(6.0, 16),
          banner(-5.2, 20, 4.5, "level_banner_red"), banner(5.2, 20, 4.5, "level_banner_red")]
    p1 += gantry(9, 5.0, "level_brick") + chain("p1.chain", [-1.2, 5.0, 9], 5, "bomb")
    p0 += [blinker(-3.5, 4.9, 21.6, every=0.8), blinker(3.5, 4.9, 21.6, every=0.8)]
    backdrop = [group("Keep", [0, 0, 150], [
        mesh("Tower", "Cylinder", [-14, 12, 0], [8, 24, 8], "level_brick", shadows=False),
        mesh("Tower", "Cylinder", [14, 12, 0], [8, 24, 8], "level_brick", shadows=False),
        mesh("Hall", "Box", [0, 9, 4], [24, 18, 6], "level_brick", shadows=False),
        mesh("Roof", "Capsule", [-14, 26, 0], [9, 8, 9], "level_roof", shadows=False),
        mesh("Roof", "Capsule", [14, 26, 0], [9, 8, 9], "level_roof", shadows=False)]),
        mountain(-60, 190, 90, 30, "level_rock"), mountain(60, 200, 90, 34, "level_rock"),
        cloud(-14, 38, 120, 1.8), cloud(20, 44, 150, 2.2)]
    return level("Stone Steps", theme, [
        ([0, 0, 0], [[-2.0, 15], [0.2, 13.5], [2.2, 16], [-0.6, 18.5]], p0, [[1.5, 1.2, 13], [-1.0, 2.2, 22]]),
        ([0, 2.5, 30], [[-2.6, 13.5], [-0.8, 16.5], [1.0, 14], [2.6, 17]], p1, None)], backdrop)


@define("level_4")
def frozen_camp():
    theme = {"floor": "level_snow", "wall": "level_ice", "wall_style": "icicles", "trail": "level_ice",
             "env": sky([0.42, 0.58, 0.82], [0.88, 0.93, 1.0], [0.8, 0.86, 0.94], [0.88, 0.92, 0.97],
                        [0.72, 0.78, 0.9], [0.56, 0.6, 0.68], 130)}
    p0 = [pine(-6.4, 9, 3.8, snow=True), pine(-7.0, 17, 4.4, snow=True), pine(6.6, 12, 4.0, snow=True),
          tent(5.6, 4, 1.0, -30), snowman(-5.4, 4), rock(6.6, 19, 0.9)]
    p1 = [pine(6.8, 9, 4.2, snow=True), pine(-6.6, 13, 3.6, snow=True), tent(-5.8, 19, 1.1, 20),
          snowman(5.6, 17)]
    p2 = [pine(-6.6, 8, 4.6, snow=True), pine(6.6, 15, 4.0, snow=True), tent(5.8, 5, 1.0, -10),
          tent(-5.8, 17, 1.2, 35), snowman(-5.6, 3)]
    p1 += gantry(10, 5.0, "level_wood_dark") + [swinging("Swinging Log", [-1.7, 5.0, 10])]
    p2 += [barrel(-1.8, 17.8, 0), barrel(2.4, 18.4, 1)] + gantry(8, 5.0, "level_wood_dark") + \
        chain("p2.chain", [0.6, 5.0, 8], 5, "bomb")
    backdrop = [mountain(-40, 170, 80, 40, "level_ice", "level_snow_cap"),
                mountain(20, 190, 90, 50, "level_rock", "level_snow_cap"),
                mountain(60, 160, 60, 28, "level_ice", "level_snow_cap"), cloud(0, 40, 140, 2.0)]
    return level("Frozen Camp", theme, [
        ([0, 0, 0], [[-2.2, 13.5], [-0.4, 16.5], [1.6, 14], [2.8, 18]], p0, [[1.5, 0.6, 14], [2.5, 0.6, 24]]),
        ([3, 0, 34], [[-2.6, 14], [-1.2, 17.5], [0.4, 13.5], [1.8, 16], [2.8, 19]], p1, [[-1.0, 0.6, 14], [-2.5, 0.6, 24]]),
        ([0, 0, 68], [[-2.8, 15], [-1.0, 13], [0.6, 18], [2.2, 14.5], [0.0, 16]], p2, None)], backdrop)


@define("level_6")
def autumn_woods():
    theme = {"floor": "level_moss", "wall": "level_wood_dark", "wall_style": "logs", "trail": "level_trunk",
             "env": sky([0.5, 0.5, 0.78], [1.0, 0.78, 0.5], [0.86, 0.62, 0.42], [0.62, 0.46, 0.24],
                        [0.8, 0.66, 0.56], [0.5, 0.34, 0.22], 120)}
    leaves = ["level_leaf_orange", "level_leaf_red", "level_leaf_gold"]

    def trees(seed):
        return sides(lambda x, z, rnd: leafy(x, z, rnd.uniform(3.0, 4.4), rnd.choice(leaves)),
                     [4, 11, 18], seed=seed)
    p0 = trees(1) + [mushroom(-5.0, 8), mushroom(-4.8, 8.8, 0.6), pumpkin(5.0, 15), log(5.4, 7, 2.6, 20)]
    p1 = trees(2) + [mushroom(5.0, 12, 1.2), pumpkin(-5.0, 16, 0.8), pumpkin(-5.4, 16.8, 0.5)]
    p2 = trees(3) + [log(-5.2, 10, 3.0, -15), mushroom(5.2, 18), pumpkin(5.0, 6)]
    p0 += gantry(9, 5.2, "level_wood_dark") + chain("p0.chain", [-0.8, 5.2, 9], 4, "weight")
    p1 += gantry(10, 5.0, "level_wood_dark") + [swinging("Swinging Log", [1.7, 5.0, 10])]
    p2 += [barrel(-2.2, 18.2, 0), barrel(0.6, 18.1, 1), barrel(2.8, 18.8, 2)]
    backdrop = [mountain(-50, 170, 90, 30, "level_leaf_red"), mountain(30, 180, 90, 34, "level_leaf_orange"),
                mountain(0, 200, 70, 42, "level_leaf_gold"), cloud(-10, 36, 130, 1.6)]
    return level("Autumn Woods", theme, [
        ([0, 0, 0], [[-2.4, 14], [-0.6, 16.5], [1.2, 13.5], [2.8, 17], [0.2, 19.5]], p0, [[-2, 0.6, 13], [-4.5, 0.6, 24]]),
        ([-4, 0, 34], [[-2.8, 13], [-1.4, 17], [0.2, 14.5], [1.6, 18.5], [3.0, 15]], p1, [[2.5, 0.6, 13], [4.5, 0.6, 24]]),
        ([0, 0, 68], [[-3.0, 14], [-1.6, 18], [0.0, 13], [1.4, 16.5], [3.0, 19], [0.6, 20.5]], p2, None)], backdrop)


@define("level_7")
def sunset_harbor():
    theme = {"floor": "level_planks", "wall": "level_wood", "wall_style": "planks", "trail": "level_planks",
             "floor_w": 10, "edge": "level_rope",
             "env": sky([0.36, 0.3, 0.62], [1.0, 0.62, 0.44], [0.9, 0.5, 0.42], [0.16, 0.42, 0.62],
                        [0.82, 0.62, 0.66], [0.3, 0.36, 0.5], 140)}

    def posts(z0):
        return [mesh("Pile", "Cylinder", [x, -0.5, z], [0.45, 1.6, 0.45], "level_wood_dark")
                for x in (-5.2, 5.2) for z in (z0, z0 + 8, z0 + 16)]
    p0 = posts(2) + [crate(-4.2, 5), crate(-4.2, 5, 0.7, 20, 0.9), crate(4.3, 12, 1.0, 10),
                     lamp(-4.6, 16), lamp(4.6, 3), house(-9, 10, 4, 4, 3, 90)]
    p1 = posts(2) + [crate(4.2, 8, 0.8), crate(3.6, 8.9, 0.7, 30), lamp(-4.6, 10), lamp(4.6, 18),
                     house(9.5, 14, 4, 5, 3, -90)]
    p2 = posts(2) + [crate(-4.2, 17, 1.0), crate(4.2, 5, 0.8, 15), lamp(4.6, 12), lamp(-4.6, 4),
                     group("Lighthouse", [-10, 0, 24], [
                         mesh("Tower", "Cylinder", [0, 6, 0], [2.4, 12, 2.4], "level_plaster"),
                         mesh("Band", "Cylinder", [0, 4, 0], [2.5, 1.2, 2.5], "level_banner_red"),
                         mesh("Band", "Cylinder", [0, 8, 0], [2.5, 1.2, 2.5], "level_banner_red"),
                         mesh("Lamp", "Sphere", [0, 12.8, 0], [1.8, 1.8, 1.8], "level_lamp", shadows=False),
                         mesh("Cap", "Capsule", [0, 13.8, 0], [2.2, 1.6, 2.2], "level_roof")]),
          blinker(-10, 12.8, 23.2, "materials/lamp_on.json", "materials/lamp_off.json", 0.7, 2.0)]
    p0 += gantry(9, 5.4, "level_wood_dark") + \
        chain("p0.chainL", [-1.6, 5.4, 9], 5, "bomb", other="p0.chainR") + \
        chain("p0.chainR", [1.6, 5.4, 9], 5, "bomb", other="p0.chainL")
    p1 += [barrel(-1.8, 18.5, 0), barrel(1.6, 19.0, 1)]
    p2 += gantry(8, 5.4, "level_wood_dark") + chain("p2.chain", [0.0, 5.4, 8], 5, "bomb") + \
        [barrel(-2.4, 18.4, 0)]
    backdrop = [mountain(-60, 180, 100, 20, "level_dark_rock"), mountain(50, 200, 110, 26, "level_dark_rock"),
                mesh("Sun", "Sphere", [0, 14, 230], [30, 30, 4], "level_lamp", shadows=False),
                cloud(-24, 30, 150, 2.0), cloud(26, 36, 170, 2.4)]
    return level("Sunset Harbor", theme, [
        ([0, 0, 0], [[-2.0, 13.5], [0.0, 16], [2.2, 14.5], [-1.2, 19], [1.4, 20]], p0, [[3, 0.6, 14], [5, 0.6, 24]]),
        ([6, 0, 34], [[-2.6, 14], [-0.8, 17], [1.0, 13], [2.6, 16.5], [0.2, 20]], p1, [[-2, 0.6, 12], [-5, 0.6, 24]]),
        ([0, 0, 68], [[-2.8, 13], [-1.2, 16], [0.4, 14], [2.0, 18], [3.0, 13.5], [-0.4, 20]], p2, None)], backdrop)


@define("level_8")
def crystal_cavern():
    theme = {"floor": "level_cave", "wall": "level_amethyst", "wall_style": "crystals",
             "trail": "level_crystal", "edge": "level_crystal",
             "env": sky([0.08, 0.06, 0.2], [0.36, 0.24, 0.52], [0.2, 0.14, 0.3], [0.2, 0.16, 0.28],
                        [0.5, 0.44, 0.7], [0.3, 0.22, 0.4], 90)}
    mats = ["level_crystal", "level_crystal_pink"]

    def crystals(seed):
        return sides(lambda x, z, rnd: crystal(x, z, rnd.uniform(1.6, 3.2), rnd.choice(mats),
                                               rnd.uniform(-15, 15)), [3, 9, 15, 20], seed=seed)
    rocks = [rock(-7.5, 6, 2.0, "level_dark_rock"), rock(7.5, 12, 2.2, "level_dark_rock")]

    def glow(p):  # crystals on the walls that pulse
        return [blinker(x, 5.7, 21.8, "materials/level_crystal.json", "materials/level_amethyst.json",
                        0.45 + 0.1 * p, 0.5) for x in (-3.5, 3.5)]
    backdrop = [mountain(-34, 130, 60, 46, "level_dark_rock"), mountain(34, 140, 60, 50, "level_dark_rock"),
                mountain(0, 170, 80, 60, "level_dark_rock"),
                crystal(-16, 110, 14, "level_crystal"), crystal(18, 120, 18, "level_crystal_pink")]
    return level("Crystal Cavern", theme, [
        ([0, 0, 0], [[-2.6, 14], [-0.8, 16.5], [1.0, 13.5], [2.6, 17], [-1.6, 19.5], [1.8, 20]],
         crystals(4) + rocks + glow(0), [[-2, 0.6, 13], [-3.5, 0.6, 24]]),
        ([-3, 0, 34], [[-3.0, 13], [-1.4, 16], [0.2, 14], [1.8, 17.5], [3.0, 14.5], [0.0, 20]],
         crystals(5) + glow(1) + gantry(9, 5.2, "level_amethyst") +
         chain("p1.chainL", [-1.8, 5.2, 9], 4, "weight", other="p1.chainR") +
         chain("p1.chainR", [1.8, 5.2, 9], 4, "weight", other="p1.chainL"), [[2, 1.2, 13], [3.5, 2.2, 24]]),
        ([2, 2.0, 68], [[-3.0, 14.5], [-1.6, 17.5], [0.0, 13], [1.4, 16], [3.0, 19], [-0.6, 20.5]],
         crystals(6) + glow(2) + gantry(10, 5.0, "level_amethyst") +
         [swinging("Swinging Crystal", [-1.7, 5.0, 10], 3.4, "level_crystal_pink"),
          barrel(2.6, 18.6, 0)], [[-1, 0.6, 13], [-2, 0.6, 24]]),
        ([0, 2.0, 102], [[-3.0, 13], [-1.8, 17], [-0.4, 15], [1.0, 19], [2.4, 14], [3.0, 17.5], [0.4, 21]],
         crystals(7) + rocks + glow(3) + gantry(8, 5.2, "level_amethyst") +
         chain("p3.chain", [-1.0, 5.2, 8], 5, "bomb") + [barrel(-2.4, 18.4, 0), barrel(2.2, 18.2, 1)],
         None)], backdrop)


@define("level_9")
def lava_forge():
    theme = {"floor": "level_basalt", "wall": "level_iron", "wall_style": "rivets", "trail": "level_ember",
             "plinth": "level_dark_rock", "edge": "level_ember",
             "env": sky([0.16, 0.06, 0.08], [0.74, 0.3, 0.14], [0.5, 0.14, 0.06], [0.86, 0.3, 0.06],
                        [0.6, 0.4, 0.38], [0.7, 0.3, 0.14], 110)}

    def forge(seed):
        return sides(lambda x, z, rnd: (lamp(x, z, rnd.uniform(2, 3), "level_ember", "level_dark_rock")
                                        if rnd.random() < 0.5 else
                                        rock(x, z, rnd.uniform(0.8, 1.6), "level_dark_rock", rnd.uniform(0, 360))),
                     [3, 10, 17], xs=(-6.4, 6.4), seed=seed)
    def warn(p):  # warning lamps on the walls
        return [blinker(x, 5.3, 21.6, "materials/level_ember.json", "materials/level_dark_rock.json", 0.35)
                for x in (-1.3, 1.3, -5.7, 5.7)]
    backdrop = [group("Volcano", [0, 0, 170], [
        mesh("Cone", "Sphere", [0, 0, 0], [90, 64, 60], "level_dark_rock", shadows=False),
        mesh("Peak", "Cylinder", [0, 30, 0], [22, 8, 16], "level_dark_rock", shadows=False),
        mesh("Crater", "Sphere", [0, 34, 0], [18, 3, 12], "level_lava", shadows=False),
        mesh("Lava Flow", "Capsule", [5, 20, -21], [3, 26, 1.5], "level_lava", rot=[35, 0, -12], shadows=False),
        mesh("Lava Flow", "Capsule", [-9, 16, -20], [2.4, 22, 1.5], "level_lava", rot=[38, 0, 20], shadows=False)]),
        mountain(-60, 150, 70, 30, "level_dark_rock"), mountain(60, 150, 70, 34, "level_dark_rock")]
    return level("Lava Forge", theme, [
        ([0, 0, 0], [[-2.8, 14], [-1.2, 17], [0.4, 13.5], [2.0, 16], [3.0, 19], [-0.4, 20]],
         forge(8) + warn(0), [[2, 0.6, 13], [4, 0.6, 24]]),
        ([5, 1.5, 34], [[-3.0, 13], [-1.6, 16.5], [0.0, 14], [1.6, 18], [3.0, 14.5], [-0.6, 20], [1.0, 21]],
         forge(9) + warn(1) + gantry(9, 5.4, "level_iron") +
         chain("p1.chainL", [-1.6, 5.4, 9], 5, "bomb", other="p1.chainR") +
         chain("p1.chainR", [1.6, 5.4, 9], 5, "bomb", other="p1.chainL"), [[-2, 1.2, 13], [-4.5, 1.2, 24]]),
        ([-2, 1.5, 68], [[-3.0, 14.5], [-1.4, 17.5], [0.2, 13], [1.8, 16], [3.0, 19], [-0.2, 20.5]],
         forge(10) + warn(2) + gantry(10, 5.2, "level_iron") +
         [swinging("Swinging Hammer", [1.7, 5.2, 10], 3.4, "level_iron", 60), barrel(-2.6, 18.6, 0)],
         [[1.5, 0.6, 13], [2, 0.6, 24]]),
        ([0, 1.5, 102], [[-3.0, 13], [-2.0, 17], [-0.6, 15], [0.8, 19], [2.2, 14], [3.0, 17.5], [0.2, 21]],
         forge(11) + warn(3) + gantry(8, 5.4, "level_iron") + chain("p3.chain", [0.0, 5.4, 8], 5, "bomb") +
         chain("p3.weight", [-2.4, 5.4, 8], 4, "weight") + [barrel(2.6, 18.6, 0), barrel(-0.8, 18.3, 1)],
         None)], backdrop)


# ---- boss levels ---------------------------------------------------------------
# The boss platform itself comes from the first boss level
# (templates/levels/level_5_boss.json): the win box with its bricks, the two
# spawners, the boss. That level gets its look added here (sky, backdrop,
# torches); the second one is built from its boss platform, harder.

BOSS_FILE = "templates/levels/level_5_boss.json"


def read(path):
    with open(os.path.join(ROOT, path)) as f:
        return json.load(f)


def themed_boss_platform(base, pos, theme, guards, front_every, rear_every, barrels, scenery):
    """A copy of the first boss level's boss platform, standing at pos, in the
    theme's materials, with more guards, quicker spawners and more barrels."""
    bp = json.loads(json.dumps(base))
    bp["position"] = r(pos)
    kids = []
    for c in bp["children"]:
        name = c.get("name", "")
        if name in ("Pine", "Rock", "Beacon", "Backdrop") or name.startswith("Barrel"):
            continue  # the first boss level's scenery and barrels; ours follow
        if name == "Floor":
            c["components"][1]["materials"] = [mat(theme["floor"])]
        elif name == "Back Wall":
            c["components"][1]["materials"] = [mat(theme["wall"])]
        elif name == "Pedestal":
            c["components"][1]["materials"] = [mat(theme.get("plinth", theme["wall"]))]
        elif name == "Front Spawner":
            for comp in c["components"]:
                if comp["type"] == "BossEnemyInstantiator":
                    comp["instantiateInterval"] = front_every
            c["children"] = [k for k in c["children"] if not k["name"].startswith("Guard")]
            for i, (x, z) in enumerate(guards):
                c["children"].append({"name": f"Guard {i}", "template": ENEMY, "position": r([x, 0, z]),
                                      "rotation": [0, 180, 0]})
        elif name == "Rear Spawner":
            for comp in c["components"]:
                if comp["type"] == "BossEnemyInstantiator":
                    comp["instantiateInterval"] = rear_every
        kids.append(c)
    kids += [barrel(x, z, i) for i, (x, z) in enumerate(barrels)]
    for node in scenery:
        node["position"] = r(on_screen(node["position"]))
    kids += scenery
    bp["children"] = kids
    return bp


def castle(z, material, roof):
    return group("Castle", [0, 0, z], [
        mesh("Tower", "Cylinder", [-16, 14, 0], [9, 28, 9], material, shadows=False),
        mesh("Tower", "Cylinder", [16, 14, 0], [9, 28, 9], material, shadows=False),
        mesh("Keep", "Box", [0, 12, 6], [22, 24, 8], material, shadows=False),
        mesh("Roof", "Capsule", [-16, 30, 0], [10, 9, 10], roof, shadows=False),
        mesh("Roof", "Capsule", [16, 30, 0], [10, 9, 10], roof, shadows=False),
        mesh("Spire", "Capsule", [0, 27, 6], [7, 10, 7], roof, shadows=False)])


DUSK = sky([0.16, 0.12, 0.36], [0.92, 0.5, 0.42], [0.5, 0.3, 0.34], [0.3, 0.42, 0.26],
           [0.62, 0.5, 0.6], [0.36, 0.3, 0.26], 170)


@define("level_5_boss")
def boss_fortress():
    """The first boss level as built by its author, with its look added:
    a dusk sky, torches on its walls and a castle behind it."""
    d = read(BOSS_FILE)
    env = {"type": "RenderSettings"}
    env.update(DUSK)
    d["components"] = [c for c in d["components"] if c["type"] != "RenderSettings"] + [env]
    p0, bp = d["children"][0], d["children"][-1]
    for node, torches in ((p0, [(-3.5, 4.35, 21.7), (3.5, 4.35, 21.7)]),
                          (bp, [(-5.5, 5.3, 25.8), (5.5, 5.3, 25.8), (0, 5.3, 25.8)])):
        node["children"] = [c for c in node["children"] if c.get("name") not in ("Beacon", "Backdrop")]
        node["children"] += [blinker(x, y, z, every=0.4) for (x, y, z) in torches]
    bp["children"].append(group("Backdrop", [0, 0, 0], [
        castle(70, "level_brick", "level_roof"), mountain(-60, 110, 90, 30, "level_dark_rock"),
        mountain(60, 120, 90, 34, "level_dark_rock"), cloud(-18, 36, 80, 1.8), cloud(22, 42, 96, 2.0)]))
    return d


@define("level_10_boss")
def boss_ice_citadel():
    theme = {"floor": "level_snow", "wall": "level_ice", "wall_style": "icicles", "trail": "level_ice",
             "plinth": "level_brick", "edge": "level_ice",
             "env": sky([0.06, 0.08, 0.22], [0.36, 0.5, 0.78], [0.2, 0.26, 0.4], [0.7, 0.78, 0.9],
                        [0.56, 0.62, 0.82], [0.4, 0.44, 0.56], 170)}
    base = read(BOSS_FILE)["children"][-1]
    frost = [pine(-6.4, 9, 4.2, snow=True), pine(6.6, 14, 4.6, snow=True), rock(6.4, 4, 1.0, "level_ice")]
    p0 = frost + [barrel(-1.6, 17.6, 0), barrel(2.0, 18.0, 1)] + \
        [blinker(x, 4.9, 21.8, "materials/level_crystal.json", "materials/level_ice.json", 0.5, 0.5)
         for x in (-3.5, 3.5)]
    # Platform 1 stands 4 units to the right: nothing tall on its left, where
    # it would fill the gap between the first platform's walls.
    p1 = [pine(6.6, 14, 4.6, snow=True), pine(7.2, 6, 4.0, snow=True)] + gantry(9, 5.2, "level_brick") + \
        chain("p1.chainL", [-1.6, 5.2, 9], 5, "bomb", other="p1.chainR") + \
        chain("p1.chainR", [1.6, 5.2, 9], 5, "bomb", other="p1.chainL") + [barrel(2.6, 18.6, 0)]
    boss_pos = [0, 0, 68]
    plats = [([0, 0, 0], [[-2.4, 14], [-0.6, 16.5], [1.2, 13.5], [2.8, 17], [0.2, 19.5]], p0,
              [[2, 0.6, 13], [3.5, 0.6, 24]]),
             ([4, 0, 34], [[-2.8, 13], [-1.2, 16.5], [0.4, 14], [2.0, 18], [3.0, 14.5], [-0.4, 20]], p1,
              [[-1.5, 0.6, 13], [-3.5, 0.6, 24]])]
    children = []
    for p, (pos, enemies, scenery, via) in enumerate(plats):
        nxt = plats[p + 1][0] if p + 1 < len(plats) else boss_pos
        children.append(platform(theme, p, pos, enemies, scenery, nxt, via))
    boss_scenery = [pine(-6.8, 8, 4.8, snow=True), pine(6.8, 10, 4.4, snow=True),
                    pine(-7.4, 18, 5.0, snow=True), pine(7.4, 20, 4.6, snow=True)] + \
        [blinker(x, 5.3, 25.8, "materials/level_crystal.json", "materials/level_ice.json", 0.35, 0.5)
         for x in (-5.5, 0, 5.5)]
    bp = themed_boss_platform(base, boss_pos, theme,
                              guards=[[-2.6, -2.5], [2.6, -2.0], [-1.4, -4.5], [1.4, -4.0]],
                              front_every=3.5, rear_every=3.5,
                              barrels=[[-2.4, 11.0], [2.5, 12.5], [-3.6, 17.5], [3.4, 18.5], [0, 16.5]],
                              scenery=boss_scenery)
    bp["children"].append(group("Backdrop", [0, 0, 0], [
        castle(80, "level_ice", "level_snow_cap"),
        mountain(-60, 120, 90, 40, "level_ice", "level_snow_cap"),
        mountain(60, 130, 90, 44, "level_ice", "level_snow_cap")]))
    children.append(bp)
    env = {"type": "RenderSettings"}
    env.update(theme["env"])
    return {"name": "Boss Ice Citadel", "components": [{"type": "PlatformManager"}, env],
            "children": children}


# ---- output ------------------------------------------------------------------

def dump(path, data, compact=False):
    full = os.path.join(ROOT, path)
    with open(full, "w") as f:
        if compact:
            f.write(json.dumps(data) + "\n")
        else:
            f.write(json.dumps(data, indent=1) + "\n")


def main(args):
    write_materials()
    for file, make in LEVELS.items():
        if args and file not in args:
            continue
        dump(f"templates/levels/{file}.json", make())
        print(f"templates/levels/{file}.json")


if __name__ == "__main__":
    main(sys.argv[1:])
