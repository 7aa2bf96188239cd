/*
 * Checks the path from JSON files to typed objects. Each type lists its fields in Reflect, and
 * Fields uses that list to load, check and dump them; Assets finds files by name under the content
 * folder, builds shared presets, object templates and scenes from them, and logs faults with file
 * and JSON pointer. Loading goes on after a bad value, so the tests check both the messages and
 * the defaults that remain. Component types must be registered before a file that names them is
 * loaded.
 */
#include "platform/assets/Assets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/core/ComponentTypes.h"
#include "platform/core/Scene.h"
#include "support/TempDir.h"

namespace propwash {
namespace {

struct Blade {
    float chord = 0.3f;  ///< m
    Vec3 offset;
    // The text is both the key in the JSON and the name shown in error pointers. Each call returns
    // something callable, which allows the chain.
    void Reflect(Fields& f) { f("chord", chord)("offset", offset); }
};

class TestPreset final : public DataAsset {
public:
    // Covers a number, a text, a list of nested structs and a curve in one type.
    void Reflect(Fields& f) override { f("power", power)("name", name)("blades", blades)("curve", curve); }
    float power = 100;  ///< W
    std::string name = "default";
    std::vector<Blade> blades;
    Curve curve;
};

// A component with one field of each kind that the error test needs. The defaults are not zero
// where it matters, so a default that was kept can be told from a value that was cleared.
class Engine final : public Component {
    PROPWASH_COMPONENT(Engine)
public:
    void Reflect(Fields& f) override {
        f("mass", mass)("preset", preset)("prop", prop)("offset", offset)("cylinders", cylinders)("on", on);
    }
    float mass = 50;  ///< kg
    // Given in JSON as an asset name. Const, because presets are shared between those who name
    // them.
    const TestPreset* preset = nullptr;
    // Given in JSON as a path to an object, which can be resolved only once the objects exist.
    Ref<GameObject> prop;
    Vec3 offset{1, 2, 3};
    int cylinders = 12;
    bool on = false;
    // Not listed in Reflect, so files cannot set it. It counts OnCreate calls, which tells a
    // dormant template (0) from a live clone (1).
    int created = 0;
    void OnCreate() override { created++; }
};

// Gives each test a fresh content folder with a layer table and one good preset. The capture is a
// member, so it is already listening when the constructor body runs.
struct AssetsTest : ::testing::Test {
    test::TempDir dir;
    LogCapture log;
    AssetsTest() {
        ComponentTypes::Register<Engine>();
        Log::SetStderr(false);
        // Gives "OrvObject" the index 9 and stops that layer from colliding with itself; later
        // tests rely on both.
        dir.Write("layers.json", R"({"names": {"0": "Default", "9": "OrvObject", "8": "Terrain"},
                                     "ignoreCollisions": [["OrvObject", "OrvObject"]]})");
        dir.Write("presets/v12.json", R"({"power": 1100000, "name": "V-12",
            "blades": [{"chord": 0.25}, {"offset": [0, 1, 0]}],
            "curve": {"keys": [[0, 1], [10000, 0.3]]}})");
    }
    ~AssetsTest() override { Log::SetStderr(true); }
};

TEST_F(AssetsTest, LoadsDataAssetsOnceWithNestedFields) {
    Assets assets(dir.path());
    const TestPreset* p = assets.Get<TestPreset>("presets/v12");
    ASSERT_NE(p, nullptr) << log.Dump();
    EXPECT_EQ(p->power, 1100000);
    EXPECT_EQ(p->name, "V-12");
    ASSERT_EQ(p->blades.size(), 2u);
    EXPECT_FLOAT_EQ(p->blades[0].chord, 0.25f);
    EXPECT_FLOAT_EQ(p->blades[1].chord, 0.3f) << "missing field keeps its default";
    EXPECT_FLOAT_EQ(p->blades[1].offset.y, 1);
    // 5000 is halfway between the keys at 0 and 10000. Keys without tangents are joined by a
    // straight line here, so the value is (1 + 0.3) / 2 = 0.65.
    EXPECT_FLOAT_EQ(p->curve.Evaluate(5000), 0.65f);
    EXPECT_EQ(assets.Get<TestPreset>("presets/v12"), p) << "shared, loaded once";
    EXPECT_EQ(p->assetPath(), "presets/v12");
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Dump();
}

