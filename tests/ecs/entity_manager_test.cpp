/*
 * Pins down the life of entities in a manager: slots and versioned ids, creation from
 * configurations, parking in a template pool, the singleton, tags, states, events and the manager
 * list. Most tests build a world with MakeWorld, which also clears the journal shared by the
 * recording components, then compare the journal with the exact hook order. An id is a slot and a
 * version, and it resolves only while both match, so ids from destroyed entities fail even after
 * their slot is taken again. Misuse is checked through the message of the thrown exception.
 */
#include "zemra/ecs/entity_manager.h"

#include "ecs/ecs_fixtures.h"
#include "support/thrown.h"
#include "zemra/core/logger.h"
#include "zemra/ecs/entity_config.h"
#include "zemra/ecs/entity_event_helper.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::Add;
using test::Journal;
using test::MakeWorld;
using test::RecorderA;
using test::RecorderB;
using test::ThrownMessage;
using test::TypeA;
using test::TypeB;
using Strings = std::vector<std::string>;

// Keeps warnings for comparison and drops all other output.
struct RecordingLogger : ILogger {
    Strings warnings;
    void Log(const std::string &) override {}
    void Warn(const std::string &m) override { warnings.push_back(m); }
    void Error(const std::string &) override {}
    void Assert(bool, const std::string &) override {}
};

TEST(EntityManagerTest, IdsComeFromSlotsWithVersions) {
    auto world = MakeWorld();
    EXPECT_EQ(EntityId::Null.ToString(), "EntityId.Null");
    auto first = world->CreateEntity(true);
    // Ordinary entities start at slot 2. Slot 1 is kept for the singleton, even when that is
    // activated later, as the next lines show.
    EXPECT_EQ(first->Id().ToString(), "EntityId(2:1)");
    world->ActiveSingletonEntity();
    EXPECT_EQ(world->SingletonEntity()->Id().ToString(), "EntityId(1:1)");

    world->DestroyEntity(EntityId(2, 1));
    auto second = world->CreateEntity(true);
    // The freed slot 2 is used again with its version raised from 1 to 2, so the old id (2:1) no
    // longer matches.
    EXPECT_EQ(second->Id(), EntityId(2, 2));

    struct Case {
        EntityId id;
        bool resolves;
    };
    // In order: an old version, the current one, one not reached yet, slot 0, two negative slots,
    // the next unused slot, one far past the end, the singleton and the null id. Only the current
    // version and the singleton resolve.
    for (const Case &c : {Case{{2, 1}, false}, Case{{2, 2}, true}, Case{{2, 3}, false}, Case{{0, 1}, false},
                          Case{{-1, 1}, false}, Case{{-5, -5}, false}, Case{{3, 1}, false}, Case{{99, 1}, false},
                          Case{{1, 1}, true}, Case{EntityId::Null, false}}) {
        SCOPED_TRACE(c.id.ToString());
        EXPECT_EQ(world->Exists(c.id), c.resolves);
        EXPECT_EQ(world->GetEntity(c.id) != nullptr, c.resolves);
    }
    EXPECT_EQ(world->GetEntity(EntityId(2, 2)), second);
    EXPECT_EQ(ThrownMessage([&] { world->DestroyEntity(EntityId(2, 1)); }), "实体(EntityId(2:1))已经被销毁");
    // Sending to a dead id is silently ignored, while destroying one throws.
    EXPECT_EQ(ThrownMessage([&] { world->SendEvent(EntityId(2, 1), 1); }), "(nothing thrown)");
}

