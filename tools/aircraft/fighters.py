#!/usr/bin/env python3
"""Writes content/aircraft/p51d.json and content/aircraft/bf109g6.json: the two fighters'
templates as real hierarchies of wing sections with ailerons, tail surfaces with elevator
and rudder, the fuselage body, a drag body carrying the rest of the parasite drag, and
mass parts.

Frame: origin at the wing root's quarter chord on the centre line, y up, +z forward,
+x right. Span, wing area, length and the masses are published (see the cards); the root
chord, the tail sizes and arms, incidences, dihedral and the mass split are estimates from
the general arrangement, stated with each type below. The parasite drag is budgeted: each
surface carries its section's minimum drag, the fuselage its body drag, and one drag body
the remainder of the type's zero-lift drag area (the card says where that comes from).

Trim. The flight model's tail sees the free stream (no wing downwash) and its wing carries no
pitching moment of its own, so the real stabilizer setting would not trim the real glide. The
tail incidence here is set, as a trim tab would be, so that the aircraft flown hands-off settles
at its best-glide lift coefficient (checked by tests/scenarios/HandsOff_test.cpp); it stands in
for the real setting less the downwash at that lift, about 2 CL / (pi A) radians.

Control surfaces and flaps. Each aileron, elevator, rudder and flap is a part whose mini-foil
shape is its own outline (span by chord, so its area and hit points follow), hinged at the
trailing edge of the surface it belongs to; a left-hand one is authored mirrored (negative span
scale). Travel is in degrees, maxDeflection for a full positive command (trailing edge up),
minDeflection for a full negative one. Where a figure is published its source is given with it;
the rest are estimates from the general arrangement and say so. The flaps' extendedRipSpeed is
the card's flap limit speed.

Landing gear. Each wheel is a leg the gear's animator parameter folds away, a steering pivot, the
wheel part and its ray-cast contact (tools/aircraft/landing_gear.py lays them out on the ground at the
type's attitude and sizes their suspension from the weight each carries). The gear's mass comes out of
the fuselage's share of the structure, so the loaded mass stays; the fuselage's collider is two boxes,
the body down to the rear fuselage's bottom line and a belly under its front, so that the aircraft
stands on its wheels and nothing else. Figures are given with their sources at each type.

Powerplant. The engine is a PistonEngine part on its preset (tools/aircraft/engines.py, whose dry
weight is its mass), with its propeller as its child (tools/aircraft/propellers.py) and its oil and
coolant tanks; the radiator is a part plumbed to the coolant tank. Fuel is carried in FuelTank parts
of the real layout, listed in the aircraft's fuelTanks in feed order (the engine draws from the last
one first). Tanks weigh their content: the fuel, oil and coolant masses that the airframe's budget
counted as plain mass are theirs now, and the difference between a published dry weight and the
budget's engine figure, like the coolant and radiator estimates, comes out of the systems' share,
so that the loaded mass stays as it was (checked below). Avgas at 0.72 kg/l. The tanks' outflow
speed through a hole is the default 2 m/s, about sqrt(2 g h) for the 0.2 m head of liquid in a
tank of these sizes.

Run from the repository root:  python3 tools/aircraft/fighters.py
"""
import json
import math
import os

import engines
import guns
import landing_gear

FUSELAGE_FOIL = "presets/airfoils/fuselage"
TAIL_FOIL = "presets/airfoils/naca0009"
TAIL_CD = 0.0052       # the tail section's minimum drag (its preset)
FUSELAGE_CD = 0.009    # the fuselage preset's drag at no sideslip
STRIPS = 8             # spanwise strips per wing half
HUMAN_WEIGHT = 70      # kg, a crew member's own weight; the rest of a crew's mass is its equipment
AVGAS = 0.72           # kg/l
US_GALLON = 3.785411784  # l