TEST_F(AssetsTest, ErrorsNameTheFileAndThePointer) {
    // One file holds many faults at once, to show that loading does not stop at the first.
    // Pointers count from zero, so the fourth child, "Engine", is /children/3.
    dir.Write("aircraft/fighter.json", R"({
        "name": "Fighter", "layer": "OrvObject",
        "children": [
            {"name": "Nose"}, {"name": "Tail"}, {"name": "Spinner"},
            {"name": "Engine", "components": [
                {"type": "Engine", "mass": "heavy", "cylinders": 1.5, "offset": [1, 2], "on": 1,
                 "preset": "presets/missing", "prop": "Nowhere", "colour": "red"},
                {"type": "Warp"}
            ]}
        ]})");
    Assets assets(dir.path());
    // A template is returned in spite of the errors inside it.
    GameObject* t = assets.Template("aircraft/fighter");
    ASSERT_NE(t, nullptr);
    // The missing preset is reported twice, once for the file that cannot be read and once for the
    // field that asked for it. An unknown field is only a warning.
    struct Case {
        LogLevel level;
        const char* text;
    } cases[] = {
        {LogLevel::Error,
         "content/aircraft/fighter.json: /children/3/components/0/mass: expected a number, found a text"},
        {LogLevel::Error, "/children/3/components/0/cylinders: expected a whole number"},
        {LogLevel::Error, "/children/3/components/0/offset: expected an array of 3 numbers"},
        {LogLevel::Error, "/children/3/components/0/on: expected true or false"},
        {LogLevel::Error, "content/presets/missing.json: cannot be read"},
        {LogLevel::Error, "/children/3/components/0/preset: missing asset \"presets/missing\""},
        {LogLevel::Error, "/children/3/components/0/prop: no object at \"Nowhere\""},
        {LogLevel::Warning, "/children/3/components/0/colour: unknown field"},
        {LogLevel::Error, "/children/3/components/1/type: unknown component type \"Warp\""},
    };
    for (auto& c : cases) EXPECT_EQ(log.Count(c.level, c.text), 1) << c.text << "\n" << log.Dump();
    // Defaults stand where the data was bad; the rest of the object still loads.
    auto* e = t->Find("Engine")->Get<Engine>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->mass, 50);
    EXPECT_EQ(e->cylinders, 12);
    // The file gave two numbers for the three axes. None of them is used, and z is still the 3
    // from the default.
    EXPECT_FLOAT_EQ(e->offset.z, 3);
    EXPECT_EQ(e->created, 0) << "templates are dormant";
    EXPECT_EQ(t->layer(), 9);
}

TEST_F(AssetsTest, TemplatesCloneIntoLiveScenesWithReferencesResolved) {
    // "Hub/Prop" has no leading slash, so it is looked up from the object that holds the
    // component.
    dir.Write("aircraft/a.json", R"({"name": "A", "components": [{"type": "Engine", "prop": "Hub/Prop"}],
        "children": [{"name": "Hub", "position": [0, 0, 2], "children": [{"name": "Prop"}]}]})");
    Assets assets(dir.path());
    GameObject* t = assets.Template("aircraft/a");
    ASSERT_NE(t, nullptr);
    // The scene takes its layer table from the assets, so the names and collision rules of
    // layers.json apply to it.
    Scene scene(SceneServices{&assets});
    EXPECT_EQ(scene.layers().NameToLayer("OrvObject"), 9);
    EXPECT_FALSE(scene.layers().Collides(9, 9));
    // Cloning into a scene is what brings the objects to life, so OnCreate runs here once.
    GameObject* a = scene.Clone(*t, {0, 100, 0}, Quat::Identity());
    auto* e = a->Get<Engine>();
    EXPECT_EQ(e->created, 1);
    // The reference must lead to the clone's own child and not to the one in the template.
    EXPECT_EQ(e->prop.get(), a->Find("Hub/Prop"));
    // The root is placed at (0, 100, 0), the hub adds 2 along z and the propeller adds nothing.
    EXPECT_FLOAT_EQ(a->Find("Hub/Prop")->transform().position().z, 2);
}