TEST(EntityManagerTest, AStaleIdNeverReachesTheEntityThatReusedItsSlot) {
    auto world = MakeWorld();
    auto a = world->CreateEntity(true); // 2
    auto b = world->CreateEntity(true); // 3
    auto c = world->CreateEntity(true); // 4
    // Copied as values, so the checks below still have the old versions whatever becomes of the
    // entity objects.
    EntityId ida = a->Id(), idc = c->Id();
    world->DestroyEntity(ida);
    world->DestroyEntity(*c);
    // The last freed slot is reused first.
    auto d = world->CreateEntity(true);
    // Slot 2 was freed first and slot 4 last, so d gets (4:2) and e gets (2:2).
    auto e = world->CreateEntity(true);
    EXPECT_EQ(d->Id(), EntityId(4, 2));
    EXPECT_EQ(e->Id(), EntityId(2, 2));
    int received = 0;
    e->AddEvent(7, [&](EntityEventArgs *) { ++received; });
    // This id is (2:1) and e now sits in slot 2 as (2:2), so the version mismatch keeps the event
    // from e.
    world->SendEvent(ida, 7);
    EXPECT_EQ(received, 0);
    EXPECT_EQ(ThrownMessage([&] { world->DestroyEntity(idc); }), "实体(EntityId(4:1))已经被销毁");
    // The refused destroy named slot 4 with version 1 and must not have touched d, which lives
    // there with version 2.
    EXPECT_TRUE(world->Exists(d.get()));
    EXPECT_TRUE(world->Exists(b->Id()));
    // An entity cannot take a second slot.
    EXPECT_EQ(ThrownMessage([&] { world->AddEntity(b); }), "实体(EntityId(3:1))已经在EntityManager（World）中");
}

TEST(EntityManagerTest, EntitiesFromConfigsComeFromThePoolAndEnterTheirComponents) {
    auto world = MakeWorld("World", 128, 2);
    // A minimal configuration that hands its label to the new component. The unchecked cast holds
    // because every class in the test pool derives from Recorder.
    struct Config : IComponentConfig {
        int objectType;
        std::string label;
        Config(int t, std::string l) : objectType(t), label(std::move(l)) {}
        int ComponentObjectType() const override { return objectType; }
        void SetComponentObjectType(int t) override { objectType = t; }
        void Deserialize(BaseComponent &component) override { static_cast<test::Recorder &>(component).label = label; }
    };
    EntityConfig config;
    config.SetTemplateName("Bullet");
    config.SetTags({5, 6});
    config.Components = {std::make_shared<Config>(TypeA, "move"), std::make_shared<Config>(TypeB, "draw")};

    auto bullet = world->CreateEntity(config, true);
    EXPECT_EQ(bullet->TemplateName(), "Bullet");
    EXPECT_EQ(bullet->Tags(), (std::vector<int>{5, 6}));
    // The labels already appear in OnAdd, so each component is filled from its configuration
    // before it is attached.
    EXPECT_EQ(Journal(), (Strings{"move.OnAdd", "draw.OnAdd", "move.OnEnter", "draw.OnEnter"}));
    std::vector<std::shared_ptr<Entity>> tagged;
    EXPECT_TRUE(world->GetEntitiesByTag(6, tagged));
    EXPECT_EQ(tagged, (std::vector<std::shared_ptr<Entity>>{bullet}));

    // Not added: components are attached but not entered.
    Journal().clear();
    auto loose = world->CreateEntity(config, false);
    // Without a manager slot the entity has only the null id. AddEntity below supplies the slot
    // and the missing OnEnter calls, without repeating OnAdd.
    EXPECT_EQ(loose->Id(), EntityId::Null);
    EXPECT_EQ(Journal(), (Strings{"move.OnAdd", "draw.OnAdd"}));
    Journal().clear();
    world->AddEntity(loose);
    EXPECT_EQ(Journal(), (Strings{"move.OnEnter", "draw.OnEnter"}));
}