# The types. Lengths m, areas m2, masses kg, angles degrees.
P51D = {
    "id": "p51d", "name": "P-51D",
    "span": 11.28, "area": 21.65,                     # published
    "rootChord": 2.60,                                # estimate (centre-line chord without the root extension)
    "foil": "presets/airfoils/naca66-2-215", "foilCd": 0.0034,
    "incidence": 1.0, "dihedral": 5.0,
    # Trims the hands-off glide at CL 0.43 (the card's best-glide lift coefficient); the downwash there
    # is about 2.7 degrees.
    "tailIncidence": -1.3,
    "tailArm": 5.0, "tailHeight": 0.35,
    "tailSpan": 3.96,                                 # published: horizontal stabilizer span 13 ft
    "tailRootChord": 1.30, "tailTaper": 55, "elevatorChord": 0.45,
    "finHeight": 1.55, "finRootChord": 1.50, "finTaper": 45, "rudderChord": 0.45,
    "aileronChord": 0.35,
    # Published travel (the P-51D's control description as retold in Eagle Dynamics' P-51D Mustang
    # flight manual, 'Flight Controls', p. 26): rudder +/-30, elevator 30 up / 20 down, ailerons rigged
    # +/-10, 12 or 15 (15 from the factory: ww2aircraft.net forum, drgondog on B/D rigging).
    "aileronTravel": (15, 15), "elevatorTravel": (30, 20), "rudderTravel": (30, 30),
    # Flaps from the fuselage to the ailerons (same manual), over the inner half of each wing: chord
    # an estimate, about a fifth of the local wing chord.
    "flapChord": 0.45,
    # m/s indicated up to which a full control throw is available: an estimate (no published figure
    # found), the speed at which the manual controls of a fighter of its size grow too heavy for it.
    "effectiveSpeed": 400 / 3.6,
    "fuselageSide": 10.0,                             # m2: 9.83 m long, about 1.0 m deep on average
    "fuselageBox": [1.0, 1.9, 9.83], "fuselageZ": -0.8,
    # The fuselage collider: the body down to the rear fuselage's bottom line (m, aircraft frame), and a
    # belly box under it for the chin and the radiator scoop, back to `bellyAft`: the rear fuselage
    # rises to the tail wheel, so that the aircraft sits on its wheels at its ground attitude.
    "rearBottom": -0.25, "bellyAft": -2.3, "bellyWidth": 0.8,
    "cd0": 0.0132,                                    # the card's derived zero-lift drag coefficient
    "cog": [0, 0.25, -0.05], "coi": [3.1, 4.8, 2.0], "maxG": 8, "maxSpeed": 225.0, "cruiseSpeed": 160.0,
    # Degrees of attack full stick asks for: tuned, held full back at 350 km/h the wing settles
    # at 9-10 deg (3.7 g) where 9 or more overshoots past the stall to about 40 deg.
    "optiAlpha": 8,
    "bubble": 9,
    # Published empty 2,987 kg = structure 1,604 + engine 745 + propeller 230 + guns 174 + systems 234.
    # The landing gear (2 x 80 kg main legs with wheels and brakes, a 20 kg tail wheel) is part of the
    # published structure weight: an estimate taken out of the fuselage's share.
    "masses": {"fuselage": 520, "wing": 368, "aileron": 12, "flap": 12, "stabilizer": 30, "elevator": 10, "fin": 30,
               "rudder": 10,
               "engine": 745, "propeller": 230, "guns": 174, "systems": 234,
               "pilot": 90, "fuel": 730, "oil": 43, "ammunition": 212, "mainGear": 80, "tailGear": 20},
    "gear": {
        # Ground attitude, degrees nose up: an estimate from the general arrangement.
        "attitude": 11,
        # 10-15 s to move into position (Eagle Dynamics' P-51D flight manual, 'Landing Gear', p. 27):
        # taken at 12.5 s both ways.
        "lowering": 12.5, "retracting": 12.5,
        # Main wheels: track 3.6 m, axle 0.55 m ahead of the wing's quarter chord and 1.26 m below it,
        # 27 in tyres: estimates from the general arrangement. They fold inwards into the wing roots.
        "main": {"x": 1.8, "z": 0.55, "y": -1.26, "radius": 0.343, "travel": 0.45, "static": 0.15,
                 "hingeY": -0.15, "wheelMass": 35, "area": 0.5, "drag": 0.10, "retract": 90},
        # The tail wheel steers with the rudder, 6 degrees either way with the stick back (same manual,
        # p. 27; AOPA Pilot, August 2007); it retracts forwards into the fuselage. Its place and its
        # 12.5 in tyre are estimates.
        "tail": {"x": 0, "z": -4.6, "radius": 0.16, "travel": 0.25, "static": 0.10, "wheelMass": 8,
                 "area": 0.15, "drag": 0.03, "steering": True, "maxSteerAngle": 6, "retract": [-90, 0, 0],
                 "hingeAbove": 0.35},
    },
    # The flap lever's settings, degrees, over the flaps' 47 degree range, full up to full down in 11-15 s
    # (Eagle Dynamics' P-51D flight manual, p. 26; taken at 13 s both ways); five stages below up, as flown
    # ('two stages of flap ... the last three stages': the flight test in the gear limit speed's source).
    "flaps": {"degrees": [0, 10, 20, 30, 40, 47], "lowering": 13, "retracting": 13},
    # The sliding canopy, cranked by hand: an estimate of the time to open or close it.
    "canopy": {"time": 4},
    "powerplant": {
        "engine": "v1650-7", "propeller": "hamilton-standard-p51d",
        # Propeller speed over crankshaft speed: the V-1650's data plate, '.479:1' (XP-82 Twin Mustang
        # project blog, 'Our Merlins', June 2011).
        "reductionGear": 0.479,
        # The propulsive efficiency the card's drag coefficient was derived with (NASA SP-468 appendix C,
        # within its 0.70..0.85), so that the powered model flies the speed the drag came from.
        "efficiency": 0.80,
        # Two wing tanks of 92 US gal and the 85 US gal fuselage tank behind the pilot (Eagle Dynamics'
        # P-51D product page: two wing tanks of 184 US gal together and 85 more behind the cockpit;
        # 92 each: onadiko.com, 'How much fuel does a P-51 tank hold'), all self-sealing (as commonly
        # described; not found in the stored material). The fuselage tank feeds first (it is listed
        # last): it was flown down first for the centre of gravity's sake (iwojimamodels.com: after
        # the drop tanks, 'switch to the 85 gallon fuselage fuel tank ... once that was expended, it
        # was the fuel tanks in wings'). Places: estimates from the general arrangement.
        "tanks": [("Left wing tank", 92, [-1.5, -0.15, 0.2], "Right wing tank"),
                  ("Right wing tank", 92, [1.5, -0.15, 0.2], "Left wing tank"),
                  ("Fuselage tank", 85, [0, 0.35, -1.6], None)],
        "selfSealing": True,
        # The template's oil load, 43 kg (the card's); the whole oil system holds 21 US gal (Eagle
        # Dynamics' P-51D flight manual, 'Oil System', p. 39), the tank a part of it.
        "oil": 43,
        # Coolant: an estimate (no published capacity found), about 60 l of water-glycol.
        "coolant": 60,
        # The radiator in the belly scoop behind the cockpit (same manual, p. 39): its mass an estimate.
        "radiators": [("Radiator", [0, -0.55, -1.4], 30)],
        "coolantTank": [0, 0.5, 3.3],
        # The engine's collider: the V-1650's block, about 0.76 m wide, 0.95 m high and 2.0 m long
        # without its reduction gear (estimates from the general arrangement).
        "engineBox": [0.76, 0.95, 2.0],
        # The belly radiator's core: kept inside the scoop's fairing (estimate).
        "radiatorBox": [0.6, 0.2, 0.6],
    },
    # Six AN/M2 .50 guns, three in each wing outboard of the landing gear, the inboard pair staggered
    # a few inches aft of the others to make room for its ammunition boxes (Cory Graff, 'Wings of the
    # P-51D Mustang housed extra firepower', heraldnet.com, October 2012); 400 rounds for each inboard
    # gun and 270 for the others, 1,880 in all (as commonly given: the card's ammunition load). Each
    # wing's guns are its children, so that a wing torn off takes its guns and their rounds. Places
    # (aircraft frame, m): estimates from the general arrangement, the muzzles at the leading edge.
    # Armour plate behind the pilot's seat and head: about 0.45 x 0.6 m of 5/16 in (8 mm) steel at his
    # back and 0.3 x 0.3 m of 1/2 in (13 mm) behind his head, some 26 kg, taken at 30 kg with its
    # fittings (estimates of the plates' sizes and the thicknesses as commonly given, not found in the
    # stored material); its mass comes out of the systems' share. Its place: just behind his seat.
    "pilotArmour": {"mass": 30, "position": [0, 0.8, -1.17], "size": [0.5, 0.95, 0.03]},
    "armament": {"preset": "presets/guns/an-m2", "kind": "PrimaryGun",
                 "wing": [("Inboard gun", 2.05, -0.08, 400), ("Middle gun", 2.35, 0.0, 270),
                          ("Outboard gun", 2.65, 0.0, 270)]},
    "parts": {"engine": [0, 0.2, 2.6], "propeller": [0, 0.2, 4.3], "pilot": [0, 0.7, -0.9], "fuel": [0, -0.2, 0.0],
              "oil": [0, 0.0, 1.4], "guns": [0, -0.05, 0.2], "ammunition": [0, -0.05, -0.1], "systems": [0, -0.3, -1.2]},
    "comment": ("Generated by tools/aircraft/fighters.py. Flown at 4,062 kg: the published empty weight (2,987 kg) "
                "split into structure, engine, propeller, guns and systems, plus pilot, 733 kg of internal fuel "
                "(269 US gal in the two wing tanks and the fuselage tank), oil and 1,880 rounds. The V-1650-7 drives a "
                "four-blade Hamilton Standard propeller; coolant and oil tanks, the belly radiator. The split, root chord, tail sizes and arms, incidence, the centre "
                "of mass and the drag budget are estimates, not published. Control travel published (the P-51D's "
                "control description as retold in Eagle Dynamics' P-51D flight manual, p. 26: rudder +/-30, elevator 30 up / 20 down, ailerons +/-15 as rigged at the "
                "factory); control and flap chords and the control effective speed are estimates; the tail incidence "
                "trims the hands-off glide at the best-glide lift coefficient (see tools/aircraft/fighters.py). Landing gear: two main wheels "
                "folding inwards and a tail wheel retracting forwards, all taking 12.5 s (10-15 s: Eagle Dynamics' P-51D "
                "flight manual, p. 27); the tail wheel steers 6 degrees either way with the rudder (same manual; AOPA "
                "Pilot, August 2007). Track, wheelbase, tyres, the ground attitude (11 degrees), the gear's mass and drag "
                "are estimates; the suspension is sized by tools/aircraft/landing_gear.py. The flaps are a levelled system "
                "with the lever's settings up to 47 degrees, full travel in 13 s (11-15 s, same manual, p. 26); the "
                "canopy's time is an estimate; no air brakes."),
}