// What a modder can put where a content file should be: each is refused with an error
// naming the file and what is wrong, without hanging, exhausting memory or recursing
// over the document.
TEST_F(AssetsTest, UnusableContentFilesAreRefusedNamingTheFile) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::string name;       ///< under content/
        std::string extension;  ///< ".json" is read as JSON, anything else as bytes
        std::function<void(const std::string& file)> make;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"arrays nested 200,000 deep", "deep/arrays", ".json",
         [&](const std::string&) {
             // Apart from its depth this text is valid JSON, so depth is the only reason to refuse
             // it. A parser that calls itself per level could run out of stack here.
             dir.Write("deep/arrays.json", std::string(200000, '[') + std::string(200000, ']'));
         },
         "content/deep/arrays.json: nested deeper than 256 levels"},
        {"objects nested 200,000 deep", "deep/objects", ".json",
         [&](const std::string&) {
             std::string text;
             for (int i = 0; i < 200000; ++i) text += "{\"a\":";
             dir.Write("deep/objects.json", text + "0" + std::string(200000, '}'));
         },
         "content/deep/objects.json: nested deeper than 256 levels"},
        {"a FIFO", "odd/fifo", ".json", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         "content/odd/fifo.json: cannot be read (not a regular file (a FIFO))"},
        {"a link to an endless device", "odd/zero", ".json",
         [](const std::string& f) { ASSERT_EQ(::symlink("/dev/zero", f.c_str()), 0); },
         "content/odd/zero.json: cannot be read (not a regular file (a character device))"},
        {"a folder", "odd/folder", ".json", [](const std::string& f) { fs::create_directories(f); },
         "content/odd/folder.json: cannot be read (not a regular file (a folder))"},
        {"a content file past its limit", "odd/huge", ".json",
         [&](const std::string& f) {
             dir.Write("odd/huge.json", "{}");
             // Grows the file to one byte over 16 MiB without writing the contents, so the case is
             // quick to set up.
             fs::resize_file(f, (16u << 20) + 1);
         },
         "content/odd/huge.json: cannot be read (too large"},
        {"a height grid that is a FIFO", "maps/fifo", ".heights",
         [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         "content/maps/fifo.heights: cannot be read (not a regular file (a FIFO))"},
        {"a height grid past its limit", "maps/huge", ".heights",
         [&](const std::string& f) {
             dir.Write("maps/huge.heights", "");
             // Height grids have a larger limit of their own; this is one byte over 64 MiB.
             fs::resize_file(f, (64u << 20) + 1);
         },
         "content/maps/huge.heights: cannot be read (too large"},
    };
    // mkfifo, symlink and create the like do not make parent folders, so these must exist first.
    fs::create_directories(dir.File("odd"));
    fs::create_directories(dir.File("maps"));
    Assets assets(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(dir.File(c.name + c.extension));
        // A capture for each case keeps the counts apart, so exactly one matching error can be
        // asked for.
        LogCapture caught;
        bool read = c.extension == ".json" ? assets.ReadJson(c.name).has_value()
                                           : assets.ReadBinary(c.name, c.extension).has_value();
        EXPECT_FALSE(read);
        EXPECT_EQ(caught.Count(LogLevel::Error, c.error), 1) << caught.Dump();
    }
}

TEST_F(AssetsTest, BadFilesAreReportedAndTheRestCarriesOn) {
    dir.Write("bad/syntax.json", "{\"name\": \"x\",, }");
    // The child asks for the template that is still being loaded. This must be noticed and
    // reported instead of going round forever, and the outer template remains usable.
    dir.Write("bad/self.json", R"({"name": "Self", "children": [{"template": "bad/self"}]})");
    // A broken template, a good object and a bare number. The scene still counts as loaded and
    // keeps the good object; the number is at index 2 in the message.
    dir.Write("scenes/mixed.json", R"({"objects": [{"template": "bad/syntax"}, {"name": "Fine"}, 7]})");
    Assets assets(dir.path());
    EXPECT_EQ(assets.Template("bad/syntax"), nullptr);
    EXPECT_TRUE(log.Contains("content/bad/syntax.json: syntax error at byte")) << log.Dump();
    EXPECT_NE(assets.Template("bad/self"), nullptr);
    EXPECT_TRUE(log.Contains("template \"bad/self\" includes itself")) << log.Dump();
    Scene scene(SceneServices{&assets});
    EXPECT_TRUE(assets.LoadScene(scene, "mixed"));
    EXPECT_NE(scene.Find("Fine"), nullptr);
    EXPECT_TRUE(log.Contains("content/scenes/mixed.json: /objects/2: expected an object description"));
    // Only a scene file that cannot be read at all makes loading fail.
    EXPECT_FALSE(assets.LoadScene(scene, "absent"));
}