TEST(EntityManagerTest, AConfigThatFailsLeavesNothingBehind) {
    auto world = MakeWorld("World", 128, 1);
    struct Config : IComponentConfig {
        int objectType;
        explicit Config(int t) : objectType(t) {}
        int ComponentObjectType() const override { return objectType; }
        void SetComponentObjectType(int t) override { objectType = t; }
        void Deserialize(BaseComponent &) override {}
    };
    EntityConfig unknown;
    unknown.SetTemplateName("Ghost");
    // The first component is valid and only the second number is unknown, so this shows that the
    // whole configuration is checked before anything is made.
    unknown.Components = {std::make_shared<Config>(TypeA), std::make_shared<Config>(42)};
    EXPECT_EQ(ThrownMessage([&] { world->CreateEntity(unknown, true); }),
              "Entity configuration 'Ghost': component object type 42 is not registered");
    EntityConfig twice;
    twice.SetTemplateName("Twin");
    // An entity holds at most one component of each component type, so the second entry is
    // refused.
    twice.Components = {std::make_shared<Config>(TypeA), std::make_shared<Config>(TypeA)};
    EXPECT_EQ(ThrownMessage([&] { world->CreateEntity(twice, true); }),
              "Entity configuration 'Twin': two components of type 1 (RecorderA)");
    EXPECT_TRUE(Journal().empty()); // no component was made
    // The pooled entity came back clean and is handed out again.
    auto next = world->CreateEntity(true);
    // Still version 1 in the first ordinary slot: neither failed attempt used up an id.
    EXPECT_EQ(next->Id(), EntityId(2, 1));
}

TEST(EntityManagerTest, TemplatePoolKeepsEntitiesWhole) {
    auto world = MakeWorld();
    auto bullet = world->CreateEntity(true);
    // The template name decides what destroying with true does: with a name the entity is parked
    // under it, without one it is torn down.
    bullet->SetTemplateName("Bullet");
    Add(*world, *bullet, TypeA, "move");
    bullet->AddTag(3);
    bullet->AddState(9);
    int heard = 0;
    bullet->AddEvent(1, [&](EntityEventArgs *) { ++heard; });
    EntityId first = bullet->Id();

    Journal().clear();
    world->DestroyEntity(first, true);
    // Parking disables the component but neither removes nor destroys it.
    EXPECT_EQ(Journal(), (Strings{"move.OnDisable"}));
    EXPECT_FALSE(bullet->Active());
    // States are dropped on parking, while tags, components and event handlers stay on the entity.
    EXPECT_FALSE(bullet->HasState(9));
    std::vector<std::shared_ptr<Entity>> tagged;
    // The lookup returns true because tag 3 is known to the index, even though no entity is listed
    // under it at the moment. The return value alone does not say that something was found.
    EXPECT_TRUE(world->GetEntitiesByTag(3, tagged));
    EXPECT_TRUE(tagged.empty());

    Journal().clear();
    auto back = world->CreateTemplateEntity("Bullet");
    ASSERT_EQ(back, bullet);
    EXPECT_TRUE(back->IsFromTemplatePool());
    // The same object comes back under a new version, so ids taken before it was parked stay dead.
    EXPECT_EQ(back->Id(), EntityId(2, 2));
    EXPECT_EQ(Journal(), (Strings{"move.OnEnable"})); // enabled again, not entered again
    world->Update();
    EXPECT_EQ(Journal().back(), "move.OnUpdate");
    world->SendEvent(back->Id(), 1);
    // The handler was added before parking and still hears events.
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(world->GetEntitiesByTag(3, tagged));
    EXPECT_EQ(tagged.size(), 1u);
    // The only parked bullet is in use again, so the pool has none left and returns null instead
    // of building one.
    EXPECT_EQ(world->CreateTemplateEntity("Bullet"), nullptr);
    EXPECT_EQ(world->CreateTemplateEntity("Nothing"), nullptr);

    // Without a template name the entity is torn down as usual.
    auto plain = world->CreateEntity(true);
    Add<RecorderB>(*world, *plain, TypeB, "plain");
    Journal().clear();
    // True has no effect here, as this entity has no template name.
    world->DestroyEntity(*plain, true);
    EXPECT_EQ(Journal(), (Strings{"plain.OnRemove", "plain.OnDestroy"}));
    EXPECT_EQ(plain->ComponentCount(), 0);
}

