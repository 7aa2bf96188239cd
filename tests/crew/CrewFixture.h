#pragma once
// A live scene for the crew tests: a virtual input layer, a settings store in memory and
// the game's content, and a small aircraft built the way content loading builds one
// (components attached first, created afterwards):
//
//   Rig r = Build();                       // a pilot in a pilot seat, every system present
//   PlayerCamera::TakeControl(r.pilot);    // the player flies it
//   input.SetAxis("Pitch", 1);
//   Frames(1);
//
// The aircraft's flight data is frozen after creation (its data component is disabled),
// so a test sets the load factor, the speed and the height itself. The game manager's
// registries and the player's seat state are emptied before and after every test.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "crew/CrewMember.h"
#include "crew/CrewSeat.h"
#include "crew/PilotSeat.h"
#include "flight/AirfoilPreset.h"
#include "flight/ControlSurface.h"
#include "flight/Stabilizer.h"
#include "game/GameManager.h"
#include "game/PlayerCamera.h"
#include "main/GameTypes.h"
#include "objects/ObjectData.h"
#include "objects/OrvAircraft.h"
#include "objects/PartMaterial.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/settings/Settings.h"
#include "powerplant/EnginePreset.h"
#include "powerplant/HydraulicSystem.h"
#include "powerplant/PistonEngine.h"
#include "powerplant/Propeller.h"
#include "powerplant/PropellerPreset.h"
#include "support/PhysicsFixture.h"
#include "support/TestScene.h"
#include "weapons/AmmunitionPreset.h"
#include "weapons/BulletHits.h"
#include "weapons/Gun.h"
#include "weapons/GunPreset.h"
#include "weapons/HardPoint.h"

namespace propwash::test {

/// A seat that records what its crew member asks of it.
class RecordingSeat final : public CrewSeat {
    PROPWASH_COMPONENT(RecordingSeat)
public:
    struct Call {
        char what;  ///< 'A' AssignPlayer, 'U' ActionUpdate, 'F' ActionFixedUpdate
        bool player;
        float health;
        bool operator==(const Call&) const = default;
    };
    SeatInterface SeatUI() const override { return ui; }
    void AssignPlayer(bool assign) override {
        CrewSeat::AssignPlayer(assign);
        calls.push_back({'A', assign, 0});
    }
    void ActionUpdate(float health, bool player) override { calls.push_back({'U', player, health}); }
    void ActionFixedUpdate(float health, bool player) override { calls.push_back({'F', player, health}); }
    int Count(char what) const {
        int n = 0;
        for (const Call& c : calls) n += c.what == what;
        return n;
    }
    /// The AssignPlayer calls alone, in order: true for arrivals, false for departures.
    std::vector<bool> Assignments() const {
        std::vector<bool> out;
        for (const Call& c : calls)
            if (c.what == 'A') out.push_back(c.player);
        return out;
    }

    SeatInterface ui = SeatInterface::Gunner;
    std::vector<Call> calls;
};

/// A mechanism that counts the commands it receives instead of moving.
class RecordingHydraulic final : public HydraulicSystem {
    PROPWASH_COMPONENT(RecordingHydraulic)
public:
    void Set() override { ++toggles; }
    void Set(int offset) override { offsets.push_back(offset); }
    int toggles = 0;
    std::vector<int> offsets;
};

/// A hard point that counts the releases asked of it.
class CountingHardPoint final : public HardPoint {
    PROPWASH_COMPONENT(CountingHardPoint)
public:
    bool Drop() override {
        ++drops;
        return true;
    }
    int drops = 0;
};

struct Rig {
    GameObject* root = nullptr;
    OrvAircraft* aircraft = nullptr;
    CrewMember* pilot = nullptr;
    PilotSeat* cockpit = nullptr;  ///< the pilot's seat 0
    PrimaryGun* primary = nullptr;
    SecondaryGun* secondary = nullptr;
    PistonEngine* engine = nullptr;
    CountingHardPoint* hardPoint = nullptr;
    RecordingHydraulic* gear = nullptr;
    RecordingHydraulic* flaps = nullptr;
    RecordingHydraulic* cannopy = nullptr;
    RecordingHydraulic* airBrakes = nullptr;
    RecordingHydraulic* bombBay = nullptr;