/// A preset whose numbers state their ranges, as the content types do.
class RangedPreset final : public DataAsset {
public:
    // Range applies to the field named just before it. For a vector or a list of vectors it limits
    // each number, and for a curve it limits the values but not the key positions. Fields without
    // a range are held to what their type can store, such as -32768 to 32767 for the 16-bit
    // integer.
    void Reflect(Fields& f) override {
        f("mass", mass).Range(0, 1e6)("precise", precise)("count", count).Range(1, 8)("small", small);
        f("offset", offset).Range(-1e4, 1e4)("places", places).Range(-1e4, 1e4)("turn", turn);
        f("power", power).Range(0, 1e7)("blades", blades);
    }
    float mass = 50;  ///< kg
    double precise = 2;
    int count = 4;
    int16_t small = 3;
    Vec3 offset{1, 2, 3};  ///< m
    std::vector<Vec3> places{{0, 0, 0}, {5, 0, -5}};
    Quat turn;
    Curve power;  ///< W by rpm
    std::vector<Blade> blades{Blade{}};
};

TEST_F(AssetsTest, NumbersMustBeFiniteFitTheirTypeAndKeepTheirRange) {
    // Each bad value is refused with the file, the pointer, the value and what was expected,
    // and the field keeps its default.
    struct Case {
        const char* json;
        // Empty when the value must be accepted.
        const char* message;
    } cases[] = {
        {R"("mass": -1e308)", "content/presets/bad.json: /mass: found -1e+308, expected a number from 0 to 1000000"},
        {R"("mass": 1e39)", "/mass: found 1e+39, expected a number from 0 to 1000000"},
        {R"("mass": -5)", "/mass: found -5, expected a number from 0 to 1000000"},
        {R"("mass": 2000000)", "/mass: found 2000000, expected a number from 0 to 1000000"},
        {R"("precise": 1e308)", ""},  // fits a double
        {R"("count": 9)", "/count: found 9, expected a whole number from 1 to 8"},
        {R"("count": 18446744073709551615)", "/count: found 18446744073709551615, expected a whole number from 1 to 8"},
        {R"("small": 40000)", "/small: found 40000, expected a whole number from -32768 to 32767"},
        {R"("offset": [0, -1e308, 0])", "/offset/1: found -1e+308, expected a number from -10000 to 10000"},
        {R"("offset": [0, 0, 20000])", "/offset/2: found 20000, expected a number from -10000 to 10000"},
        {R"("places": [[0, 0, 0], [-1e308, 0, 0]])", "/places/1/0: found -1e+308, expected a number from"},
        {R"("turn": [0, 1e300, 0])",
         "/turn/1: found 1e+300, expected a number that fits a float (at most 3.4028235e+38 in size)"},
        {R"("power": {"keys": [[0, 1], [3000, -1]]})", "/power/keys/1/1: found -1, expected a number from 0"},
        {R"("power": {"keys": [[1e39, 1]]})", "/power/keys/0/0: found 1e+39, expected a number that fits a float"},
        {R"("blades": [{"chord": 1e39}])", "/blades/0/chord: found 1e+39, expected a number that fits a float"},
    };
    // The file is overwritten in each round and read by a new Assets object, since one that has
    // loaded a preset hands out the same object again. The count 18446744073709551615 is 2^64 - 1,
    // beyond the signed 64-bit range, and must appear in the message without wrapping to a
    // negative number.
    for (const Case& c : cases) {
        log.Clear();
        dir.Write("presets/bad.json", std::string("{") + c.json + "}");
        Assets assets(dir.path());
        const RangedPreset* p = assets.Get<RangedPreset>("presets/bad");
        ASSERT_NE(p, nullptr) << c.json << "\n" << log.Dump();
        // The first count shows that there is no error beyond the expected one, the second that it
        // has the right text.
        EXPECT_EQ(log.Count(LogLevel::Error), *c.message ? 1 : 0) << c.json << "\n" << log.Dump();
        EXPECT_EQ(log.Count(LogLevel::Error, c.message), *c.message ? 1 : 0) << c.json << "\n" << log.Dump();
        const RangedPreset defaults;
        EXPECT_EQ(p->mass, defaults.mass) << c.json;
        EXPECT_EQ(p->count, defaults.count) << c.json;
        EXPECT_EQ(p->small, defaults.small) << c.json;
        EXPECT_EQ(p->offset, defaults.offset) << c.json;
        EXPECT_EQ(p->places, defaults.places) << c.json << ": a list with a bad element keeps its default whole";
        EXPECT_TRUE(p->turn.IsFinite()) << c.json;
        // One bad key discards the curve as a whole, so the good key at 0 is not kept either.
        EXPECT_TRUE(p->power.empty()) << c.json;
        ASSERT_EQ(p->blades.size(), 1u) << c.json;
        EXPECT_EQ(p->blades[0].chord, Blade{}.chord) << c.json;
    }
    // Values at the ends of a range, and a range's bounds for the whole numbers, are accepted.
    log.Clear();
    // Both ends of a range belong to it: 1e6 for the mass, 8 for the count, and -1e4 and 1e4 for
    // the offset.
    dir.Write("presets/edge.json", R"({"mass": 1e6, "count": 8, "offset": [-1e4, 0, 1e4], "precise": 1e308,
        "power": {"keys": [[0, 0], [3000, 1e6]]}})");
    Assets assets(dir.path());
    const RangedPreset* p = assets.Get<RangedPreset>("presets/edge");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Dump();
    EXPECT_EQ(p->mass, 1e6f);
    EXPECT_EQ(p->count, 8);
    EXPECT_EQ(p->offset, (Vec3{-1e4f, 0, 1e4f}));
    EXPECT_EQ(p->precise, 1e308);
    EXPECT_FLOAT_EQ(p->power.Evaluate(3000), 1e6f);
}