BF109G6 = {
    "id": "bf109g6", "name": "Bf 109 G-6",
    "span": 9.92, "area": 16.05,                      # published
    "rootChord": 2.00,                                # estimate
    # Stands in for the NACA 2R1 14.2 root / 2R1 11.35 tip sections: the nearest preset in camber and thickness.
    "foil": "presets/airfoils/naca23016-bf109g", "foilCd": 0.0064,
    "incidence": 1.0, "dihedral": 6.5,
    # Trims the hands-off glide at CL 0.66 (the card's best-glide lift coefficient); the downwash there
    # is about 3.9 degrees.
    "tailIncidence": -3.9,
    "tailArm": 4.6, "tailHeight": 0.55,
    "tailSpan": 3.0, "tailArea": 2.32,                # area outside the fuselage: Hoerner's 25 ft2
    "tailTaper": 60, "elevatorChord": 0.35,
    "finHeight": 1.25, "finRootChord": 1.05, "finTaper": 55, "rudderChord": 0.40,  # 1.02 m2: Hoerner's 11 ft2
    "aileronChord": 0.30,
    # Travel: estimates (no published figure found); the flaps go to 40 degrees (Klassiker der Luftfahrt,
    # 'Annaeherung an eine Legende', part 7: the G-4 D-FWME's landing procedure), not read by the model.
    "aileronTravel": (15, 15), "elevatorTravel": (25, 15), "rudderTravel": (25, 25),
    "flapChord": 0.35,                                # estimate: a fifth of the local wing chord
    "effectiveSpeed": 350 / 3.6,                      # m/s, estimate as for the P-51D; the 109's controls were heavier
    "fuselageSide": 8.0,                              # m2: 9.02 m long, about 0.9 m deep on average
    "fuselageBox": [0.9, 1.7, 9.02], "fuselageZ": -0.9,
    "rearBottom": -0.2, "bellyAft": -1.5, "bellyWidth": 0.7,     # as for the P-51D: the chin and the belly
    "cd0": 0.0305,
    # The centre of mass's height is the template's own masses at their places (None: filled in by
    # mass_centre_height below: 0.075 m); the 0.25 m it had was the P-51D's figure carried over, which
    # put the propeller's thrust line 0.10 m under the centre of mass, so that full power pitched the
    # aircraft up into a growing phugoid. Fore and aft it stays an estimate, just behind the quarter chord.
    "cog": [0, None, -0.05], "coi": [2.6, 4.0, 1.7], "maxG": 7.5, "maxSpeed": 208.0, "cruiseSpeed": 150.0,
    # Tuned as for the P-51D: 7 holds 11-12 deg; 8 peaks at 16, at the stall.
    "optiAlpha": 7,
    "bubble": 8,
    # Sums to the published loaded weight, 3,196 kg. The landing gear (2 x 55 kg main legs, an 18 kg tail
    # wheel) is an estimate taken out of the fuselage's share.
    "masses": {"fuselage": 392, "wing": 222, "aileron": 8, "flap": 8, "stabilizer": 18, "elevator": 5, "fin": 18,
               "rudder": 5,
               "engine": 756, "propeller": 180, "guns": 130, "systems": 532,
               "pilot": 90, "fuel": 288, "oil": 35, "ammunition": 120, "mainGear": 55, "tailGear": 18},
    "gear": {
        # Ground attitude about 13 degrees nose up (ww2aircraft.net forum, 'Bf 109 Landing Gear Geometry
        # Issue', GregP, January 2014: 'the leanback angle is about 13'').
        "attitude": 13,
        # No published times found: estimates (the gear 'motors up very quickly': Mark Hanna on flying
        # the Bf 109 G, retold on the Aces High bulletin board).
        "lowering": 6, "retracting": 6,
        # Main wheels: track 2.06 m, axle 0.75 m ahead of the wing's quarter chord, 660 x 160 mm tyres:
        # estimates from the general arrangement. The legs retract outwards into the wings (Dave
        # Southwood, 'Flying the Bf109G2 Black 6', retold on allaircraftsimulations.com).
        "main": {"x": 1.03, "z": 0.75, "y": -1.4, "radius": 0.33, "travel": 0.40, "static": 0.15,
                 "hingeY": -0.15, "wheelMass": 30, "area": 0.45, "drag": 0.09, "retract": -90},
        # The G-6's tail wheel stays down (its drag is in the excrescences) and castors: the aircraft steers
        # on the ground by differential braking. Place and 350 mm tyre are estimates.
        "tail": {"x": 0, "z": -4.55, "radius": 0.175, "travel": 0.20, "static": 0.08, "wheelMass": 8,
                 "area": 0.15, "castor": True, "hingeAbove": 0.3},
    },
    # Flaps lowered by a hand wheel to 40 degrees (Klassiker der Luftfahrt, as above; Southwood: manually
    # operated); its marked settings in 10 degree steps and the time to wind them full down are estimates.
    "flaps": {"degrees": [0, 10, 20, 30, 40], "lowering": 8, "retracting": 6},
    # The canopy, hinged on its side and opened by hand: an estimate.
    "canopy": {"time": 2},
    "powerplant": {
        "engine": "db605a", "propeller": "vdm-bf109g",
        # The DB 605 A's own reduction ratio was not found in the stored material; the DB 601 Aa's,
        # 1 : 0.645 (jagdgeschwader4.de, 'Daimler-Benz DB 601'), the 605's predecessor on the same
        # crankcase, taken for it.
        "reductionGear": 0.645,
        # Not published for the VDM propeller. Unlike the P-51D's, this airframe's drag is Hoerner's
        # component build-up (see the card), not a figure derived from a level speed with an assumed
        # efficiency, so none is tied to it: the propeller model's default, 0.85, the peak efficiency
        # of a constant-speed propeller of the period at high speed (inside the 0.70..0.85 of NASA
        # SP-468 appendix C, at its top).
        "efficiency": 0.85,
        # The one 400 l tank under and behind the pilot's seat (the template's fuel, the card's loaded
        # weight's), self-sealing (as commonly described; not found in the stored material).
        "tanks": [("Fuel tank", 400 / US_GALLON, [0, 0.0, -1.1], None)],
        "selfSealing": True,
        # A separate 35 l oil tank (en.wikipedia, 'Daimler-Benz DB 605', as mirrored on 5.180.24.3); the
        # template's oil load, 35 kg.
        "oil": 35,
        # Coolant: an estimate (no published capacity found), about 55 l of water-glycol.
        "coolant": 55,
        # Two radiators under the wings' inner panels: their masses are estimates.
        "radiators": [("Left radiator", [-1.2, -0.25, -0.2], 15), ("Right radiator", [1.2, -0.25, -0.2], 15)],
        "coolantTank": [0, 0.4, 3.0],
        # The engine's collider: the inverted DB 605's block, about 0.75 m wide and 1.8 m long
        # (estimates from the general arrangement); 0.8 m high, so that its top stays under the cowl
        # guns' line of fire.
        "engineBox": [0.75, 0.8, 1.8],
        # Each wing radiator's core, in its bath under the wing (estimate).
        "radiatorBox": [0.6, 0.2, 0.45],
    },
    # Two MG 131 over the engine, synchronised to fire through the propeller disc, first fitted in
    # series to the G-6 (jagdgeschwader4.de, 'Maschinengewehr MG 131'), 300 rounds each, and the
    # MG 151/20 between the cylinder banks firing through the propeller hub (bevfitchett.us, 'The German
    # arsenal': the engine-mounted gun avoids synchronisation), 150 rounds: the rounds as commonly
    # given for the G-6, not found in the stored material. The cowl guns sit above the engine's
    # collider and its coolant tank, so that their rounds leave clear of the aircraft's own parts;
    # the cannon's muzzle is in the spinner, ahead of the engine. Places (aircraft frame, m):
    # estimates from the general arrangement.
    "armament": {"fuselage": [("Left cowl gun", [-0.12, 0.62, 1.5], "presets/guns/mg131-synchronised", 300,
                               "PrimaryGun"),
                              ("Right cowl gun", [0.12, 0.62, 1.5], "presets/guns/mg131-synchronised", 300,
                               "PrimaryGun"),
                              ("Engine cannon", [0, 0.15, 3.45], "presets/guns/mg151-20", 150, "SecondaryGun")]},
    "parts": {"engine": [0, 0.15, 2.3], "propeller": [0, 0.15, 3.6], "pilot": [0, 0.6, -0.6], "fuel": [0, 0.0, -1.1],
              "oil": [0, 0.1, 1.4], "guns": [0, 0.3, 1.6], "ammunition": [0, 0.2, 0.9], "systems": [0, -0.2, -0.8]},
    "comment": ("Generated by tools/aircraft/fighters.py. Flown at the published loaded weight, 3,196 kg: airframe, "
                "the DB 605 A engine on its VDM propeller, pilot, 400 l of fuel in its one tank, oil, coolant and the "
                "two wing radiators, armament and systems. The split, root chord, "
                "tail span and arm, incidence, the centre of mass and the drag budget are estimates, not published; "
                "the tail areas and the parasite drag area are Hoerner's figures for the G series. Control travel, "
                "control and flap chords and the control effective speed are estimates; the tail incidence trims "
                "the hands-off glide at the best-glide lift coefficient (see tools/aircraft/fighters.py). Landing gear: "
                "two main wheels retracting outwards (Dave Southwood on flying the Bf 109 G-2) and a fixed, castoring "
                "tail wheel, so that it steers on the ground by differential braking; it stands about 13 degrees nose "
                "up (ww2aircraft.net forum, GregP, 2014). Track, tyres, the gear's times, mass and drag are estimates; "
                "the suspension is sized by tools/aircraft/landing_gear.py. The flaps, wound down by hand to 40 degrees, "
                "are a levelled system with estimated settings and times; the canopy's time is an estimate; no air "
                "brakes."),
}


