/*
 * Builds small objects out of parts in a test scene and checks how they take damage, catch fire,
 * spread it, break off and get their mass and materials. Many of the part tests go through a
 * fixture helper that attaches the parts, sets their material and mass, and only then creates the
 * root, because creation is when hit points are copied from the material. After that a test
 * changes fields directly, calls the part, and reads the result from the part, the shared object
 * data or a probe subclass that records virtual calls. Tests that involve time advance the scene
 * or the physics by hand. The last groups need no such object: they call the flight model's
 * functions, apply a materials list to a plain scene, or load the authored material content.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "main/GameTypes.h"
#include "objects/FlightModel.h"
#include "objects/MaterialsList.h"
#include "objects/ObjectData.h"
#include "objects/ObjectsFixture.h"
#include "objects/OrvComplex.h"
#include "objects/Part.h"
#include "objects/PartMaterial.h"
#include "platform/assets/Assets.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/LineEffect.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/sound/SoundSource.h"
#include "support/Approx.h"
#include "support/TestScene.h"

namespace propwash {
namespace {

/// Counts what reaches the overridable slots, then behaves like any part.
class CountingPart : public Part {
    PROPWASH_COMPONENT(CountingPart)
public:
    using Part::Burning;
    using Part::Damage;
    // Declaring this override would hide the base's other Damage overloads, so the
    // using-declaration above keeps the one-argument form callable on this type. The call is
    // recorded before the base runs, so it is kept whatever the base decides.
    void Damage(float damage, float calibre, float fireCoeff) override {
        threeArgumentCalls.push_back({damage, calibre, fireCoeff});
        Part::Damage(damage, calibre, fireCoeff);
    }
    void Rip() override {
        ++rips;
        Part::Rip();
    }
    // Only the receiving side is recorded, one entry per dose of fire. A call with receive false
    // goes straight to the base and leaves no trace in the list.
    void Burning(bool receive, float coeff) override {
        if (receive) received.push_back(coeff);
        Part::Burning(receive, coeff);
    }
    void Burn() override {
        ++burns;
        Part::Burn();
    }

    struct Call {
        float damage, calibre, fireCoeff;
    };
    std::vector<Call> threeArgumentCalls;
    std::vector<float> received;
    int rips = 0;
    int burns = 0;
};

/// A part that runs its burning update every frame, as tanks and engines do.
class BurningPart final : public Part {
    PROPWASH_COMPONENT(BurningPart)
public:
    // Without this call a burning part costs nothing as frames pass. CountingPart leaves it out,
    // so its tests trigger each spread of fire by hand.
    void OnFrame() override { Burning(); }
};

// Kinds for the materials list: a small family like the airframe's.
class FrameKind : public Part {
    PROPWASH_COMPONENT(FrameKind)
};
class TailKind final : public FrameKind {
    PROPWASH_COMPONENT(TailKind)
};
class WheelKind final : public Part {
    PROPWASH_COMPONENT(WheelKind)
};

/// A part with contents, as a tank is.
class Tank final : public Part {
    PROPWASH_COMPONENT(Tank)
public:
    // The fixed 250 on top of the empty mass makes the full and empty totals differ, which the
    // total mass test depends on.
    float Mass() const override { return emptyMass + 250; }
};

class PartsTest : public test::ObjectsTest {
protected:
    // Parts take their hit points from these materials at creation, so a test that wants another
    // figure must change it before it calls Aircraft().
    PartsTest() {
        metal.hp = 40;
        fuel.ignitable = true;
        fuel.burningChance = 0.2f;
    }

    /// A complex object at `position` with one part per entry of `partPositions` (local, m),
    /// each of `mass` kg and made of `material`, created as content loading does.
    template <class P = CountingPart>
    std::vector<P*> Aircraft(const std::vector<Vec3>& partPositions, const PartMaterial* material, float mass = 100,
                             Vec3 position = {0, 100, 0}) {
        // The root and its complex come first so that the parts can be made as its children.
        // Create(root) comes last, once each part has its material and mass, since initialisation
        // reads both.
        root = Object("Fighter", nullptr, position);
        complex = Attach<OrvComplex>(root);
        std::vector<P*> parts;
        for (std::size_t i = 0; i < partPositions.size(); ++i) {
            P* p = Attach<P>(Object("Part" + std::to_string(i), root, partPositions[i]));
            p->material = material;
            p->emptyMass = mass;
            parts.push_back(p);
        }
        Create(root);
        return parts;
    }
    // Dereferences complex, which stays null until a test has built an object, so call it only
    // after Aircraft() or an equivalent set-up by hand.
    ObjectData& Data() { return *complex->data; }

    // Parts hold plain pointers to these two materials, so one edit here is seen by all parts that
    // use the material, apart from hit points already copied.
    PartMaterial metal;
    PartMaterial fuel;
    GameObject* root = nullptr;
    OrvComplex* complex = nullptr;
};

TEST_F(PartsTest, InitialisationTakesTheMaterialsHitPointsOnlyTheFirstTime) {
    CountingPart* part = Aircraft({{}}, &metal)[0];
    EXPECT_EQ(part->hp, 40);
    EXPECT_EQ(part->data.get(), &Data());
    // The value 7 differs from the material's 40, so a second copy during the next initialisation
    // would show.
    part->hp = 7;  // spent, say, by an override
    Data().Initialize(false);
    EXPECT_EQ(part->hp, 7) << "a detached piece keeps its hit points";
}

TEST_F(PartsTest, DamageSpendsHitPointsAndRipsOnce) {
    metal.hp = 20;
    CountingPart* part = Aircraft({{}}, &metal)[0];
    // Each hit takes 5 of 20 hit points, a quarter of the integrity. The fourth brings it to 0 and
    // rips the part; the fifth finds nothing left and must not push it below 0.
    const float expected[] = {0.75f, 0.5f, 0.25f, 0, 0};
    for (int hit = 0; hit < 5; ++hit) {
        part->Damage(5);
        EXPECT_NEAR(part->structureDamage, expected[hit], 1e-6f) << "hit " << hit + 1;
        EXPECT_EQ(part->ripped, hit >= 3) << "hit " << hit + 1;
    }
    EXPECT_EQ(part->rips, 1) << "a fifth hit does not rip again";
}

TEST_F(PartsTest, TheOneArgumentFormReachesTheOverrideWithoutCalibreOrFire) {
    CountingPart* part = Aircraft({{}}, &metal)[0];
    // Calling through the base type shows that the short form forwards to the virtual
    // three-argument one, with zero for calibre and fire, rather than doing the work itself.
    Part& base = *part;
    base.Damage(4);
    base.Damage(2, 12.7f, 1.5f);
    ASSERT_EQ(part->threeArgumentCalls.size(), 2u);
    EXPECT_EQ(part->threeArgumentCalls[0].damage, 4);
    EXPECT_EQ(part->threeArgumentCalls[0].calibre, 0);
    EXPECT_EQ(part->threeArgumentCalls[0].fireCoeff, 0);
    EXPECT_EQ(part->threeArgumentCalls[1].calibre, 12.7f);
    // Both forms spend from the same 40 hit points: 4 and then 2 leave 1 - 6/40 = 0.85.
    EXPECT_NEAR(part->structureDamage, 1 - 6.0f / 40, 1e-6f);
}

// Hit points at or below zero, non-finite damage and integrity that fire took below zero.
TEST_F(PartsTest, DamageEdgesStayFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float hp, integrity, damage;
        float integrityAfter;
        bool ripped;
    };
    // Damage divided by hit points would give 0/0, a NaN, in the second row, so hit points at or
    // below zero need their own rule: positive damage wrecks the part and zero damage changes
    // nothing. NaN damage is ignored, while infinite damage wrecks.
    const Case cases[] = {
        {"no hit points, positive damage", 0, 1, 0.1f, 0, true},
        {"no hit points, zero damage", 0, 1, 0, 1, false},
        {"negative hit points, positive damage", -5, 0.6f, 1, 0, true},
        {"negative hit points, zero damage", -5, 0.6f, 0, 0.6f, false},
        {"NaN damage", 20, 0.5f, nan, 0.5f, false},
        {"infinite damage", 20, 1, inf, 0, true},
        {"integrity below zero from fire: the next hit clamps and rips", 20, -0.3f, 0, 0, true},
    };
    // One part per case, all at the same place, so that a rip or a spent hit point in one row
    // cannot reach the next.
    std::vector<CountingPart*> parts = Aircraft(std::vector<Vec3>(std::size(cases)), &metal);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        CountingPart* p = parts[i];
        // Set after creation, because initialisation has already written the material's 40 into
        // hp.
        p->hp = c.hp;
        p->structureDamage = c.integrity;
        p->Damage(c.damage);
        EXPECT_TRUE(std::isfinite(p->structureDamage));
        EXPECT_NEAR(p->structureDamage, c.integrityAfter, 1e-6f);
        EXPECT_EQ(p->ripped, c.ripped);
        EXPECT_EQ(p->rips, c.ripped ? 1 : 0);
    }
}

TEST_F(PartsTest, IgnitionChanceFallsWithIntegrityAndFireCoefficient) {
    struct Case {
        float integrity, fireCoeff;
        float chance;  ///< lerp(burningChance, 0, integrity) · fireCoeff, or 0
    };
    // With a burning chance of 0.2, integrity 0.25 and coefficient 2 give 0.2 * 0.75 * 2 = 0.3.
    // The 0.8 row would give 0.4 by the same formula, so its 0 proves that the threshold is
    // applied. At -0.5 an unclamped blend would give 0.3 instead of 0.2.
    const Case cases[] = {
        {0.5f, 1, 0.1f},  {0, 1, 0.2f},     {0, 0.5f, 0.1f},
        {0.25f, 2, 0.3f}, {-0.5f, 1, 0.2f},  // below 0 from fire: as wrecked
        {0.8f, 10, 0},                       // at the threshold it never ignites
        {0.85f, 10, 0},
    };
    CountingPart* part = Aircraft({{}}, &fuel)[0];
    const int tries = 4000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "integrity " << c.integrity << ", fire " << c.fireCoeff);
        int fires = 0;
        for (int i = 0; i < tries; ++i) {
            // Each try must start from an unlit part. A fire is not put out by itself, so without
            // the reset all tries after the first ignition would count as fires.
            part->burning = false;
            part->structureDamage = c.integrity;
            part->TryBurn(c.fireCoeff);
            fires += part->burning;
        }
        // Four standard deviations of the binomial count.
        float sigma = std::sqrt(tries * c.chance * (1 - c.chance));
        // For a chance of 0.1 the expected count is 400 and sigma about 19, so roughly 76 either
        // way is accepted. For a chance of 0 sigma is 0 and the remaining 0.5 allows no fire at
        // all.
        EXPECT_NEAR(fires, tries * c.chance, 4 * sigma + 0.5f);
    }
}

TEST_F(PartsTest, OnlyAnIgnitableMaterialThatIsNotBurningCanIgnite) {
    std::vector<CountingPart*> parts = Aircraft({{}, {}}, &metal);
    parts[1]->material = &fuel;
    // Zero integrity gives the full burning chance, and the coefficient of 1000 lifts it far above
    // 1. Ignition would then be certain, so a part that stays unlit was stopped by its material or
    // by its burning state.
    for (CountingPart* p : parts) p->structureDamage = 0;
    for (int i = 0; i < 200; ++i) parts[0]->TryBurn(1000);
    EXPECT_FALSE(parts[0]->burning) << "not ignitable";

    // This direct call accounts for the single burn counted below; a TryBurn that set the part
    // alight again would raise the count.
    parts[1]->Burn();
    for (int i = 0; i < 50; ++i) parts[1]->TryBurn(1000);
    EXPECT_EQ(parts[1]->burns, 1) << "a burning part is not set on fire again";
    EXPECT_TRUE(parts[1]->burning) << "a fire is never put out";
}

TEST_F(PartsTest, BurnClonesTheMaterialsEffectOnceAndKeepsBurning) {
    // The template lives in a separate dormant scene, so whatever appears under a part must be a
    // clone and not the template itself.
    Scene templates({}, "templates", Scene::Kind::Dormant);
    GameObject* fx = templates.Create("Fire");
    fx->Add<ParticleEmitter>();
    templates.Create("Crackle", fx)->Add<SoundSource>();
    fuel.burningEffect.Set("effects/fire", fx);

    std::vector<CountingPart*> parts = Aircraft({{}, {}}, &fuel);
    CountingPart* withEffect = parts[0];
    withEffect->Burn();
    withEffect->Burn();
    EXPECT_TRUE(withEffect->burning);
    ASSERT_EQ(withEffect->transform().childCount(), 1) << "cloned on the first ignition only";
    GameObject& clone = withEffect->transform().child(0).gameObject();
    // The part must refer to the emitter inside its own clone. Pointing at the template's emitter
    // would tie all parts of this material to one shared effect.
    EXPECT_EQ(withEffect->burningEffect.get(), clone.Get<ParticleEmitter>());
    EXPECT_NE(clone.GetInChildren<SoundSource>(), nullptr);

    // Copied from fuel to stay ignitable, and the effect is then cleared because the copy carries
    // it along.
    PartMaterial bare = fuel;
    bare.burningEffect = {};
    // Opened just before the effectless part ignites, so the empty log speaks for that ignition
    // alone.
    LogCapture log;
    parts[1]->material = &bare;
    parts[1]->Burn();
    EXPECT_TRUE(parts[1]->burning) << "a material without an effect still burns";
    EXPECT_EQ(parts[1]->transform().childCount(), 0);
    EXPECT_TRUE(log.entries().empty()) << log.Dump();
}

TEST_F(PartsTest, CollateralRatiosHalveForEveryMetreBeyondTheFireRange) {
    struct Case {
        float distance;  ///< m from the burning part
        float low, high;
    };
    // Up to 1.5 m the range stays at 0.7 to 1.4. One metre further, at 2.5 m, both ends are
    // halved, and at 3.5 m they are halved again to 0.175 and 0.35.
    const Case cases[] = {
        {0, 0.7f, 1.4f}, {1, 0.7f, 1.4f}, {1.5f, 0.7f, 1.4f}, {2.5f, 0.35f, 0.7f}, {3.5f, 0.175f, 0.35f},
    };
    std::vector<Vec3> positions;
    // The first case has distance 0, so parts[0] is the burning part and the index of a ratio
    // matches the index of its case.
    for (const Case& c : cases) positions.push_back({c.distance, 0, 0});
    std::vector<CountingPart*> parts = Aircraft(positions, &fuel);
    // The result is only known to lie in a range, so the check is repeated to catch a value that
    // strays outside it now and then.
    for (int round = 0; round < 50; ++round) {
        std::vector<float> ratios = FlightModel::BurningCollateralRatios(*parts[0]);
        ASSERT_EQ(ratios.size(), std::size(cases));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            EXPECT_GE(ratios[i], cases[i].low - 1e-6f) << cases[i].distance << " m";
            EXPECT_LE(ratios[i], cases[i].high + 1e-6f) << cases[i].distance << " m";
        }
    }
    // This part is never attached to a complex object, so there is no list of neighbours and the
    // answer is an empty vector, not a failure.
    Part* loose = Object("Loose")->Add<Part>();
    EXPECT_TRUE(FlightModel::BurningCollateralRatios(*loose).empty()) << "a part of no object";
}

// A fire costs every part of its object 0.03 · ratio of integrity per second of frame
// time, the burning part included; it stops while the game is paused.
TEST_F(PartsTest, AFireDamagesEveryPartByItsRatioOverFrameTime) {
    std::vector<BurningPart*> parts = Aircraft<BurningPart>({{}, {1, 0, 0}, {3.5f, 0, 0}}, &fuel);
    BurningPart* fire = parts[0];
    // Setting the ratios by hand replaces the ones worked out from distance, which are only known
    // as a range, and makes the losses below exact.
    fire->burningRatios = {1.0f, 0.5f, 0.25f};
    physics().Step(10);
    for (BurningPart* p : parts) EXPECT_EQ(p->structureDamage, 1) << "nothing burns yet";

    fire->Burn();
    scene().RunFor(2);
    // Two seconds at 0.03 per second cost 0.06 at ratio 1, 0.03 at ratio 0.5 and 0.015 at ratio
    // 0.25.
    const float expected[] = {1 - 0.06f, 1 - 0.03f, 1 - 0.015f};
    for (std::size_t i = 0; i < parts.size(); ++i) EXPECT_NEAR(parts[i]->structureDamage, expected[i], 1e-3f) << i;

    // The 50 frames of 0.1 s that follow would cost the burning part another 0.15 if the fire
    // ignored the time scale.
    scene().time().SetTimeScale(0);
    for (int i = 0; i < 50; ++i) scene().Frame(0.1f);
    for (std::size_t i = 0; i < parts.size(); ++i)
        EXPECT_NEAR(parts[i]->structureDamage, expected[i], 1e-3f) << "paused " << i;
    scene().time().SetTimeScale(1);

    // Long enough for integrity to go below zero: it is kept, and no rip follows.
    scene().RunFor(40);
    // Forty more seconds cost 1.2 at ratio 1, which takes the burning part from 0.94 to about
    // -0.26. Fire alone neither clamps integrity nor rips; that is left to the next hit.
    EXPECT_LT(fire->structureDamage, 0);
    EXPECT_FALSE(fire->ripped);
}

TEST_F(PartsTest, APartSetOnFireWithoutRatiosGetsThemFromDistance) {
    std::vector<CountingPart*> parts = Aircraft({{}, {1, 0, 0}, {6, 0, 0}}, &fuel);
    parts[0]->Burn();
    // CountingPart does not burn by itself each frame, so this one call yields exactly one dose
    // per part, the burning part included.
    parts[0]->Burning();
    ASSERT_EQ(parts[0]->burningRatios.size(), 3u);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        ASSERT_EQ(parts[i]->received.size(), 1u) << i;
        EXPECT_EQ(parts[i]->received[0], parts[0]->burningRatios[i]);
    }
    // The order holds for any values in range: 1 m away the ratio is at least 0.7, while 6 m away
    // it is at most 1.4 halved four times, 0.0875.
    EXPECT_GT(parts[1]->received[0], parts[2]->received[0]) << "the closer, the more";
    parts[1]->Burning();
    EXPECT_EQ(parts[2]->received.size(), 1u) << "a part that does not burn spreads nothing";
}

TEST_F(PartsTest, ADetachedPartFallsAsItsOwnBodyAndIsRemovedLater) {
    std::vector<CountingPart*> parts = Aircraft({{}, {3, 0, 0}}, &metal, 500);
    CountingPart* wing = parts[1];
    // The engine hangs below the wing and not below the root, so it must leave together with the
    // wing.
    GameObject* engineObject = Object("Engine", &wing->gameObject(), {0, 0, 1});
    auto* engine = Attach<CountingPart>(engineObject);
    engine->material = &metal;
    engine->emptyMass = 300;
    Attach<BoxCollider>(&wing->gameObject())->size = {4, 0.3f, 1.5f};
    auto* trail = Attach<LineEffect>(&wing->gameObject());
    // The object was already created by Aircraft(), so the new components are created by this
    // second call and the data is then initialised again to count the engine: 500 + 500 + 300 =
    // 1300.
    Create(root);
    Data().Initialize(true);
    ASSERT_FLOAT_EQ(Data().mass, 1300);

    RigidBody& body = *Data().rb;
    // Without gravity the aircraft's motion is only what the next two lines set, which keeps the
    // comparison of velocities simple.
    body.useGravity = false;
    body.SetVelocity({0, 0, 80});
    body.SetAngularVelocity({0, 1, 0});  // yawing: the wing tip moves slower than the centre
    physics().Step();
    const Vec3 wingPosition = wing->transform().position();
    // Position and velocity are read before the wing comes off, as the reference for the piece.
    // Because of the yaw, the velocity at the wing differs from the body's own, so copying the
    // latter would fail the check below.
    const Vec3 pointVelocity = body.GetPointVelocity(wingPosition);
    wing->Rip();

    // Detach() returns a new root object that the wing is moved under, with its world position
    // kept. The Ref becomes false once that object is destroyed, and the end of the test relies on
    // this.
    Ref<GameObject> piece = wing->Detach();
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->name(), "Part1 Ripped Off");
    EXPECT_EQ(piece->transform().parent(), nullptr);
    EXPECT_EQ(wing->transform().parent(), &piece->transform());
    EXPECT_NEAR3(wing->transform().position(), wingPosition, 1e-4f);
    EXPECT_FALSE(trail->enabled()) << "trails are switched off";
    EXPECT_FLOAT_EQ(Data().mass, 500) << "the wing and its engine leave the aircraft";
    // The data shows its new mass at once, while the aircraft's body is compared only after a
    // physics step.
    physics().Step();
    EXPECT_FLOAT_EQ(body.mass, 500);

    auto* pieceBody = piece->Get<RigidBody>();
    auto* pieceData = piece->Get<ObjectData>();
    ASSERT_TRUE(pieceBody && pieceData);
    EXPECT_EQ(pieceData->type, ObjectData::Type::Plain);
    // The wing's 500 and the engine's 300 move to the new body, the same 800 the aircraft lost.
    EXPECT_FLOAT_EQ(pieceBody->mass, 800);
    EXPECT_EQ(wing->data.get(), pieceData);
    EXPECT_EQ(engine->rb.get(), pieceBody);
    EXPECT_FALSE(wing->orvObject) << "a piece belongs to no object";
    EXPECT_EQ(wing->hp, 40) << "hit points kept";
    EXPECT_EQ(wing->structureDamage, 0);
    // Length of the list and mass therefore disagree on purpose: three parts stay listed, but only
    // the one still attached weighs anything. Code that walks the list must expect detached parts.
    EXPECT_EQ(Data().parts.size(), 3u) << "the detached parts stay listed on their former object";
    // The vertical component is left out because the piece already falls under gravity during the
    // step above.
    EXPECT_NEAR3(Vec3(pieceBody->velocity().x, 0, pieceBody->velocity().z), Vec3(pointVelocity.x, 0, pointVelocity.z),
                 0.05f);

    // One second of free fall is about 4.9 m, so a drop of more than 3 m leaves room for drag or
    // step size.
    const float height = piece->transform().position().y;
    scene().RunFor(1);
    EXPECT_LT(piece->transform().position().y, height - 3) << "it falls";

    // One second has already passed, so about 9 s of the lifetime remain. The 40 paused seconds
    // would use them up if they counted. The next 8 s stop about a second short of the end, and
    // the last 2.5 s go past it.
    scene().RunFor(Part::detachedLifeTime - 10);
    scene().time().SetTimeScale(0);
    for (int i = 0; i < 40; ++i) scene().Frame(1);
    EXPECT_TRUE(piece) << "held while paused";
    scene().time().SetTimeScale(1);
    scene().RunFor(8);
    EXPECT_TRUE(piece);
    scene().RunFor(2.5);
    EXPECT_FALSE(piece) << "removed after its delay";
    EXPECT_TRUE(root->Get<OrvComplex>()) << "the aircraft stays";
}

TEST_F(PartsTest, TheObjectsRootPartCannotBeDetached) {
    root = Object("Glider");
    complex = Attach<OrvComplex>(root);
    // The hull sits on the same game object as the complex, so detaching it would take the whole
    // aircraft along. The call is refused with a null result and one error, and the mass stays as
    // it was.
    auto* hull = Attach<Part>(root);
    hull->material = &metal;
    hull->emptyMass = 200;
    Create(root);
    LogCapture log;
    EXPECT_EQ(hull->Detach(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "Glider"), 1) << log.Dump();
    EXPECT_FLOAT_EQ(Data().mass, 200);
}

TEST_F(PartsTest, APartWithoutMaterialIsReportedAndTheRestInitialise) {
    LogCapture log;
    root = Object("Bomber");
    complex = Attach<OrvComplex>(root);
    auto* tail = Attach<Part>(Object("Tail", root));
    tail->emptyMass = 40;
    // Set by hand so that the test can tell a value left alone from one overwritten during
    // initialisation.
    tail->hp = 33;
    auto* wing = Attach<Part>(Object("Wing", root));
    wing->material = &fuel;
    wing->emptyMass = 400;
    Create(root);

    EXPECT_EQ(log.Count(LogLevel::Error, "Tail has no material attached"), 1) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << log.Dump();
    EXPECT_EQ(tail->hp, 33) << "keeps its authored hit points";
    EXPECT_EQ(wing->hp, fuel.hp);
    EXPECT_EQ(wing->data.get(), complex->data.get());
    // The part without a material still counts towards the mass, 40 + 400, and the object still
    // registers.
    EXPECT_FLOAT_EQ(Data().mass, 440);
    EXPECT_TRUE(Registered(complex));

    // Zero integrity and a huge coefficient would light any ignitable part, so staying unlit shows
    // that the missing material is handled as not ignitable.
    tail->structureDamage = 0;
    for (int i = 0; i < 100; ++i) tail->TryBurn(1000);
    EXPECT_FALSE(tail->burning) << "inert: it never ignites";
    tail->Burning();
    EXPECT_EQ(wing->structureDamage, 1);
}

TEST(FlightModel, WingSectionFactorsByPlaceInTheWing) {
    struct Case {
        bool parent, child;
        float overG, overSpeed;
    };
    // The rows cover all four combinations. Having neither neighbour gives the same factors as
    // having both; a parent without a child has the highest load factor and the lowest speed
    // factor, and a child without a parent the reverse.
    const Case cases[] = {
        {false, false, 1.15f, 1.1f}, {false, true, 1.0f, 1.2f}, {true, true, 1.15f, 1.1f}, {true, false, 1.3f, 1.0f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(FlightModel::OverGCoeff(c.parent, c.child), c.overG) << c.parent << c.child;
        EXPECT_FLOAT_EQ(FlightModel::OverSpeedCoeff(c.parent, c.child), c.overSpeed) << c.parent << c.child;
    }
}

TEST(FlightModel, TotalMassTakesFullOrEmptyMasses) {
    Scene scene;
    auto* tank = scene.Create("Tank")->Add<Tank>();
    tank->emptyMass = 20;
    auto* spar = scene.Create("Spar")->Add<Part>();
    spar->emptyMass = 80;
    // The null entry in the middle must be skipped, and the parts after it must still be counted.
    std::vector<Part*> parts = {tank, nullptr, spar};
    // Full masses are 20 + 250 for the tank and 80 for the spar. With the flag set, the tank's
    // contents are left out and 20 + 80 remain.
    EXPECT_FLOAT_EQ(FlightModel::TotalMass(parts, false), 350);
    EXPECT_FLOAT_EQ(FlightModel::TotalMass(parts, true), 100);
}

TEST(FlightModel, TheShapeChildIsFoundOrMadeInactiveAndNamed) {
    Scene scene;
    GameObject* wing = scene.Create("Wing");
    Transform& made = FlightModel::AirfoilShapeTransform(wing->transform());
    EXPECT_EQ(made.gameObject().name(), "Wing Shape");
    EXPECT_EQ(made.parent(), &wing->transform());
    EXPECT_FALSE(made.gameObject().activeSelf());
    EXPECT_EQ(&FlightModel::AirfoilShapeTransform(wing->transform()), &made) << "found again by name";
    EXPECT_EQ(wing->transform().childCount(), 1);

    GameObject* loose = scene.Create("Loose");
    // A transform passed in takes precedence over the existing child of that name: it is moved
    // under the wing and renamed.
    Transform& given = FlightModel::AirfoilShapeTransform(wing->transform(), &loose->transform());
    EXPECT_EQ(&given, &loose->transform());
    EXPECT_EQ(given.parent(), &wing->transform());
    EXPECT_EQ(loose->name(), "Wing Shape");

    // Accepting the wing here would make it its own parent, so another transform below it must
    // come back instead.
    Transform& fresh = FlightModel::AirfoilShapeTransform(wing->transform(), &wing->transform());
    EXPECT_NE(&fresh, &wing->transform()) << "never the surface itself";
    EXPECT_EQ(fresh.parent(), &wing->transform());
}

TEST(MaterialsList, ApplyMaterialsGivesEachKindItsMaterialLastRuleWinning) {
    Scene scene;
    PartMaterial frame, tail, wheel;
    MaterialsList list;
    list.airframeMat = &frame;
    list.stabilizerMat = &tail;
    list.wheelMat = &wheel;
    list.aircraftMat = "Aircraft";
    GameObject* aircraft = scene.Create("Aircraft");
    auto* fuselage = scene.Create("Fuselage", aircraft)->Add<FrameKind>();
    GameObject* tailObject = scene.Create("Tail", aircraft);
    auto* stabilizer = tailObject->Add<TailKind>();
    // Switched off before the materials are applied, so the search for parts has to include
    // inactive objects.
    tailObject->SetActive(false);
    auto* gear = scene.Create("Gear", aircraft)->Add<WheelKind>();
    auto* other = scene.Create("Other", aircraft)->Add<Part>();
    auto* mesh = fuselage->gameObject().Add<MeshCollider>();

    // Order matters because a rule also matches derived kinds: the tail first gets the frame's
    // material and then its own. With the first two rules swapped it would end up with the
    // frame's.
    const MaterialsList::Rule rules[] = {
        MaterialsList::Rule::For<FrameKind>(&MaterialsList::airframeMat),
        MaterialsList::Rule::For<TailKind>(&MaterialsList::stabilizerMat),
        MaterialsList::Rule::For<WheelKind>(&MaterialsList::wheelMat),
    };
    list.ApplyMaterials(*aircraft, rules);
    EXPECT_EQ(fuselage->material, &frame);
    EXPECT_EQ(stabilizer->material, &tail) << "a tail is also a frame; the later rule wins, inactive or not";
    EXPECT_EQ(gear->material, &wheel);
    // No rule names the plain Part type, so its material stays null; there is no fallback.
    EXPECT_EQ(other->material, nullptr);
    EXPECT_TRUE(mesh->convex);
    EXPECT_EQ(mesh->material, "Aircraft");
}

// The authored materials load without complaint, with the figures the parts rely on.
TEST(MaterialsContent, EveryMaterialAndTheListLoad) {
    RegisterGameTypes();  // the fire effects the ignitable materials name are objects with components
    Log::SetStderr(false);
    // Opened before anything is loaded, so the count at the end covers the loading of all the
    // materials and the list.
    LogCapture log;
    Assets assets(test::TestScene::ContentRoot());
    const char* names[] = {"aluminium-skin", "aluminium-structure",
                           "steel",          "armor-plate",
                           "engine",         "fuel-tank",
                           "oil-tank",       "rubber",
                           "wood",           "fabric",
                           "glass",          "crew"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const PartMaterial* m = assets.Get<PartMaterial>(std::string("materials/") + name);
        ASSERT_NE(m, nullptr);
        EXPECT_GT(m->hp, 0);
        EXPECT_GT(m->hpPerSq, 0);
        EXPECT_GT(m->armor, 0);
        EXPECT_GT(m->totalThickness, 0);
        EXPECT_GE(m->burningChance, 0);
        EXPECT_LE(m->burningChance, 1);
    }
    EXPECT_TRUE(assets.Get<PartMaterial>("materials/fuel-tank")->ignitable);
    EXPECT_FALSE(assets.Get<PartMaterial>("materials/armor-plate")->ignitable);
    const MaterialsList* list = assets.Get<MaterialsList>("materials/list");
    ASSERT_NE(list, nullptr);
    for (const PartMaterial* m :
         {list->airframeMat, list->stabilizerMat, list->controlsMat, list->sparMat, list->skinMat, list->wheelMat})
        EXPECT_NE(m, nullptr);
    // Comparing pointers shows that the list refers to the same loaded material as a direct
    // request for it, not to a second copy.
    EXPECT_EQ(list->wheelMat, assets.Get<PartMaterial>("materials/rubber"));
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0) << log.Dump();
    Log::SetStderr(true);
}

}  // namespace
}  // namespace propwash
