#pragma once
// The scene: every entity of a novel state and the indexes that find them (by layer for drawing and
// updating, by main-script line for the editor's moves back, by unique name, and the input entities in
// creation order). The scene is the only writer of these indexes, so they cannot drift apart; a copy of the
// scene (the editor's play-through copy of the novel state) shares the entities, not the indexes.
#include <algorithm>
#include <cstddef>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qle {

class NEntity;
class NSprite;
class NCamera;
class NBacklog;

using EntityPtr = std::shared_ptr<NEntity>;

class Scene {
public:
    using Layer = std::vector<EntityPtr>;
    using Layers = std::map<int32_t, Layer>;

    // System entities: kept outside the indexes (not drawn by layer, never removed with the scene).
    std::shared_ptr<NSprite> pMouseCursor;
    std::shared_ptr<NSprite> pWaitIcon;
    std::shared_ptr<NCamera> pCamera;
    std::shared_ptr<NBacklog> pBacklog;
    EntityPtr draggedTrackbar; // the slider whose knob the mouse holds, or null

    static constexpr int32_t kNoLine = INT32_MIN; // game mode keeps no entities by line

    // Registers entity at the end of layer's list, under name (none when empty) and, unless line is kNoLine,
    // under that main-script line; with input, also at the end of the input entities. False when the name is
    // taken: the entity is then registered nowhere.
    bool insert(const EntityPtr& entity, int32_t layer, const std::wstring& name, int32_t line, bool input);
    // The entity registered under name, or null.
    const EntityPtr& find(const std::wstring& name) const;
    size_t namedCount() const { return m_nameReferences.size(); }

    // The layers in ascending order; each list in drawing order.
    const Layers& layers() const { return entityLayers; }
    // Calls visit(layer, entity) for every entity, layers ascending and each list in order. Each list is
    // walked as a copy (a visit may add or remove entities: an update may add a button's sound), kept in
    // reused buffers so a frame allocates nothing; an entity added to a list already walked waits for the
    // next walk.
    template <class Visit> void forEachEntity(Visit&& visit);
    // Takes entity out of oldLayer's list to the end of newLayer's list; nothing when it is not in oldLayer.
    void moveToLayer(const EntityPtr& entity, int32_t oldLayer, int32_t newLayer);

    // The entities registered under a main-script line, in creation order (empty when none).
    const Layer& lineEntities(int32_t line) const;
    bool hasLine(int32_t line) const { return entityLines.count(line) != 0; }
    size_t lineCount() const { return entityLines.size(); }
    // Removes every entity registered under line or a later line from every index.
    void removeFromLine(int32_t line);

    // Removes entity from every index (a name is dropped only when it refers to this entity).
    void remove(const EntityPtr& entity);
    // Removes from every index each entity in the layer lists for which take(entity) is true, appending it
    // to removed. The remaining entities of a list may change order (the list is partitioned in place).
    template <class Take> void removeWhere(Take&& take, std::vector<EntityPtr>& removed);
    // Empties every index (the system entities stay).
    void clear();

    // Buttons and trackbars that take mouse input, in creation order.
    const std::vector<EntityPtr>& inputs() const { return inputEntities; }
    // An input entity outside the layers (the backlog's scroll ball).
    void addInput(const EntityPtr& entity) { inputEntities.push_back(entity); }
    void removeInput(const EntityPtr& entity);

private:
    // A reusable list for one level of forEachEntity (walks nest when a visit draws the scene).
    class WalkBuffer {
    public:
        WalkBuffer();
        ~WalkBuffer();
        WalkBuffer(const WalkBuffer&) = delete;
        WalkBuffer& operator=(const WalkBuffer&) = delete;
        Layer& items;
    };

    void forgetRemoved(const std::vector<EntityPtr>& removed, size_t from);

    Layers entityLayers;                                // drawn and updated in ascending layer order
    std::map<int32_t, Layer> entityLines;               // edit mode: entities created per main line
    std::map<std::wstring, EntityPtr> m_nameReferences; // unique names
    std::vector<EntityPtr> inputEntities;               // buttons and trackbars in creation order
};

template <class Visit> void Scene::forEachEntity(Visit&& visit) {
    WalkBuffer buffer;
    // Stepping by key, not by iterator: a visit may remove a layer or clear the scene.
    for (auto it = entityLayers.begin(); it != entityLayers.end();) {
        const int32_t layer = it->first;
        buffer.items.assign(it->second.begin(), it->second.end());
        for (const EntityPtr& entity : buffer.items)
            visit(layer, entity);
        buffer.items.clear();
        it = entityLayers.upper_bound(layer);
    }
}

template <class Take> void Scene::removeWhere(Take&& take, std::vector<EntityPtr>& removed) {
    const size_t from = removed.size();
    for (auto& [layer, list] : entityLayers) {
        // Two-ended partition: taken entities go to the back (the others' order may change), then are cut.
        auto front = list.begin();
        auto back = list.end();
        while (true) {
            while (front != back && !take(*front))
                ++front;
            while (front != back && take(*(back - 1)))
                --back;
            if (front == back) break;
            std::iter_swap(front, back - 1);
        }
        removed.insert(removed.end(), front, list.end());
        list.erase(front, list.end());
    }
    forgetRemoved(removed, from);
}

} // namespace qle