def tip_chord(t):
    """m: the tip chord that gives the published area for the estimated root chord."""
    return 2 * t["area"] / t["span"] - t["rootChord"]


def mean_chord(root, taper):
    return root * (1 + taper / 100) / 2


def part(mass, hp, material):
    return {"type": "Part", "emptyMass": mass, "hp": hp, "material": "materials/" + material}


def shape(owner, position, scale, rotation=(0, 0, 0)):
    return {"name": owner + " Shape", "active": False, "position": [round(v, 4) for v in position],
            "rotation": [round(v, 4) for v in rotation], "scale": [round(v, 4) for v in scale]}


def r4(v):
    return [round(x, 4) for x in v]


def box(size, center=(0, 0, 0)):
    """A solid box collider of the airframe's metal: bullets find the part it is on."""
    c = {"type": "BoxCollider", "size": r4(size), "material": "Metal"}
    if any(center):
        c["center"] = r4(center)
    return c


SURFACE_THICKNESS = 0.06  # m, a control surface's or flap's collider


def wing_chord(t, x):
    """m: the wing's chord at `x` m out from the centre line."""
    return t["rootChord"] + (tip_chord(t) - t["rootChord"]) * abs(x) / (t["span"] / 2)


def wing_guns(t, side, at):
    """The guns in one wing, as children of the wing section at `at` (aircraft frame); the muzzle
    `dz` m from the leading edge."""
    arm = t.get("armament", {})
    s = 1 if side == "Right" else -1
    dih = math.tan(math.radians(t["dihedral"]))
    out = []
    for name, x, dz, rounds in arm.get("wing", []):
        # Just under the chord plane, which rises with the dihedral.
        world = [s * x, x * dih - 0.03, 0.25 * wing_chord(t, x) + dz]
        out.append(guns.gun(side + " " + name.lower(), [w - a for w, a in zip(world, at)], arm["preset"], rounds,
                            arm["kind"]))
    return out


def fuselage_guns(t):
    return [guns.gun(name, position, preset, rounds, kind)
            for name, position, preset, rounds, kind in t.get("armament", {}).get("fuselage", [])]


