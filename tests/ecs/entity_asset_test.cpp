/*
 * Follows entity descriptions from JSON to running components. Parsed assets name their
 * components; a static table turns each name into an object type number, the pool makes the
 * component for that number, and the asset then copies its fields into it. The tests cover the
 * stored lookup result, a name that cannot be resolved, and the full route through content build,
 * catalog and loading. Names must be in the table before a world or an entity is created from
 * them.
 */
#include "zemra/ecs/entity_asset.h"

#include "content-builder/content_builder.h"
#include "ecs/ecs_fixtures.h"
#include "support/temp_dir.h"
#include "support/thrown.h"
#include "support/web_steps.h"
#include "zemra/ecs/component_update_order_config.h"
#include "zemra/ecs/entity_link.h"
#include "zemra/ecs/entity_manager_creator.h"
#include "zemra/platform/catalog/catalog_paths.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/engine/scene_object.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::Journal;
using test::ThrownMessage;
using Strings = std::vector<std::string>;

struct Mover : test::Recorder {
    float Speed = 0;
};
struct Painter : test::Recorder {
    std::string Color;
};

// Holds the values read from JSON and copies them into each component made from it. The
// static_cast does no check, so the name used with this asset has to lead to the number under
// which the pool registers Mover.
struct MoverAsset : ComponentAsset {
    float Speed = 0;
    void Deserialize(BaseComponent &component) override {
        auto &mover = static_cast<Mover &>(component);
        mover.Speed = Speed;
        mover.label = "mover";
    }
};
struct PainterAsset : ComponentAsset {
    std::string Color;
    void Deserialize(BaseComponent &component) override {
        auto &painter = static_cast<Painter &>(component);
        painter.Color = Color;
        painter.label = "painter";
    }
};

// Initializing these constants does the registration, so the classes are known before a test
// parses JSON. The strings must match the "class" and field names used there.
const auto moverRegistered = ComponentAsset::Register<MoverAsset>("MoverAsset").Field("Speed", &MoverAsset::Speed);
const auto painterRegistered =
    ComponentAsset::Register<PainterAsset>("PainterAsset").Field("Color", &PainterAsset::Color);

constexpr int MoverType = 11, PainterType = 12;

// In each component "class" picks the asset type that reads the fields, while "name" is looked up
// in the name table to find the object type.
const char *const bulletJson = R"({"class": "EntityAsset", "fields": {"templateName": "Bullet", "tags": [3, 4],
    "components": [{"class": "MoverAsset", "name": "Mover", "fields": {"Speed": 2.5}},
                   {"class": "PainterAsset", "name": "Painter", "fields": {"Color": "red"}}]}})";

std::shared_ptr<ComponentPool> Pool() {
    auto pool = std::make_shared<ComponentPool>();
    pool->Register<Mover>(MoverType).Register<Painter>(PainterType);
    return pool;
}

// Gives null when the JSON describes some other asset class, which the callers check before use.
std::shared_ptr<EntityAsset> Parse(const std::string &json) {
    return std::dynamic_pointer_cast<EntityAsset>(DataAssets::Parse(json, "Bullet.asset", "Bullet"));
}

TEST(EntityAssetTest, BuildsTheEntityAndResolvesNamesOnce) {
    ComponentManager::AddComponentNameType("Mover", MoverType);
    ComponentManager::AddComponentNameType("Painter", PainterType);
    // The names become the update order, Mover before Painter, so both have to be in the table by
    // now.
    auto world = EntityManagerCreator::Create({"Mover", "Painter"}, "World", Pool());
    auto asset = Parse(bulletJson);
    ASSERT_TRUE(asset);
    Journal().clear();
    auto bullet = world->CreateEntity(*asset, true);
    EXPECT_EQ(bullet->TemplateName(), "Bullet");
    EXPECT_EQ(bullet->Tags(), (std::vector<int>{3, 4}));
    ASSERT_TRUE(bullet->GetComponent<Mover>(MoverType));
    EXPECT_EQ(bullet->GetComponent<Mover>(MoverType)->Speed, 2.5f);
    EXPECT_EQ(bullet->GetComponent<Painter>(PainterType)->Color, "red");
    EXPECT_EQ(ThrownMessage([&] { bullet->GetComponent<Painter>(MoverType); }),
              "The component of type 11 is a Mover, not a Painter");
    // Every component is added before the first one enters, so an OnEnter hook can already find
    // its siblings.
    EXPECT_EQ(Journal(), (Strings{"mover.OnAdd", "painter.OnAdd", "mover.OnEnter", "painter.OnEnter"}));
    // The first creation wrote the number it found, 11, back into the asset.
    EXPECT_EQ(asset->Components()[0]->ComponentObjectType(), MoverType);

    // The stored number is used from now on, whatever the name table says.
    ComponentManager::AddComponentNameType("Mover", 99);
    // The name now leads to 99, which this pool does not know. Creation still works because the
    // stored 11 is used and the table is not asked again.
    auto second = world->CreateEntity(*asset, true);
    EXPECT_TRUE(second->HasComponent(MoverType));
    Journal().clear();
    world->Update();
    // Updates go type by type over all entities, so both movers run before either painter.
    EXPECT_EQ(Journal(), (Strings{"mover.OnUpdate", "mover.OnUpdate", "painter.OnUpdate", "painter.OnUpdate"}));
}