    ObjectData& data() const { return *aircraft->data.get(); }
    RigidBody& body() const { return *data().rb.get(); }
};

class CrewTest : public ::testing::Test {
protected:
    CrewTest() : assets_(TestScene::ContentRoot()), physics_(PhysicsFixture::Ground::None, 1000, Services()) {
        Log::SetStderr(false);
        RegisterGameTypes();
        ResetRegistries();
    }
    ~CrewTest() override {
        ResetRegistries();
        Log::SetStderr(true);
    }

    static void ResetRegistries() { GameManager::ResetRegistries(); }

    Scene& scene() { return physics_.scene(); }
    Assets& assets() { return assets_; }

    GameObject* Object(std::string name, GameObject* parent = nullptr, Vec3 localPosition = {}) {
        GameObject* o = scene().Create(std::move(name), parent);
        o->transform().SetLocalPosition(localPosition);
        return o;
    }
    /// Attaches a component without running its creation yet.
    template <class T>
    T* Attach(GameObject* o) {
        return static_cast<T*>(o->AddComponent(std::make_unique<T>(), false));
    }
    const PartMaterial* Material(std::string_view path) { return assets_.Get<PartMaterial>(path); }
    /// A crew member of the content's crew material, not yet created.
    CrewMember* AttachCrew(GameObject* o) {
        auto* c = Attach<CrewMember>(o);
        c->material = Material("materials/crew");
        return c;
    }

    /// A level aircraft facing +z at `position` (m), 10 m above the terrain, with a pilot
    /// ("Pilot", 1 m above the root) in a pilot seat ("Cockpit", 1 m ahead of the pilot)
    /// and every system the pilot commands. `author` adds or changes things before creation.
    Rig Build(Vec3 position = {0, 500, 0}, const std::function<void(Rig&)>& author = {}) {
        Rig r;
        r.root = Object("Trainer", nullptr, position);
        r.aircraft = Attach<OrvAircraft>(r.root);
        auto* body = Attach<Part>(Object("Body", r.root));
        body->emptyMass = 1000;
        body->material = Material("materials/aluminium-structure");
        GameObject* pilot = Object("Pilot", r.root, {0, 1, 0});
        r.pilot = AttachCrew(pilot);
        r.cockpit = Attach<PilotSeat>(Object("Cockpit", pilot, {0, 0, 1}));
        r.pilot->seats = {r.cockpit};
        r.primary = Attach<PrimaryGun>(Object("Gun", r.root, {1, 0, 1}));
        r.secondary = Attach<SecondaryGun>(Object("Cannon", r.root, {0, 0, 2}));
        r.primary->additionalClips = r.secondary->additionalClips = 1;
        gunType_.material = Material("materials/steel");
        ammoType_.bulletHits = assets_.Get<BulletHits>("effects/hits-small");
        ammoType_.OnLoaded();
        gunType_.ammunition = &ammoType_;
        gunType_.OnLoaded();
        r.primary->gunPreset = r.secondary->gunPreset = &gunType_;
        r.engine = Attach<PistonEngine>(Object("Engine", r.root, {0, 0, 3}));
        engineType_.material = Material("materials/engine");
        r.engine->preset = &engineType_;
        propType_.material = Material("materials/wood");
        auto* propeller = Attach<Propeller>(Object("Propeller", &r.engine->gameObject(), {0, 0, 1}));
        propeller->preset = &propType_;
        propeller->emptyMass = 50;
        r.hardPoint = Attach<CountingHardPoint>(Object("HardPoint", r.root, {0, -1, 0}));
        r.gear = Attach<RecordingHydraulic>(Object("Gear", r.root));
        r.flaps = Attach<RecordingHydraulic>(Object("Flaps", r.root));
        r.cannopy = Attach<RecordingHydraulic>(Object("Canopy", r.root));
        r.airBrakes = Attach<RecordingHydraulic>(Object("AirBrakes", r.root));
        r.bombBay = Attach<RecordingHydraulic>(Object("BombBay", r.root));

        OrvAircraft& a = *r.aircraft;
        a.crew = {r.pilot};
        a.gear = r.gear;
        a.flaps = r.flaps;
        a.cannopy = r.cannopy;
        a.airBrakes = r.airBrakes;
        a.bombBay = r.bombBay;
        a.hardPoints = {r.hardPoint};
        if (author) author(r);
        scene().RunCreation(*r.root);

        r.data().SetEnabled(false);
        r.data().gForce = 1;
        r.data().relativeAltitude = 10;
        r.body().isKinematic = true;
        return r;
    }