def all_guns(t):
    """(gun template, position in the aircraft frame) of every gun."""
    out = []
    for side, s in (("Left", -1), ("Right", 1)):
        at = wing_at(t, s)
        out += [(g, [a + b for a, b in zip(at, g["position"])]) for g in wing_guns(t, side, at)]
    return out + [(g, g["position"]) for g in fuselage_guns(t)]


def gun_masses(t):
    """Replaces the budget's guns and ammunition by the gun parts, each its preset's mass and its
    rounds. What the budget counted beyond them (mounts, ammunition boxes, feed and case chutes,
    gun heating, the synchronisation gear) stays as a gun installation part placed so that the
    group's centre of mass stays where the budget had it; a remainder under a kilogram, or one
    the guns exceed, comes out of the systems' share instead. The loaded mass stays."""
    m, p = t["masses"], t["parts"]
    before = total_mass(t)
    placed = all_guns(t)
    weight = sum(guns.component_mass(g["components"][0]) for g, _ in placed)
    old = m["guns"] + m["ammunition"]
    moment = [m["guns"] * a + m["ammunition"] * b for a, b in zip(p["guns"], p["ammunition"])]
    rest = round(old - weight, 3)
    m["guns"], m["ammunition"] = weight, 0
    if rest >= 1:
        m["gunInstallation"] = rest
        for g, at in placed:
            moment = [q - guns.component_mass(g["components"][0]) * a for q, a in zip(moment, at)]
        p["gunInstallation"] = r4([q / rest for q in moment])
    else:
        m["systems"] = round(m["systems"] + rest, 3)
    assert abs(total_mass(t) - before) < 0.01, (t["id"], "the loaded mass moved", before, total_mass(t))


def control_surface(kind, t, mass, area, travel):
    """A ControlSurface component: its area sets its hit points; travel is (trailing edge up, down)."""
    return {"type": kind, "emptyMass": mass, "hp": 10, "material": "materials/aluminium-structure",
            "area": round(area, 4), "maxDeflection": travel[0], "minDeflection": travel[1],
            "effectiveSpeed": round(t["effectiveSpeed"], 3)}


def hinge_z(wing_chord, surface_chord):
    """m: the surface's own quarter chord, hinged at the trailing edge of a chord `wing_chord` long
    whose quarter chord is at 0."""
    return -0.75 * wing_chord + 0.75 * surface_chord


def wing_at(t, s):
    """The wing section's place: it sits at mid-span so that its collider covers its own half."""
    half = t["span"] / 2
    dih = math.radians(t["dihedral"])
    return r4([s * half / 2 * math.cos(dih), half / 2 * math.sin(dih), 0])