TEST(EntityManagerTest, DestroyAllEntitiesKeepsTheSingletonAndWarnsAboutStandingRegistrations) {
    auto logger = std::make_shared<RecordingLogger>();
    // Set before any work, so that warnings raised while entities are destroyed end up in the
    // list.
    Logger::SetLogger(logger);
    auto world = MakeWorld();
    world->AddSingleton(world->CreateComponent(TypeB));
    world->ActiveSingletonEntity();
    world->AddGlobalEvent(4, *world->SingletonEntity());
    auto a = world->CreateEntity(true);
    auto b = world->CreateEntity(true);
    world->AddGlobalEvent(4, *a);
    world->AddGlobalEvent(5, *b);
    // Destroying b leaves its registration for event 5 standing. Entity a is still alive and
    // registered for 4, so the mass destroy below has one case of each kind to report.
    world->DestroyEntity(b->Id(), false);

    world->DestroyAllEntities();
    EXPECT_EQ(logger->warnings, (Strings{"实体（EntityId(2:1)）未在销毁时注销全局事件（4）",
                                         "实体（EntityId(3:1)）未在销毁时注销全局事件（5）"}));
    // The singleton keeps its slot, its component and its registration for event 4, and no warning
    // names it.
    EXPECT_TRUE(world->Exists(EntityId(1, 1)));
    EXPECT_EQ(world->SingletonEntity()->ComponentCount(), 1);
    EXPECT_EQ(ThrownMessage([&] { world->SingletonEntity()->DestroySelf(); }),
              "The singleton entity goes only with all entities (DestroyAllEntities(false) or Destroy())");
    // A normal destroy would have raised the version to 2. Destroying all entities resets the
    // slots, so an id from before the call can match a new entity afterwards and must not be kept.
    EXPECT_EQ(world->CreateEntity(true)->Id(), EntityId(2, 1)); // versions start again
    int singletonHeard = 0;
    // This adds only the handler. The event arrives because the singleton's global registration
    // from before the mass destroy still stands.
    world->AddSingletonEvent(4, [&](EntityEventArgs *) { ++singletonHeard; });
    world->SendGlobalEvent(4);
    EXPECT_EQ(singletonHeard, 1);

    // Without ignoring the singleton it is torn down too and may be initialized again.
    world->DestroyAllEntities(false);
    // False includes the singleton: it loses its components and its id, which makes a second
    // initialization possible.
    EXPECT_EQ(world->SingletonEntity()->Id(), EntityId::Null);
    EXPECT_EQ(world->SingletonEntity()->ComponentCount(), 0);
    EXPECT_FALSE(world->Exists(EntityId(1, 1)));
    EntityConfig empty;
    // The configuration is empty, yet the entity is named "Singleton". True also activates it, so
    // both calls below are refused.
    world->InitSingletonEntity(empty, true);
    EXPECT_EQ(world->SingletonEntity()->TemplateName(), "Singleton");
    EXPECT_EQ(ThrownMessage([&] { world->InitSingletonEntity(empty, false); }), "单例实体已经被初始化");
    EXPECT_EQ(ThrownMessage([&] { world->ActiveSingletonEntity(); }), "单例实体已经被激活");
}

TEST(EntityManagerTest, ASingletonNeverActivatedDoesNotResolve) {
    auto world = MakeWorld();
    // Takes slot 2, so slot 1 exists without an active singleton in it. Neither lookup may resolve
    // it, even after a mass destroy that spares the singleton.
    world->CreateEntity(true);
    world->DestroyAllEntities();
    EXPECT_FALSE(world->Exists(EntityId(1, 1)));
    EXPECT_EQ(world->GetEntity(EntityId(1, 1)), nullptr);
}