TEST(EntityAssetTest, AnUnknownComponentNameIsNamedAndNothingIsCreated) {
    ComponentManager::AddComponentNameType("Mover", MoverType);
    auto world = EntityManager::Create("World", Pool(), 128, 1);
    auto asset = Parse(bulletJson);
    Journal().clear();
    EXPECT_EQ(ThrownMessage([&] { world->CreateEntity(*asset, true); }),
              "EntityAsset 'Bullet': component 'Painter' is not registered (ComponentManager::AddComponentNameType)");
    // Mover could be resolved, but all names are checked before any component is made, so the
    // failure at Painter leaves no trace of it.
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(asset->Components()[0]->ComponentObjectType(), -1); // nothing stored either
    // The first ordinary slot, still at version 1, shows that the failed attempt used none.
    EXPECT_EQ(world->CreateEntity(true)->Id(), EntityId(2, 1));
    EXPECT_EQ(ThrownMessage([&] { EntityManagerCreator::Create({"Mover", "Ghost"}, "Other", Pool()); }),
              "Component name 'Ghost' is not registered (ComponentManager::AddComponentNameType)");
    // The unknown name is found before a manager with this name gets listed.
    EXPECT_EQ(EntityManager::GetEntityManager("Other"), nullptr);
}

// Runs the whole route: write content files, build them, point the catalog at the result, load by
// address and create a world from what was loaded.
TEST(EntityAssetTest, ContentFromTheCatalogConfiguresTheWorld) {
    test::TempDir dir;
    auto content = dir.Path() / "content";
    std::filesystem::create_directories(content / "Entities");
    test::WriteFile(content / "Entities/Bullet.asset", bulletJson);
    test::WriteFile(content / "Entities/Order.asset",
                    R"({"class": "ComponentUpdateOrderConfig", "fields": {"ComponentTypes": ["Painter", "Mover"]}})");
    auto description = ContentDescription::Parse(R"({"groups": [{"name": "entities", "include": ["Entities/*"],
        "addresses": {"Entities/Bullet.asset": "Bullet", "Entities/Order.asset": "UpdateOrder"}}]})",
                                                 nullptr);
    auto build = ContentBuilder::Build(content.string(), *description, (dir.Path() / "out").string());
    ASSERT_TRUE(build.succeeded) << build.error;
    // Both paths have to be set before the catalog starts, since it finds the built package
    // through them.
    CatalogPaths::Set("StreamingAssets", (dir.Path() / "out" / "package").string());
    CatalogPaths::Set("Persistent", (dir.Path() / "persistent").string());
    auto init = CatalogSystem::Initialize();
    ASSERT_TRUE(test::StepUntil([&] { return init.IsDone(); }));
    // Assets are requested by the address given in the description, not by file path:
    // "UpdateOrder" stands for Entities/Order.asset. Loading finishes over several steps, hence
    // the wait below.
    auto order = CatalogSystem::LoadAsset<ComponentUpdateOrderConfig>("UpdateOrder");
    auto bullet = CatalogSystem::LoadAsset<EntityAsset>("Bullet");
    ASSERT_TRUE(test::StepUntil([&] { return order.IsDone() && bullet.IsDone(); }));
    ASSERT_TRUE(order.ResultAs<ComponentUpdateOrderConfig>()) << order.Error();
    ASSERT_TRUE(bullet.ResultAs<EntityAsset>()) << bullet.Error();

    ComponentManager::AddComponentNameType("Mover", MoverType);
    ComponentManager::AddComponentNameType("Painter", PainterType);
    // The loaded list puts Painter first, so painters update before movers even though the bullet
    // lists its Mover first.
    auto world = EntityManagerCreator::Create(order.ResultAs<ComponentUpdateOrderConfig>()->ComponentTypes, "World",
                                              Pool());
    auto entity = world->CreateEntity(*bullet.ResultAs<EntityAsset>(), true);
    Journal().clear();
    world->Update();
    EXPECT_EQ(Journal(), (Strings{"painter.OnUpdate", "mover.OnUpdate"})); // the configured order

    // A scene object shows the entity through its link.
    auto *object = SceneObject::Create("Bullet");
    auto *link = object->AddBehaviour<EntityLink>();
    link->Entity = entity;
    EXPECT_EQ(object->GetBehaviour<EntityLink>()->Entity->Id(), entity->Id());
    // The handles are released only here, after the last use of the assets they gave out.
    order.Release();
    bullet.Release();
}

} // namespace
} // namespace zemra