TEST_F(AssetsTest, NonFiniteNumbersInJsonBuiltByAProgramAreRefused) {
    // Parsed text cannot hold an infinity or NaN, but JSON built by a program can.
    for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        log.Clear();
        RangedPreset p;
        // There are no assets behind this context, which is enough because this preset refers to
        // none. The name stands where a file name would be in the messages.
        LoadContext ctx("generated", nullptr);
        // Two bad numbers, one alone and one inside a vector, must give two errors and a false
        // result.
        EXPECT_FALSE(Fields::Load(p, Json{{"precise", bad}, {"offset", {0, bad, 0}}}, ctx));
        EXPECT_EQ(ctx.errors(), 2);
        EXPECT_EQ(log.Count(LogLevel::Error, "generated: /precise: found "), 1) << log.Dump();
        EXPECT_EQ(log.Count(LogLevel::Error, "generated: /offset/1: found "), 1) << log.Dump();
        EXPECT_EQ(p.precise, 2);
        // The vector keeps all of its defaults, although two of its three numbers were fine.
        EXPECT_EQ(p.offset, (Vec3{1, 2, 3}));
    }
}

TEST_F(AssetsTest, ADumpWritesAHugeListByItsLengthOnly) {
    TestPreset p;
    p.name = std::string(5000, 'x');
    p.blades.resize(3);
    // Lists may have at most 2 elements in this dump, so the three blades shrink to their count.
    // Without the limit, as in the last check, they are written out in full.
    Json small = Fields::Dump(p, 2);
    EXPECT_EQ(small["blades"], (Json{{"elements", 3}}));
    EXPECT_EQ(small["name"], p.name) << "a long text is not a list";
    EXPECT_EQ(small["power"], 100);
    EXPECT_EQ(Fields::Dump(p)["blades"].size(), 3u);
}

TEST_F(AssetsTest, SceneReferencesMayCrossRoots) {
    // A leading slash starts the search at the scene's roots. "A" names an object under "B", which
    // comes later in the file, so references have to wait until all the roots are built.
    dir.Write("scenes/linked.json", R"({"objects": [
        {"name": "A", "components": [{"type": "Engine", "prop": "/B/Hub"}]},
        {"name": "B", "children": [{"name": "Hub"}]},
        {"name": "C", "components": [{"type": "Engine", "prop": "/Nowhere"}]}]})");
    Assets assets(dir.path());
    Scene scene(SceneServices{&assets});
    ASSERT_TRUE(assets.LoadScene(scene, "linked"));
    EXPECT_EQ(scene.Find("A")->Get<Engine>()->prop.get(), scene.Find("B/Hub")) << "a later root is found";
    EXPECT_TRUE(log.Contains("content/scenes/linked.json: /objects/2/components/0/prop: no object at \"/Nowhere\""))
        << log.Dump();
}

