/*
 * Checks the life of a scene from description to unload. LoadScene validates a description at once
 * but only queues the work; the next Engine::Step swaps or adds the scene, builds its objects and
 * completes the operation. Behaviours are created from a type name plus JSON field text, which
 * works because Configured is registered before the tests run. Callbacks of Configured and
 * Recorder go to one shared journal, which the fixture clears before each test, so the order of
 * teardown and creation can be compared as a list of lines.
 */
#include "zemra/platform/engine/scene_manager.h"

#include "recorder.h"
#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/log_console.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::Journal;
using test::Recorder;
using Lines = std::vector<std::string>;

enum class Mode { Off = 0, On = 1 };

struct Configured : Behaviour {
    int count = 0;
    float speed = 0;
    std::string label;
    bool flag = false;
    Mode mode = Mode::Off;
    std::vector<int> list;
    // Writing the label as well shows that field values are already in place when OnCreate runs.
    void OnCreate() override { Journal().push_back("Configured.OnCreate " + label); }
    void OnFirstFrame() override { Journal().push_back("Configured.OnFirstFrame " + label); }
};

// Scene descriptions refer to behaviours and their fields by these strings only. Registration
// happens during static initialisation, so it precedes any LoadScene call in a test.
const auto registeredConfigured = BehaviourTypes::Register<Configured>("Configured")
                                      .Field("count", &Configured::count)
                                      .Field("speed", &Configured::speed)
                                      .Field("label", &Configured::label)
                                      .Field("flag", &Configured::flag)
                                      .Field("mode", &Configured::mode)
                                      .Field("list", &Configured::list);

// Builds the smallest useful scene: one root object with one enabled Configured. The label is
// pasted into the JSON text as it is, so it must contain nothing that needs escaping; "entry"
// becomes {"label": "entry"}.
SceneDescription OneObjectScene(const std::string &scene, const std::string &object, const std::string &label) {
    SceneDescription d;
    d.name = scene;
    ObjectDescription o;
    o.name = object;
    o.behaviours.push_back({"Configured", true, "{\"label\": \"" + label + "\"}"});
    d.objects.push_back(o);
    return d;
}

std::vector<std::string> RootNames(const Scene &scene) {
    std::vector<std::string> names;
    for (auto *o : scene.RootObjects()) names.push_back(o->Name());
    return names;
}

class SceneManagerTest : public testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
    // Returns the lines so far and leaves the journal empty, so each check sees only what happened
    // since the previous one.
    static Lines Take() { return std::exchange(Journal(), {}); }
};

TEST_F(SceneManagerTest, SingleLoadCompletesOnTheNextFrameAndKeepsOnlyPersistentObjects) {
    WeakHandle<SceneObject> boot(SceneObject::Create("Boot"));
    // Fixed updates are kept out of the journal, so the expected lines do not depend on whether a
    // 0.016 s step includes one.
    boot->AddBehaviour<Recorder>("boot")->quietFixed = true;
    auto *keeper = SceneObject::Create("SingletonRoot");
    keeper->MarkPersistent();
    auto *kept = SceneObject::Create("Kept", boot.Get()); // persistent under a root that goes
    kept->MarkPersistent();
    std::vector<std::string> unloaded;
    SceneManager::AddSceneUnloadedListener([&](const Scene &s) { unloaded.push_back(s.name); });
    // Drops the lines that adding the behaviour to an active object has already written.
    Take();

    auto op = SceneManager::LoadScene(OneObjectScene("Launch", "GameEntry", "entry"));
    EXPECT_FALSE(op->IsDone());
    EXPECT_TRUE(Take().empty()); // nothing inside the call
    Engine::Step(0.016f);
    ASSERT_TRUE(op->IsDone());
    // The old scene still gets its whole frame, ending with LateUpdate, before it is torn down,
    // and the new objects are created after that. Their OnFirstFrame is absent here because it
    // waits for the next step.
    EXPECT_EQ(Take(), (Lines{"boot.OnFirstFrame", "boot.Update", "boot.LateUpdate", "boot.OnDisable", "boot.OnDestroy",
                             "Configured.OnCreate entry"}));
    EXPECT_EQ(unloaded, Lines{"Untitled"});
    EXPECT_FALSE(boot.IsAlive());
    EXPECT_TRUE(keeper->IsAlive());
    EXPECT_TRUE(kept->IsAlive());
    // Marking a child persistent saves it but not its parent, so it has to be detached and ends up
    // as a root.
    EXPECT_EQ(kept->Parent(), nullptr);
    EXPECT_EQ(op->GetScene().name, "Launch");
    EXPECT_EQ(SceneManager::ActiveScene(), op->GetScene());
    // The survivors are not counted among the roots of the new scene.
    EXPECT_EQ(RootNames(op->GetScene()), Lines{"GameEntry"});

    Engine::Step(0.016f);
    EXPECT_EQ(Take(), Lines{"Configured.OnFirstFrame entry"});
    // New root objects join the active scene.
    EXPECT_EQ(SceneObject::Create("Later")->SceneId(), op->GetScene().id);
}