def wing(t, side):
    s = 1 if side == "Right" else -1
    half = t["span"] / 2
    taper = 100 * tip_chord(t) / t["rootChord"]
    name, aileron, flap = side + " wing", side + " aileron", side + " flap"
    dih = math.radians(t["dihedral"])
    at = wing_at(t, s)
    # Inner half flaps, the outer strips but the tip carry the aileron.
    controls = [1] * (STRIPS // 2) + [0] * (STRIPS // 2 - 1) + [2]
    strip = half / STRIPS

    def along(first, last):
        """m from the section's centre to the middle of strips [first, last), and the local chord there."""
        mid = (first + last) / 2 / STRIPS
        return (mid - 0.5) * half, t["rootChord"] * (1 + (taper / 100 - 1) * mid)

    def surface(obj, first, last, chord, component):
        centre, local = along(first, last)
        span = (last - first) * strip
        component["area"] = round(span * chord, 4)
        return {"name": obj, "position": r4([s * centre * math.cos(dih), centre * math.sin(dih),
                                              hinge_z(local, chord)]),
                "components": [component, box([span, SURFACE_THICKNESS, chord])],
                # Hinged on the wing's trailing edge, so it rises with the dihedral; mirrored on the left.
                "children": [shape(obj, (0, 0, 0), (s * span, 1, chord), (0, 0, s * t["dihedral"]))]}

    first, last = STRIPS // 2, STRIPS - 1  # aileron strips [first, last)
    aileron_obj = surface(aileron, first, last, t["aileronChord"],
                          control_surface("ControlSurface", t, t["masses"]["aileron"], 0, t["aileronTravel"]))
    flap_obj = surface(flap, 0, STRIPS // 2, t["flapChord"],
                       {"type": "Flap", "emptyMass": t["masses"]["flap"], "hp": 10,
                        "material": "materials/aluminium-structure",
                        "extendedRipSpeed": round(flap_limit(t) / 3.6, 3)})
    return {
        "name": name,
        "position": r4(at),
        "components": [
            {"type": "Airfoil", "emptyMass": t["masses"]["wing"], "hp": 80, "material": "materials/aluminium-structure",
             "airfoil": t["foil"], "tipWidth": round(taper, 2), "controlSurface": name + "/" + aileron,
             "flaps": [name + "/" + flap], "subdivisions": [{"control": c} for c in controls]},
            box([half, 0.3, mean_chord(t["rootChord"], taper)])],
        "children": [
            # A positive turn about z lifts +x: the right wing turns up by +dihedral, the left
            # (drawn towards -x) by -dihedral, so both tips rise.
            shape(name, (0, 0, 0), (half, 1, t["rootChord"]), (-t["incidence"], 0, s * t["dihedral"])),
            aileron_obj,
            flap_obj,
            *wing_guns(t, side, at),
        ],
    }


def tail_root_chord(t):
    if "tailRootChord" in t:
        return t["tailRootChord"]
    return 2 * t["tailArea"] / (t["tailSpan"] * (1 + t["tailTaper"] / 100))


STABILIZER_THICKNESS = 0.15  # m, the stabilizers' and the fin's colliders


def stabilizer_box(t, s):
    """(size, centre in the stabilizer's frame) of one stabilizer's collider."""
    return [t["tailSpan"] / 2, STABILIZER_THICKNESS, tail_root_chord(t)], [s * t["tailSpan"] / 4, 0, 0]


def fin_box(t):
    """(size, centre in the fin's frame) of the fin's collider."""
    return [STABILIZER_THICKNESS, t["finHeight"], t["finRootChord"]], [0, t["finHeight"] / 2, 0]


def stabilizer(t, side):
    s = 1 if side == "Right" else -1
    name, elevator = side + " stabilizer", side + " elevator"
    root = tail_root_chord(t)
    span = t["tailSpan"] / 2
    chord = t["elevatorChord"]
    # The elevator's chord is taken at the stabilizer's mean chord, where it is hinged.
    mean = mean_chord(root, t["tailTaper"])
    cs = control_surface("ControlSurface", t, t["masses"]["elevator"], span * chord, t["elevatorTravel"])
    return {
        "name": name,
        "position": [0, 0, 0],
        "components": [{"type": "Stabilizer", "emptyMass": t["masses"]["stabilizer"], "hp": 30,
                        "material": "materials/aluminium-structure", "airfoil": TAIL_FOIL,
                        "tipWidth": t["tailTaper"], "controlSurface": "Tail/" + name + "/" + elevator},
                       box(*stabilizer_box(t, s))],
        "children": [
            # Leading edge down by the tail incidence (a positive turn about x lowers +z).
            shape(name, (s * span / 2, 0, 0), (span, 1, root), (-t["tailIncidence"], 0, 0)),
            {"name": elevator, "position": r4([s * span / 2, 0, hinge_z(mean, chord)]),
             "components": [cs, box([span, SURFACE_THICKNESS, chord])],
             "children": [shape(elevator, (0, 0, 0), (s * span, 1, chord))]},
        ],
    }


def fin(t):
    rudder = "Rudder"
    chord = t["rudderChord"]
    cs = control_surface("ControlSurface", t, t["masses"]["rudder"], t["finHeight"] * chord, t["rudderTravel"])
    return {
        "name": "Fin",
        "position": [0, 0, -0.1],
        "components": [{"type": "Stabilizer", "emptyMass": t["masses"]["fin"], "hp": 30,
                        "material": "materials/aluminium-structure", "airfoil": TAIL_FOIL,
                        "tipWidth": t["finTaper"], "controlSurface": "Tail/Fin/" + rudder},
                       box(*fin_box(t))],
        # Span axis turned to the vertical: a fin.
        "children": [
            shape("Fin", (0, t["finHeight"] / 2, 0), (t["finHeight"], 1, t["finRootChord"]), (0, 0, 90)),
            {"name": rudder, "position": r4([0, t["finHeight"] / 2,
                                             hinge_z(mean_chord(t["finRootChord"], t["finTaper"]), chord)]),
             "components": [cs, box([SURFACE_THICKNESS, t["finHeight"], chord])],
             "children": [shape(rudder, (0, 0, 0), (t["finHeight"], 1, chord), (0, 0, 90))]},
        ],
    }


def drag_budget(t):
    """m2 of drag area: what the surfaces and the fuselage carry at zero lift, and the remainder."""
    half = t["span"] / 2
    taper = tip_chord(t) / t["rootChord"]
    # Strip chords are sampled at (i + 0.5) / (n + 1) of the span: their areas add up to a little
    # more than the planform's.
    strips = sum(t["rootChord"] * (1 + (taper - 1) * (i + 0.5) / (STRIPS + 1)) * half / STRIPS for i in range(STRIPS))
    wing_area = 2 * strips
    tail_area = t["tailSpan"] * tail_root_chord(t) * (1 + t["tailTaper"] / 100) / 2
    fin_area = t["finHeight"] * t["finRootChord"] * (1 + t["finTaper"] / 100) / 2
    carried = wing_area * t["foilCd"] + (tail_area + fin_area) * TAIL_CD + t["fuselageSide"] * FUSELAGE_CD
    total = t["cd0"] * t["area"]
    return {"wingStrips": wing_area, "tail": tail_area, "fin": fin_area, "carried": carried, "total": total,
            "remainder": total - carried}


# The computer pilot's steering gains (AutoTargetFlight): pitch per unit of aim error and its
# integral, roll per unit of bank error, and the bank offset of its turns; tuned in flight on
# the three types.
AUTOPILOT_GAINS = {"bankAngleOffset": 60, "pidPitch": {"pidValues": [20, 1, 0]}, "pidRoll": {"pidValues": [1, 0, 0]}}


def build(t):
    m, p = t["masses"], t["parts"]
    budget = drag_budget(t)
    return {
        "//": t["comment"],
        "name": t["name"],
        "layer": "OrvObject",
        "components": [
            {"type": "OrvAircraft", "wingSpan": t["span"], "bubble": "Bubble", "crew": ["Pilot"], "gear": "Gear",
             "flaps": "Flaps", "cannopy": "Canopy", "fuelTanks": [tank[0] for tank in t["powerplant"]["tanks"]],
             # Just behind the wing's quarter chord, as flown; the tail puts the neutral point well aft.
             "emptyCOG": t["cog"], "emptyCOI": t["coi"], "maxG": t["maxG"],
             "maxSpeed": t["maxSpeed"], "cruiseSpeed": t["cruiseSpeed"], "optiAlpha": t["optiAlpha"],
             **AUTOPILOT_GAINS},
            {"type": "ObjectData"},
            {"type": "RigidBody", "continuousCollision": True},
            # The parameters the hydraulic systems drive and the moving parts follow.
            {"type": "Animator"},
        ],
        "children": [
            landing_gear.gear_system(t["gear"]["lowering"], t["gear"]["retracting"]),
            landing_gear.flaps_system(t["flaps"]["degrees"], t["flaps"]["lowering"], t["flaps"]["retracting"]),
            landing_gear.canopy_system(t["canopy"]["time"]),
            {"name": "Fuselage", "position": [0, 0.3, t["fuselageZ"]],
             "components": [
                 # Vital: an aircraft whose fuselage comes apart is destroyed.
                 {"type": "MainFuselage", "emptyMass": m["fuselage"], "hp": 80, "vital": True,
                  "material": "materials/aluminium-structure", "foil": FUSELAGE_FOIL, "area": t["fuselageSide"]},
                 *fuselage_colliders(t)]},
            wing(t, "Left"),
            wing(t, "Right"),
            engine(t),
            *fuel_tanks(t),
            *radiators(t),
            # Radiators and their ducts, canopy, tail wheel, gaps, leaks and surface roughness: the part
            # of the zero-lift drag area the surfaces and the fuselage body do not carry (drag area, m2).
            {"name": "Cooling and excrescences", "position": [0, -0.3, -0.5],
             # No collider: it stands for what is spread over the whole airframe.
             "components": [part(m["systems"], 30, "aluminium-structure"),
                            {"type": "DragSurface", "cd": round(budget["remainder"], 4)}]},
            # The tail surfaces, each with its own collider.
            {"name": "Tail", "position": [0, t["tailHeight"], -t["tailArm"]],
             "children": [stabilizer(t, "Left"), stabilizer(t, "Right"), fin(t)]},
            pilot(t),
            # The rest of the pilot's 90 kg: parachute, dinghy, flying clothes and oxygen gear.
            {"name": "Pilot equipment", "position": p["pilot"],
             # Under him: the seat-pack parachute.
             "components": [part(m["pilot"] - HUMAN_WEIGHT, 5, "crew"), box([0.45, 0.15, 0.4], [0, -0.4, 0])]},
            *fuselage_guns(t),
            *gun_installation(t),
            *pilot_armour(t),
            *[landing_gear.wheel(w) for w in wheels(t)],
            {"name": "Bubble", "components": [{"type": "SphereCollider", "radius": t["bubble"], "isTrigger": True}]},
            # At the centre of the aircraft: a hard landing or a dive into the ground or the sea ends here.
            {"name": "Crash effect", "components": [{"type": "CrashEffect", "groundExplosion": "effects/ground-explosion",
                                                     "waterSplash": "effects/water-splash"}]},
        ],
    }


def engine(t):
    """The engine part on its preset, its propeller under it, and its oil and coolant tanks."""
    pp, p, m = t["powerplant"], t["parts"], t["masses"]
    at = p["engine"]
    rel = lambda q: r4([a - b for a, b in zip(q, at)])  # noqa: E731
    return {"name": "Engine", "position": at,
            "components": [{"type": "PistonEngine", "hp": 40,
                            "preset": "presets/engines/" + pp["engine"],
                            "water": "Engine/Coolant tank", "oil": "Engine/Oil tank"},
                           box(pp["engineBox"])],
            "children": [
                {"name": "Propeller", "position": rel(p["propeller"]),
                 "components": [{"type": "Propeller", "emptyMass": m["propeller"], "hp": 20,
                                 "preset": "presets/propellers/" + pp["propeller"],
                                 "reductionGear": pp["reductionGear"], "efficiency": pp["efficiency"]}]},
                {"name": "Oil tank", "position": rel(p["oil"]),
                 "components": [{"type": "LiquidTank", "capacity": pp["oil"], "material": "materials/oil-tank"},
                                box(tank_box(pp["oil"], 0.25, 0.45))]},
                {"name": "Coolant tank", "position": rel(pp["coolantTank"]),
                 "components": [{"type": "LiquidTank", "capacity": pp["coolant"], "material": "materials/oil-tank"},
                                box(tank_box(pp["coolant"], 0.25, 0.45))]},
            ]}


def tank_box(litres, height, width):
    """m: a collider box of the tank's volume, `height` by `width` and as deep as that makes it
    (derived; the tanks' real shapes follow the structure around them)."""
    return [width, height, round(litres / 1000 / (height * width), 3)]


def armour_masses(t):
    """Takes the pilot's armour plate out of the systems' share: the loaded mass stays."""
    if "pilotArmour" in t:
        t["masses"]["systems"] = round(t["masses"]["systems"] - t["pilotArmour"]["mass"], 3)
        t["masses"]["armour"] = t["pilotArmour"]["mass"]


def pilot_armour(t):
    if "pilotArmour" not in t:
        return []
    a = t["pilotArmour"]
    return [{"name": "Pilot armour", "position": a["position"],
             "components": [part(a["mass"], 60, "armor-plate"), box(a["size"])]}]


def gun_installation(t):
    m, p = t["masses"], t["parts"]
    if "gunInstallation" not in m:
        return []
    return [{"name": "Gun installation", "position": p["gunInstallation"],
             "components": [part(m["gunInstallation"], 20, "steel"), box([0.6, 0.3, 0.6])]}]


def tank_kg(gallons):
    return round(gallons * US_GALLON * AVGAS, 2)


def fuel_tanks(t):
    pp = t["powerplant"]
    out = []
    for name, gallons, position, mirror in pp["tanks"]:
        tank = {"type": "FuelTank", "capacity": tank_kg(gallons), "material": "materials/fuel-tank",
                "selfSealing": pp["selfSealing"]}
        if mirror:
            tank["symmetry"] = mirror
        litres = gallons * US_GALLON
        # A wing tank lies flat between the spars; the fuselage tanks stand in the fuselage.
        size = tank_box(litres, 0.25, 0.9) if "wing" in name else tank_box(litres, 0.5, 0.8)
        if "wing" in name:
            size = [size[2], size[1], size[0]]  # spanwise
        out.append({"name": name, "position": position, "components": [tank, box(size)]})
    return out


def radiators(t):
    return [{"name": name, "position": position,
             "components": [{"type": "Radiator", "emptyMass": mass, "hp": 15, "material": "materials/aluminium-structure",
                             "mainTank": "Engine/Coolant tank"}, box(t["powerplant"]["radiatorBox"])]}
            for name, position, mass in t["powerplant"]["radiators"]]


def powerplant_masses(t):
    """Moves the engine, fuel, oil and coolant masses to the powerplant's parts: the engine weighs its
    preset's dry weight, the fuel its tanks' content; what the budget's figures differ by, and the
    coolant and radiators, come out of the systems' share, so that the loaded mass stays."""
    m, pp = t["masses"], t["powerplant"]
    before = total_mass(t)
    weight = engines.PRESETS[pp["engine"]]()["weight"]
    fuel = sum(tank_kg(g) for _, g, _, _ in pp["tanks"])
    radiator = sum(r[2] for r in pp["radiators"])
    m["systems"] = round(m["systems"] - (weight - m["engine"]) - (fuel - m["fuel"]) - (pp["oil"] - m["oil"])
                         - pp["coolant"] - radiator, 2)
    m["engine"], m["fuel"], m["oil"], m["coolant"], m["radiator"] = weight, fuel, pp["oil"], pp["coolant"], radiator
    assert abs(total_mass(t) - before) < 0.01, (t["id"], "the loaded mass moved", before, total_mass(t))


FUSELAGE_Y = 0.3  # m, the fuselage object's height above the origin


def fuselage_boxes(t):
    """(centre in the aircraft frame, size) of the fuselage's two collider boxes: the body down to
    the rear fuselage's bottom line, and the belly under its front."""
    w, h, length = t["fuselageBox"]
    top = FUSELAGE_Y + h / 2
    bottom = FUSELAGE_Y - h / 2
    nose = t["fuselageZ"] + length / 2
    body = ([0, (top + t["rearBottom"]) / 2, t["fuselageZ"]], [w, top - t["rearBottom"], length])
    belly_top = t["rearBottom"] + 0.1  # overlapping the body
    belly = ([0, (bottom + belly_top) / 2, (nose + t["bellyAft"]) / 2],
             [t["bellyWidth"], belly_top - bottom, nose - t["bellyAft"]])
    return body, belly


def fuselage_colliders(t):
    """The body first: the fuselage is drawn from it."""
    return [box(size, [c[0], c[1] - FUSELAGE_Y, c[2] - t["fuselageZ"]]) for c, size in fuselage_boxes(t)]


def wheels(t):
    """The three wheels, laid out on the ground at the type's attitude (see tools/aircraft/landing_gear.py)."""
    g, m = t["gear"], t["masses"]
    mains = []
    for side, s in (("Left", -1), ("Right", 1)):
        w = dict(g["main"], name=side + " main wheel", x=s * g["main"]["x"], mass=m["mainGear"], brake=True)
        w["retract"] = [0, 0, -s * g["main"]["retract"]]
        mains.append(w)
    tail = dict(g["tail"], name="Tail wheel", mass=m["tailGear"])
    origin = landing_gear.layout(total_mass(t), t["cog"], g["attitude"], mains, tail)
    tail["hingeY"] = tail["contactY"] + tail["hingeAbove"]
    for w in mains:
        # Full brakes decelerate the reference mass by a quarter of g: an estimate.
        w["brakeTorque"] = 0.25 * total_mass(t) * landing_gear.G * w["radius"] / 2
    t["groundOrigin"] = origin
    t["groundClearance"] = landing_gear.clearance(collider_points(t), g["attitude"], origin)
    assert t["groundClearance"] > 0.05, (t["id"], "a collider touches the ground", t["groundClearance"])
    return mains + [tail]


def collider_points(t):
    """(y, z) of the lower corners of every collider of the body, aircraft frame."""
    points = []
    for centre, size in fuselage_boxes(t):
        points += landing_gear.box_corners(centre, size)
    size, _ = stabilizer_box(t, 1)
    points += landing_gear.box_corners([0, t["tailHeight"], -t["tailArm"]], size)
    return points


def template_points(node, at=(0, 0, 0)):
    """(y, z) of the lower corners of every solid box collider of a built template (aircraft frame;
    none of the objects that carry one is turned)."""
    here = [a + b for a, b in zip(at, node.get("position", [0, 0, 0]))]
    points = []
    for c in node.get("components", []):
        if c["type"] == "BoxCollider" and not c.get("isTrigger"):
            centre = [a + b for a, b in zip(here, c.get("center", [0, 0, 0]))]
            points += landing_gear.box_corners(centre, c["size"])
    for child in node.get("children", []):
        if child.get("active", True):
            points += template_points(child, here)
    return points


def pilot(t):
    """The pilot: a crew member of HUMAN_WEIGHT in the pilot's seat, his eyes at the height of the
    gun sight above it."""
    return {"name": "Pilot", "position": t["parts"]["pilot"],
            # Seated, from the seat to the top of his head.
            "components": [{"type": "CrewMember", "hp": 5, "material": "materials/crew",
                            "seats": ["Pilot/Pilot seat"], "eyes": "Pilot/Eyes"},
                           box([0.5, 0.9, 0.45], [0, 0.1, 0])],
            "children": [{"name": "Pilot seat", "components": [{"type": "PilotSeat"}]},
                         {"name": "Eyes", "position": [0, 0.4, 0.1]}]}


def mass_centre_height(aircraft):
    """m: the height above the origin of the centre of the masses the built template carries: every
    part's empty mass, the engines' dry weight, the tanks' contents and the crew, at their places."""
    total = moment = 0.0

    def walk(node, height):
        nonlocal total, moment
        y = height + node.get("position", [0, 0, 0])[1]
        for c in node.get("components", []):
            mass = c.get("emptyMass", 0)
            if guns.component_mass(c) is not None:
                mass = guns.component_mass(c)
            if c["type"] == "PistonEngine":
                mass = engines.PRESETS[c["preset"].split("/")[-1]]()["weight"]
            elif c["type"] in ("FuelTank", "LiquidTank"):
                mass += c["capacity"]
            elif c["type"] == "CrewMember":
                mass += HUMAN_WEIGHT
            total += mass
            moment += mass * y
        for child in node.get("children", []):
            walk(child, y)

    walk(aircraft, 0.0)
    return total, moment / total


def card(t):
    with open(os.path.join("content", "aircraft", "cards", t["id"] + ".json")) as f:
        return json.load(f)


def flap_limit(t):
    """km/h: the card's flap limit speed, where a fully lowered flap starts to be torn off."""
    return card(t)["reference"]["flapLimitSpeedKmh"]["value"]


def total_mass(t):
    m = t["masses"]
    return (m["fuselage"] + 2 * (m["wing"] + m["aileron"] + m["flap"] + m["stabilizer"] + m["elevator"]) + m["fin"]
            + m["rudder"]
            + sum(m[k] for k in ("engine", "propeller", "guns", "systems", "pilot", "fuel", "oil", "ammunition"))
            + m.get("coolant", 0) + m.get("radiator", 0) + m.get("gunInstallation", 0) + m.get("armour", 0)
            + 2 * m["mainGear"] + m["tailGear"])


def card_figures(t):
    """Figures the card derives from this template where none is published: the landing stall and
    the flap speed it implies, and a roll rate from the flying-qualities requirement (printed, for
    the hand-written card)."""
    with open(os.path.join("content", t["foil"] + ".json")) as f:
        foil = json.load(f)
    half = t["span"] / 2
    taper = tip_chord(t) / t["rootChord"]
    strips = [t["rootChord"] * (1 + (taper - 1) * (i + 0.5) / (STRIPS + 1)) * half / STRIPS for i in range(STRIPS)]
    flapped = sum(strips[:STRIPS // 2]) / sum(strips)
    cl_landing = foil["clMax"] + (foil["flapClMax"] - foil["clMax"]) * flapped
    mass = card(t)["reference"]["referenceMassKg"]["value"]
    vs0 = math.sqrt(2 * mass * 9.81 / (1.225 * t["area"] * cl_landing)) * 3.6
    v = 400 / 3.6
    roll = math.degrees(0.07 * 2 * v / t["span"])
    return {"flappedFraction": round(flapped, 3), "clMaxLanding": round(cl_landing, 3), "vs0Kmh": round(vs0, 1),
            "flapSpeedKmh (1.8 vs0)": round(1.8 * vs0, 0), "rollRateAt400Kmh": round(roll, 1)}


if __name__ == "__main__":
    for t in (P51D, BF109G6):
        powerplant_masses(t)
        gun_masses(t)
        armour_masses(t)
        if t["cog"][1] is None:
            t["cog"][1] = 0.0
            mass, height = mass_centre_height(build(t))
            assert abs(mass - total_mass(t)) < 0.5, (t["id"], "the parts do not add up to the loaded mass", mass)
            t["cog"][1] = round(height, 3)
        out = os.path.join("content", "aircraft", t["id"] + ".json")
        built = build(t)
        mass, _ = mass_centre_height(built)
        assert abs(mass - total_mass(t)) < 0.5, (t["id"], "the parts do not add up to the loaded mass", mass)
        # Every solid collider, the parts' own included, stays clear of the ground at rest.
        low = landing_gear.clearance(template_points(built), t["gear"]["attitude"], t["groundOrigin"])
        assert low > 0.05, (t["id"], "a collider touches the ground", low)
        with open(out, "w") as f:
            json.dump(built, f, indent=2)
            f.write("\n")
        b = drag_budget(t)
        print("gear", landing_gear.summary(wheels(t)), "clearance", round(t["groundClearance"], 3))
        print("wrote", out, "mass", total_mass(t), "kg, tip taper", round(100 * tip_chord(t) / t["rootChord"], 1),
              "%, drag area", {k: round(v, 4) for k, v in b.items()}, "card figures", card_figures(t))
