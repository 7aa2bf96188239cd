"""Fixed guns for the aircraft generators: a gun part on its preset (content/presets/guns/), its
rounds, and a solid collider along its body behind the muzzle, so that hits find it.

A gun's object stands at its muzzle, pointing along +z; the gun turns itself to the fixed guns'
convergence point when it is first initialised. Its mass at run time is the preset's mass plus its
rounds (the ammunition preset's cartridge mass each): mass() gives the same figure, so that the
generators' weight budgets count what the template will weigh.
"""
import json
import os

CONTENT = "content"


def _preset(path):
    with open(os.path.join(CONTENT, path + ".json")) as f:
        return json.load(f)


def mass(preset, rounds):
    """kg of a gun of `preset` ("presets/guns/...") with `rounds` rounds."""
    gun = _preset(preset)
    ammo = _preset(gun["ammunition"])
    return round(gun["mass"] + ammo["cartridgeMass"] * rounds / 1000, 3)


def component_mass(c):
    """kg a gun component adds, or None when `c` is not a gun."""
    if c["type"] not in ("Gun", "PrimaryGun", "SecondaryGun"):
        return None
    return mass(c["gunPreset"], c["clipAmmo"] * (1 + c.get("additionalClips", 0)))


def gun(name, position, preset, rounds, kind="PrimaryGun", hp=15, length=1.4, width=0.15):
    """A fixed gun with one clip of `rounds` rounds and no spare: an aircraft's guns are not
    reloaded in the air (the reload time is the default and never used). Hit points are tuned for
    gameplay, as the other parts'. The collider is the gun's receiver and barrel, `length` m behind the
    muzzle, ending just behind it so that the gun's own rounds never start inside another of
    its colliders."""
    return {"name": name, "position": [round(v, 4) for v in position],
            "components": [{"type": kind, "gunPreset": preset, "clipAmmo": rounds, "additionalClips": 0,
                            "reloadTime": 5, "hp": hp},
                           {"type": "BoxCollider", "center": [0, 0, round(-length / 2 - 0.05, 4)],
                            "size": [width, width, length], "material": "Metal"}]}