TEST_F(SceneManagerTest, AdditiveLoadKeepsWhatIsThere) {
    auto *existing = SceneObject::Create("Existing");
    auto op = SceneManager::LoadScene(OneObjectScene("Extra", "Added", "added"), LoadSceneMode::Additive);
    Engine::Step(0.016f);
    ASSERT_TRUE(op->IsDone());
    EXPECT_TRUE(existing->IsAlive());
    // An additive load does not change the active scene, so the initial scene stays active and two
    // scenes are loaded.
    EXPECT_EQ(SceneManager::ActiveScene().name, "Untitled");
    EXPECT_EQ(SceneManager::LoadedScenes().size(), 2u);
    EXPECT_EQ(RootNames(op->GetScene()), Lines{"Added"});
}

TEST_F(SceneManagerTest, CompletionCallbacksRunOnceTheSceneIsBuilt) {
    auto op = SceneManager::LoadScene(OneObjectScene("Launch", "Entry", "e"));
    std::vector<std::string> seen;
    // Calling at(0) inside the callback requires the root objects to exist by then; on an empty
    // list it would throw.
    op->OnCompleted([&](SceneOperation &o) { seen.push_back(RootNames(o.GetScene()).at(0)); });
    Engine::Step(0.016f);
    // The operation is already done, so the callback runs inside this call, with no further step
    // needed.
    op->OnCompleted([&](SceneOperation &) { seen.push_back("late"); });
    EXPECT_EQ(seen, (Lines{"Entry", "late"}));
}

TEST_F(SceneManagerTest, FieldValuesAreApplied) {
    SceneDescription d;
    d.name = "S";
    ObjectDescription o;
    o.name = "Root";
    o.active = false;
    // The second value is the enabled flag. The fields cover each registered kind, with the enum
    // given as its number, plus one name that Configured does not have.
    o.behaviours.push_back(
        {"Configured", false,
         R"({"count": 3, "speed": 1.5, "label": "x", "flag": true, "mode": 1, "list": [4, 5], "unknown": 1})"});
    ObjectDescription child;
    child.name = "Child";
    child.position = {1, 2, 3};
    o.children.push_back(child);
    d.objects.push_back(o);
    LogCapture log;
    auto op = SceneManager::LoadScene(d);
    // Fields are checked during the LoadScene call, so the warning is there before any step. An
    // unknown field is only a warning and the load goes on.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "unknown"));
    Engine::Step(0.016f);
    auto *root = op->GetScene().RootObjects().at(0);
    EXPECT_FALSE(root->ActiveSelf());
    // The object is inactive and the behaviour disabled, yet the behaviour exists and has its
    // field values; neither flag delays construction.
    auto *c = root->GetBehaviour<Configured>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->count, 3);
    EXPECT_FLOAT_EQ(c->speed, 1.5f);
    EXPECT_EQ(c->label, "x");
    EXPECT_TRUE(c->flag);
    EXPECT_EQ(c->mode, Mode::On);
    EXPECT_EQ(c->list, (std::vector<int>{4, 5}));
    EXPECT_FALSE(c->Enabled());
    EXPECT_EQ(root->Children().at(0)->LocalPosition(), (Vec3{1, 2, 3}));
}

