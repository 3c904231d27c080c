// The scene's indexes stay in step through every insert and removal, and its walk copes with visits that
// change the scene under it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/Games.h"
#include "entities/Entity.h"
#include "services/Scene.h"

namespace {

using qle::EntityPtr;
using qle::Scene;

// An entity that only records its updates and can run a test's action in them.
class Probe : public qle::NEntity {
public:
    explicit Probe(const std::wstring& entityName)
        : qle::NEntity(qle::currentGame(), qle::NTYPE_CG, entityName, 0) {}
    void Draw(sf::RenderTarget&, int) override {}
    void Update() override {
        ++updates;
        if (onUpdate) onUpdate();
    }
    std::function<void()> onUpdate;
    int updates = 0;
};

std::shared_ptr<Probe> probe(const std::wstring& name = L"") {
    return std::make_shared<Probe>(name);
}

std::vector<EntityPtr> walked(Scene& scene) {
    std::vector<EntityPtr> out;
    scene.forEachEntity([&](int32_t, const EntityPtr& e) { out.push_back(e); });
    return out;
}

bool inLayersOrInputs(const Scene& scene, const EntityPtr& e) {
    for (const auto& [layer, list] : scene.layers())
        for (const EntityPtr& x : list)
            if (x == e) return true;
    for (const EntityPtr& x : scene.inputs())
        if (x == e) return true;
    return false;
}

TEST(Scene, InsertRegistersInEveryIndexOrNowhere) {
    Scene scene;
    const auto a = probe(), b = probe(), taken = probe();
    ASSERT_TRUE(scene.insert(a, 2, L"a", 3, true));
    ASSERT_TRUE(scene.insert(b, 1, L"", 5, false));
    EXPECT_FALSE(scene.insert(taken, 1, L"a", 5, true)) << "a taken name";
    EXPECT_FALSE(inLayersOrInputs(scene, taken)) << "a refused entity must not be drawn or clickable";
    EXPECT_EQ(scene.find(L"a"), a);
    EXPECT_EQ(scene.find(L"nobody"), nullptr);
    EXPECT_EQ(walked(scene), (std::vector<EntityPtr>{b, a})) << "layers ascending";
    EXPECT_EQ(scene.lineEntities(5), (std::vector<EntityPtr>{b})) << "the refused entity is not kept by line";
    EXPECT_EQ(scene.inputs(), (std::vector<EntityPtr>{a}));
    ASSERT_TRUE(scene.insert(probe(), 0, L"g", Scene::kNoLine, false));
    EXPECT_EQ(scene.lineCount(), 2u) << "game mode keeps nothing by line";
}

// Every way out of the scene takes an entity out of all its indexes, the dragged slider included.
TEST(Scene, EveryRemovalLetsGoOfNamesInputsLinesAndTheDraggedSlider) {
    struct Case {
        const char* what;
        std::function<void(Scene&, const EntityPtr& gone)> remove;
    };
    const Case cases[] = {
        {"from its line", [](Scene& s, const EntityPtr&) { s.removeFromLine(5); }},
        {"one entity", [](Scene& s, const EntityPtr& gone) { s.remove(gone); }},
        {"by a test",
         [](Scene& s, const EntityPtr& gone) {
             std::vector<EntityPtr> removed;
             s.removeWhere([&](const EntityPtr& e) { return e == gone; }, removed);
             EXPECT_EQ(removed, std::vector<EntityPtr>{gone});
         }},
    };
    for (const Case& c : cases) {
        Scene scene;
        const auto kept = probe(), gone = probe(), unnamed = probe();
        ASSERT_TRUE(scene.insert(kept, 1, L"kept", 2, true));
        ASSERT_TRUE(scene.insert(gone, 1, L"gone", 7, true));
        ASSERT_TRUE(scene.insert(unnamed, 3, L"", 2, true));
        scene.draggedTrackbar = gone;
        c.remove(scene, gone);
        EXPECT_EQ(scene.find(L"gone"), nullptr) << c.what;
        EXPECT_FALSE(inLayersOrInputs(scene, gone)) << c.what;
        EXPECT_FALSE(scene.hasLine(7)) << c.what;
        EXPECT_FALSE(scene.draggedTrackbar) << c.what << ": a removed slider must not go on dragging";
        EXPECT_EQ(walked(scene), (std::vector<EntityPtr>{kept, unnamed})) << c.what;
        EXPECT_EQ(scene.inputs(), (std::vector<EntityPtr>{kept, unnamed})) << c.what;
        EXPECT_EQ(scene.find(L"kept"), kept) << c.what;
    }
}

TEST(Scene, RemovingAnEntityKeepsANameThatRefersToAnother) {
    Scene scene;
    const auto owner = probe(), stray = probe();
    ASSERT_TRUE(scene.insert(owner, 1, L"x", 1, false));
    ASSERT_TRUE(scene.insert(stray, 1, L"", 1, false));
    scene.remove(stray);
    EXPECT_EQ(scene.find(L"x"), owner);
    scene.clear();
    EXPECT_TRUE(scene.layers().empty() && scene.inputs().empty() && scene.namedCount() == 0 &&
                scene.lineCount() == 0);
}

// What the frame's update and draw passes rely on: an entity added during the walk waits for the next one, a
// walk inside a visit does not disturb the outer walk, and a visit that empties the scene ends the walk
// instead of reading freed lists.
TEST(Scene, WalkCopesWithVisitsThatChangeTheScene) {
    Scene scene;
    const auto first = probe(), second = probe(), last = probe(), added = probe();
    ASSERT_TRUE(scene.insert(first, 1, L"first", 1, false));
    ASSERT_TRUE(scene.insert(second, 1, L"second", 1, false));
    ASSERT_TRUE(scene.insert(last, 2, L"last", 1, false));
    std::vector<EntityPtr> inner;
    first->onUpdate = [&] {
        if (!scene.find(L"added")) {
            ASSERT_TRUE(scene.insert(added, 1, L"added", 1, false));
        }
        inner = walked(scene);
    };
    const auto update = [](int32_t, const EntityPtr& e) { e->Update(); };
    scene.forEachEntity(update);
    EXPECT_EQ(first->updates, 1);
    EXPECT_EQ(second->updates, 1) << "the nested walk must not cut the outer walk short";
    EXPECT_EQ(last->updates, 1);
    EXPECT_EQ(added->updates, 0) << "added during the walk: updated from the next walk on";
    EXPECT_EQ(inner, (std::vector<EntityPtr>{first, second, added, last}));

    first->onUpdate = [&] { scene.clear(); };
    scene.forEachEntity(update);
    EXPECT_EQ(second->updates, 2) << "the copy of the walked list finishes";
    EXPECT_EQ(last->updates, 1) << "a layer removed during the walk is not walked";
    EXPECT_TRUE(walked(scene).empty());
}

// The editor's play-through works on a copy of the novel state and reverts to the original afterwards.
TEST(Scene, ACopySharesTheEntitiesButNotTheIndexes) {
    Scene original;
    const auto e = probe();
    ASSERT_TRUE(original.insert(e, 1, L"e", 4, true));
    Scene copy = original;
    EXPECT_EQ(copy.find(L"e"), e) << "the same entity, not a clone";
    copy.removeFromLine(0);
    EXPECT_EQ(copy.namedCount(), 0u);
    EXPECT_EQ(original.find(L"e"), e);
    EXPECT_EQ(original.inputs(), std::vector<EntityPtr>{e});
    EXPECT_EQ(walked(original), std::vector<EntityPtr>{e});
}

} // namespace