TEST_F(AssetsTest, PathsMayNotLeaveTheContentFolder) {
    Assets assets(dir.path());
    // Covers climbing out at the start, an absolute path, climbing out from inside a folder, and
    // an empty name.
    for (const char* p : {"../secret", "/etc/passwd", "presets/../../x", ""}) {
        log.Clear();
        EXPECT_FALSE(assets.ReadJson(p).has_value()) << p;
        EXPECT_TRUE(log.Contains("refused")) << p;
    }
}

TEST(Curve, HermiteBetweenKeysAndHeldOutside) {
    // Each key holds its time, value, incoming slope and outgoing slope. From 1 to 2 both slopes
    // are 0, so the curve eases from 1 down to 0 and passes 0.5 in the middle.
    Curve c({{0, 0, 0, 1}, {1, 1, 1, 0}, {2, 0, 0, 0}});
    struct Case {
        float t, v;
    } cases[] = {{-5, 0}, {0, 0}, {0.5f, 0.5f}, {1, 1}, {1.5f, 0.5f}, {2, 0}, {9, 0}};
    // Between 0 and 1 the tangents equal the chord slope, so the Hermite is the straight line.
    for (auto k : cases) EXPECT_NEAR(c.Evaluate(k.t), k.v, 1e-6f) << k.t;
    Curve flat({{0, 2, 0, 0}, {1, 4, 0, 0}});
    // With flat ends the share of the way covered is 3t^2 - 2t^3. At t = 0.25 that is 0.1875 -
    // 0.03125 = 0.15625, so the value between 2 and 4 is 2.3125.
    EXPECT_NEAR(flat.Evaluate(0.25f), 2 + 2 * (3 * 0.0625f - 2 * 0.015625f), 1e-6f) << "smoothstep shape";
    EXPECT_EQ(Curve().Evaluate(3), 0);
    // The keys are given in the wrong order. Before the earliest key, at time 0, its value 5 must
    // hold, and not the 10 that was listed first.
    Curve unsorted({{1, 10, 0, 0}, {0, 5, 0, 0}});
    EXPECT_EQ(unsorted.Evaluate(-1), 5);
}

}  // namespace
}  // namespace propwash

namespace propwash {
namespace {

// Points to the running test's list. The components below write through it without a check, so it
// must be set before a scene creates them.
std::vector<std::string>* gCreated = nullptr;

class Manager final : public Component {
    PROPWASH_COMPONENT(Manager)
public:
    // Lower numbers are created first, so this comes before components that keep the default
    // order.
    int creationOrder() const override { return -1000; }
    void OnCreate() override { gCreated->push_back("Manager"); }
};

class Follower final : public Component {
    PROPWASH_COMPONENT(Follower)
public:
    void OnCreate() override { gCreated->push_back("Follower"); }
};

TEST(SceneLoading, TheManagerIsCreatedFirstWhereverItStands) {
    ComponentTypes::Register<Manager>();
    ComponentTypes::Register<Follower>();
    test::TempDir dir;
    // The manager sits in a child of the second root, so neither the order in the file nor the
    // depth would put it first.
    dir.Write("scenes/s.json", R"({"objects": [{"name": "A", "components": [{"type": "Follower"}]},
        {"name": "B", "children": [{"name": "GM", "components": [{"type": "Manager"}]}]}]})");
    std::vector<std::string> created;
    gCreated = &created;
    Assets assets(dir.path());
    Scene scene(SceneServices{&assets});
    ASSERT_TRUE(assets.LoadScene(scene, "s"));
    // Creation is over once the scene has loaded, so the pointer is cleared before the list it
    // refers to goes away.
    gCreated = nullptr;
    EXPECT_EQ(created, (std::vector<std::string>{"Manager", "Follower"}));
}

}  // namespace
}  // namespace propwash