TEST_F(SceneManagerTest, BadDescriptionsAreRefusedAtOnceNamingTheProblem) {
    struct Case {
        BehaviourDescription behaviour;
        std::string message;
    };
    // Each message is a fragment to be found in the exception text. The faulty behaviour sits on a
    // child, so the path must read Root/Child, and 1.5 for an int has to be refused, not
    // truncated.
    const Case cases[] = {
        {{"Missing", true, ""}, "Scene 'Bad', object 'Root/Child': Unknown behaviour type 'Missing'"},
        {{"Configured", true, R"({"count": "three"})"}, "Scene 'Bad', object 'Root/Child': Configured.count: expected"},
        {{"Configured", true, R"({"count": 1.5})"}, "Configured.count"},
        {{"Configured", true, "{not json"}, "fields of Configured are not JSON"},
    };
    auto *existing = SceneObject::Create("Existing");
    for (const auto &c : cases) {
        SceneDescription d;
        d.name = "Bad";
        ObjectDescription root, child;
        root.name = "Root";
        child.name = "Child";
        child.behaviours.push_back(c.behaviour);
        root.children.push_back(child);
        d.objects.push_back(root);
        try {
            SceneManager::LoadScene(d);
            ADD_FAILURE() << c.message;
        } catch (const ZemraException &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Had one of the refused single loads been queued, this step would carry it out and destroy
    // Existing, which is not persistent.
    Engine::Step(0.016f);
    EXPECT_TRUE(existing->IsAlive()); // nothing was queued
}

TEST_F(SceneManagerTest, ScenesLoadByRegisteredName) {
    SceneManager::RegisterScene(OneObjectScene("Launch", "Entry", "e"));
    EXPECT_TRUE(SceneManager::IsRegistered("Launch"));
    auto op = SceneManager::LoadScene("Launch");
    Engine::Step(0.016f);
    EXPECT_EQ(RootNames(op->GetScene()), Lines{"Entry"});
    try {
        SceneManager::LoadScene("Nowhere");
        ADD_FAILURE();
    } catch (const ZemraException &e) {
        EXPECT_STREQ(e.what(), "Unknown scene 'Nowhere'");
    }
}

TEST_F(SceneManagerTest, UnloadDestroysTheScenesObjectsAndNotifiesOnce) {
    auto op = SceneManager::LoadScene(OneObjectScene("Extra", "Added", "a"), LoadSceneMode::Additive);
    Engine::Step(0.016f);
    Scene extra = op->GetScene();
    // The object is destroyed later in the test, so it is watched through a weak handle and not a
    // raw pointer.
    WeakHandle<SceneObject> added(extra.RootObjects().at(0));
    int calls = 0;
    // Declared before the listener because the lambda captures it by reference. The listener first
    // runs during the step further down, when id already holds the value returned by registration.
    int id = 0;
    id = SceneManager::AddSceneUnloadedListener([&](const Scene &s) {
        ++calls;
        EXPECT_EQ(s.name, "Extra");
        // Removing a listener from within its own notification has to be allowed.
        SceneManager::RemoveSceneUnloadedListener(id); // one-shot
    });
    auto unload = SceneManager::UnloadScene(extra);
    Engine::Step(0.016f);
    EXPECT_TRUE(unload->IsDone());
    EXPECT_FALSE(added.IsAlive());
    EXPECT_FALSE(extra.IsLoaded());
    EXPECT_EQ(calls, 1);
    // The Scene value outlives the scene it refers to: it reports not loaded, and a second unload
    // throws.
    EXPECT_THROW(SceneManager::UnloadScene(extra), ZemraException);
}

TEST_F(SceneManagerTest, ParsesJsonDescriptions) {
    auto d = SceneDescription::Parse(R"({"name": "Launch", "objects": [
        {"name": "Root", "persistent": true, "scale": [2, 2, 2],
         "behaviours": [{"type": "Configured", "fields": {"count": 9}}],
         "children": [{"name": "Child", "active": false}]}]})",
                                     "launch.json");
    EXPECT_EQ(d.name, "Launch");
    ASSERT_EQ(d.objects.size(), 1u);
    EXPECT_TRUE(d.objects[0].persistent);
    EXPECT_EQ(d.objects[0].scale, (Vec3{2, 2, 2}));
    EXPECT_EQ(d.objects[0].behaviours.at(0).type, "Configured");
    // Field values are kept as JSON text and not interpreted by Parse, which is why the spacing is
    // normalised: {"count": 9} comes back as {"count":9}.
    EXPECT_EQ(d.objects[0].behaviours.at(0).fields, R"({"count":9})");
    EXPECT_FALSE(d.objects[0].children.at(0).active);

    // The second argument of Parse only labels the source in messages. Objects are reported by
    // index, with the name added once it is known: objects[0] when the name is absent,
    // objects[0](A) afterwards. The last entry nests 100 arrays to reach the depth limit.
    const std::pair<std::string, const char *> bad[] = {
        {"{", "launch.json: not a JSON document"},
        {R"({"objects": []})", "launch.json: missing \"name\""},
        {R"({"name": "S", "objects": [{"active": true}]})", "launch.json: objects[0]: missing \"name\""},
        {R"({"name": "S", "objects": [{"name": "A", "behaviours": [{}]}]})", "missing \"type\""},
        {R"({"name": "S", "objects": [{"name": "A", "position": [1, 2]}]})", "expected an array of 3 numbers"},
        {R"({"name": "S", "objects": [{"name": "A", "active": 1}]})", "objects[0](A).active: expected true or false"},
        {R"({"name": "S", "objects": [{"name": "A", "position": [1e300, 0, 0]}]})", "number out of range"},
        {R"({"name": "S", "objects": [{"name": "A", "behaviours": [{"type": "T", "fields": {"f": )" +
             std::string(100, '[') + std::string(100, ']') + "}}]}]}",
         "values nested too deeply"},
    };
    for (const auto &[text, message] : bad) {
        try {
            SceneDescription::Parse(text, "launch.json");
            ADD_FAILURE() << text;
        } catch (const ZemraException &e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace zemra