TEST(EntityManagerTest, StatesAreCounted) {
    auto world = MakeWorld();
    auto e = world->CreateEntity(true);
    // RemoveState returns true when a state table exists and the state is no longer held. With no
    // table at all it returns false.
    EXPECT_FALSE(e->RemoveState(1)); // never had a state table
    e->AddState(1);
    e->AddState(1);
    EXPECT_TRUE(e->HasState(1));
    // Two adds make a count of 2, so the first removal leaves 1 and returns false; the second
    // reaches 0 and returns true.
    EXPECT_FALSE(e->RemoveState(1));
    EXPECT_TRUE(e->HasState(1));
    EXPECT_TRUE(e->RemoveState(1));
    EXPECT_FALSE(e->HasState(1));
    EXPECT_TRUE(e->RemoveState(2)); // not held
    e->AddState(3);
    e->AddState(3);
    // Drops the state whatever its count, here 2, where RemoveState would need two calls.
    e->ClearState(3);
    EXPECT_FALSE(e->HasState(3));
}

TEST(EntityManagerTest, TagsAreIndexedWhileTheEntityIsInTheManager) {
    auto world = MakeWorld();
    std::vector<std::shared_ptr<Entity>> found;
    // False means that the tag has never been indexed. After the last tagged entity is gone the
    // result is true with an empty list, as the end of the test shows.
    EXPECT_FALSE(world->GetEntitiesByTag(8, found));
    auto a = world->CreateEntity(false);
    a->AddTags({8, 9});
    // Tags set outside a manager stay on the entity; AddEntity puts them into the index.
    EXPECT_FALSE(world->GetEntitiesByTag(8, found)); // own set only until added
    world->AddEntity(a);
    auto b = world->CreateEntity(true);
    b->AddTag(8);
    EXPECT_TRUE(world->GetEntitiesByTag(8, found));
    EXPECT_EQ(found, (std::vector<std::shared_ptr<Entity>>{a, b}));
    b->RemoveTag(8);
    EXPECT_FALSE(b->HasTag(8));
    world->DestroyEntity(*a);
    // Emptied first, so the checks below see only what this lookup adds.
    found.clear();
    EXPECT_TRUE(world->GetEntitiesByTag(8, found));
    EXPECT_TRUE(found.empty());
}

struct HitArgs : EntityEventArgs {
    int damage = 0;
};

TEST(EntityManagerTest, EventArgumentsGoBackToTheirPoolAfterASend) {
    auto world = MakeWorld();
    auto e = world->CreateEntity(true);
    std::vector<EntityEventArgs *> seen;
    // Keeps only the address, which is enough to compare and count; the argument object itself may
    // be back in its pool by then.
    e->AddEvent(1, [&](EntityEventArgs *args) { seen.push_back(args); });

    auto args = EntityEventHelper::Get<HitArgs>();
    args->Entity = e.get();
    e->SendEvent(1, args.get());
    // AutoRecycle is on by default, so the send returns the argument to the pool once the handlers
    // have run.
    EXPECT_TRUE(args->Recycled());
    auto again = EntityEventHelper::Get<HitArgs>();
    // The pool hands out the very same object, with the entity cleared. A pointer kept after a
    // send may therefore refer to somebody else's argument.
    EXPECT_EQ(again, args);
    EXPECT_EQ(again->Entity, nullptr);
    EXPECT_TRUE(again->AutoRecycle);

    // Kept by the sender: sent twice, never given back.
    again->AutoRecycle = false;
    e->SendEvent(1, again.get());
    e->SendEvent(1, again.get());
    EXPECT_FALSE(again->Recycled());
    // One send with the first argument and two with the kept one make 3.
    EXPECT_EQ(seen.size(), 3u);

    // An inactive entity hears nothing and the argument stays with the sender.
    auto third = EntityEventHelper::Get<HitArgs>();
    e->SetActive(false);
    // Nothing is delivered, so nothing is recycled: after such a send the argument is still the
    // sender's to deal with.
    e->SendEvent(1, third.get());
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_FALSE(third->Recycled());

    // An argument no pool made is left alone.
    HitArgs onStack;
    e->SetActive(true);
    // AutoRecycle is on here too, but the argument did not come from a pool and so is not put into
    // one.
    e->SendEvent(1, &onStack);
    EXPECT_FALSE(onStack.Recycled());

    auto twice = EntityEventHelper::Get<HitArgs>();
    EntityEventHelper::Recycle(*twice);
    EXPECT_EQ(ThrownMessage([&] { EntityEventHelper::Recycle(*twice); }), "对象（HitArgs）已经被回收了");
}