    /// A tail surface outside any aircraft, for the deflection arithmetic alone: a profile
    /// whose lift rises linearly from -`clMax` at -10 degrees to `clMax` at 10 degrees and is
    /// held beyond, and a control surface with the given limits (degrees). With the default
    /// `csFractionSqrt` a lift coefficient asks for the deflection whose sine it is.
    /// `maxAngle` (degrees) is the profile's stall angle, which sets its lift slope.
    Stabilizer* Tail(float csFractionSqrt = -1, float maxDeflection = 30, float minDeflection = 15, float clMax = 1,
                     float maxAngle = 10) {
        auto airfoil = std::make_unique<AirfoilPreset>();
        airfoil->clZero = 0;
        airfoil->clMax = clMax;
        airfoil->maxAngle = maxAngle;
        airfoil->liftCurve = Curve::Linear({{-10, -clMax}, {10, clMax}});
        GameObject* o = Object("Tail");
        auto* stab = o->Add<Stabilizer>();
        stab->SetEnabled(false);
        auto* cs = Object("Elevator", o)->Add<ControlSurface>();
        cs->SetEnabled(false);
        cs->maxDeflection = maxDeflection;
        cs->minDeflection = minDeflection;
        stab->controlSurface = cs;
        stab->airfoil = airfoil.get();
        stab->csFractionSqrt = csFractionSqrt >= 0 ? csFractionSqrt : 1 / airfoil->gradient();
        airfoils_.push_back(std::move(airfoil));
        return stab;
    }

    /// The main camera, looking along `forward` (world) from the origin.
    Camera* LookAlong(Vec3 forward) {
        Camera* cam = GameManager::mainCam.get();
        if (!cam) {
            cam = Object("Main camera")->Add<Camera>();
            GameManager::mainCam = cam;
        }
        cam->transform().SetRotation(Quat::LookRotation(forward));
        return cam;
    }

    /// Presses a button for one frame: down at the next NewFrame, released after it.
    void Tap(std::string_view button) {
        input.Press(button);
        input.NewFrame();
        Frames(1);
        input.Release(button);
        input.NewFrame();
    }
    /// Whole frames of one physics step each (0.02 s), the step first.
    void Frames(int n) { physics_.Step(n); }

    Settings settings;
    VirtualInput input;
    LogCapture log;

private:
    SceneServices Services() {
        SceneServices s;
        s.assets = &assets_;
        s.settings = &settings;
        s.input = &input;
        return s;
    }

    Assets assets_;
    std::vector<std::unique_ptr<AirfoilPreset>> airfoils_;
    EnginePreset engineType_;    ///< the default engine type
    PropellerPreset propType_;   ///< a bladeless propeller: the rig's engine turns it, but it pulls nothing
    AmmunitionPreset ammoType_;  ///< the default cartridge
    GunPreset gunType_;          ///< the default gun type, firing it
    PhysicsFixture physics_;
};

}  // namespace propwash::test