TEST(EntityManagerTest, AGlobalSendServesEveryReceiverWithOneArgument) {
    auto world = MakeWorld();
    std::vector<std::shared_ptr<Entity>> receivers;
    std::vector<EntityEventArgs *> seen;
    for (int i = 0; i < 3; ++i) {
        auto e = world->CreateEntity(true);
        // All receivers write to the same list, so it shows both how many were served and which
        // argument each one got.
        e->AddEvent(6, [&](EntityEventArgs *args) { seen.push_back(args); });
        world->AddGlobalEvent(6, *e);
        receivers.push_back(e);
    }
    auto gone = world->CreateEntity(true);
    world->AddGlobalEvent(6, *gone);
    // The registration for event 6 is left standing on purpose; the check that throws reports it
    // under the old id (5:1).
    world->DestroyEntity(*gone);
    EXPECT_EQ(ThrownMessage([&] { world->CheckEntityGlobalEvents(true); }),
              "实体（EntityId(5:1)）未在销毁时注销全局事件（6）");

    // A receiver that registers another entity during the send does not change it.
    auto late = world->CreateEntity(true);
    late->AddEvent(6, [&](EntityEventArgs *args) { seen.push_back(args); });
    // A second handler on the first receiver, so late gets registered while the send is still
    // going through its receivers.
    receivers[0]->AddEvent(6, [&](EntityEventArgs *) { world->AddGlobalEvent(6, *late); });

    auto args = EntityEventHelper::Get<HitArgs>();
    world->SendGlobalEvent(6, args.get());
    // Three receivers each got the same object. Recycling after the first would have handed a
    // returned argument to the other two.
    EXPECT_EQ(seen, (std::vector<EntityEventArgs *>(3, args.get())));
    EXPECT_TRUE(args->Recycled()); // given back once, at the end
    // The stale registration was dropped by the send.
    EXPECT_EQ(ThrownMessage([&] { world->CheckEntityGlobalEvents(true); }), "(nothing thrown)");
    seen.clear();
    world->SendGlobalEvent(6);
    // Now late is registered as well, so 3 receivers plus 1 make 4. This send carries no argument,
    // and the handlers still run with null.
    EXPECT_EQ(seen.size(), 4u);
    world->SendGlobalEvent(99); // nobody registered
}

TEST(EntityManagerTest, ManagersAreListedAndTheFirstIsActive) {
    std::vector<std::string> events;
    // Kept in a variable because the same callback has to be passed again to remove it.
    EntityManager::ManagerEvent onCreated = [&](EntityManager &m) { events.push_back("created " + m.Name()); };
    EntityManager::ManagerEvent onDestroyed = [&](EntityManager &m) { events.push_back("destroyed " + m.Name()); };
    EntityManager::AddOnEntityManagerCreated(onCreated);
    EntityManager::AddOnEntityManagerDestroyed(onDestroyed);
    auto first = MakeWorld("First");
    auto second = MakeWorld("Second");
    EXPECT_EQ(EntityManager::Active(), first.get());
    EXPECT_EQ(EntityManager::GetEntityManager("Second"), second.get());
    EXPECT_EQ(EntityManager::GetEntityManager("Third"), nullptr);
    first->Destroy();
    first->Destroy(); // nothing the second time
    // The active role does not pass to the next manager: Second is still listed, but no manager is
    // active.
    EXPECT_EQ(EntityManager::Active(), nullptr);
    EXPECT_EQ(EntityManager::AllEntityManagers(), (std::vector<EntityManager *>{second.get()}));
    EntityManager::RemoveOnEntityManagerCreated(onCreated);
    // The returned pointer is dropped at once, which destroys the manager. Its creation is not
    // recorded because that callback was just removed, so only "destroyed Fourth" appears.
    MakeWorld("Fourth");
    EXPECT_EQ(events, (Strings{"created First", "created Second", "destroyed First", "destroyed Fourth"}));
}

TEST(EntityManagerTest, DestroyingTheManagerDuringUpdateIsRefused) {
    auto world = MakeWorld();
    auto e = world->CreateEntity(true);
    std::string thrown;
    Add(*world, *e, TypeA, "a")->onUpdate = [&](test::Recorder &) {
        // The exception is caught inside the hook, so the running update goes on and finishes
        // normally.
        thrown = ThrownMessage([&] { world->Destroy(); });
    };
    world->Update();
    EXPECT_EQ(thrown, "请勿在更新时销毁EntityManager");
    EXPECT_TRUE(world->Exists(e->Id()));
    // The same call succeeds once the update has ended.
    world->Destroy();
    EXPECT_TRUE(world->IsDestroyed());
}

TEST(EntityManagerTest, AHookThatThrowsDoesNotLeaveTheManagerUpdating) {
    auto world = MakeWorld();
    auto e = world->CreateEntity(true);
    Add(*world, *e, TypeA, "a")->onUpdate = [](test::Recorder &) { throw std::runtime_error("boom"); };
    // The exception from the hook passes through Update to the caller.
    EXPECT_THROW(world->Update(), std::runtime_error);
    // Destroy is refused during an update, so its success here shows that the updating mark was
    // cleared while the exception passed through.
    world->Destroy();
    EXPECT_TRUE(world->IsDestroyed());
}

TEST(EntityManagerTest, AnEntityDestroyedInsideItsOwnUpdateStopsAtOnce) {
    // A pool without room: the entity is dropped, yet stays valid while its component runs.
    auto world = MakeWorld("World", 0);
    auto e = world->CreateEntity(true);
    EntityId id = e->Id();
    auto a = Add<RecorderA>(*world, *e, TypeA, "a");
    Add<RecorderB>(*world, *e, TypeB, "b");
    auto other = world->CreateEntity(true);
    Add<RecorderA>(*world, *other, TypeA, "other");
    a->onUpdate = [&](test::Recorder &self) {
        // Destroys the entity from inside its own component. The next line still reads the entity
        // and its id, so both must outlive the destroy until the hook returns.
        self.Entity()->DestroySelf();
        Journal().push_back("after " + self.Entity()->Id().ToString());
    };
    // Gives up the test's own reference, so that only the manager's side can keep the entity alive
    // during the hook.
    e.reset();
    Journal().clear();
    world->Update();
    // Both components are removed at once, and b is destroyed before it ever updates. The running
    // a cannot be destroyed under its own hook, so its OnDestroy waits until the pass is over,
    // after "other" has had its turn.
    EXPECT_EQ(Journal(), (Strings{"a.OnUpdate", "a.OnRemove", "b.OnRemove", "b.OnDestroy", "after EntityId(2:1)",
                                  "other.OnUpdate", "a.OnDestroy"}));
    EXPECT_FALSE(world->Exists(id));
    Journal().clear();
    world->Update();
    // The next pass shows that no entry of the dead entity was left in the update lists.
    EXPECT_EQ(Journal(), (Strings{"other.OnUpdate"}));
}

} // namespace
} // namespace zemra
