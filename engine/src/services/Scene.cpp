/*
 * Keeps the scene's indexes in step: insert registers an entity by layer, line, name and input,
 * and each removal path takes it out of all of them. Bulk removals gather the removed entities,
 * sort their raw pointers once and test each listed entity by binary search. The copies that
 * forEachEntity walks come from a stack of buffers kept for the whole process. A WalkBuffer takes
 * the next buffer when it is built and gives it back when it is destroyed, so nested walks each
 * get their own list.
 */
#include "services/Scene.h"

#include <deque>

namespace qle {

namespace {

// One list per nesting level of forEachEntity, kept for the process: a deque keeps the lists of the outer
// walks in place while an inner walk adds a level. Main thread only, like the scene.
std::deque<Scene::Layer> g_walkBuffers;
// Counts the buffers in use. It equals the nesting depth of live WalkBuffers, so every
// construction must be paired with a destruction.
size_t g_walkDepth = 0;

Scene::Layer& takeWalkBuffer() {
    // Only a new deepest level adds a buffer. Later walks at that depth reuse it, and clear()
    // keeps its capacity.
    if (g_walkDepth == g_walkBuffers.size()) g_walkBuffers.emplace_back();
    return g_walkBuffers[g_walkDepth++];
}

bool isIn(const std::vector<const NEntity*>& sorted, const EntityPtr& entity) {
    return std::binary_search(sorted.begin(), sorted.end(), entity.get());
}

// The from parameter lets forgetRemoved skip entries the caller had already put in removed before
// this call.
std::vector<const NEntity*> sortedPointers(const std::vector<EntityPtr>& entities, size_t from) {
    std::vector<const NEntity*> out;
    out.reserve(entities.size() - from);
    for (size_t i = from; i < entities.size(); ++i)
        out.push_back(entities[i].get());
    std::sort(out.begin(), out.end());
    return out;
}

// Drops the entities in sorted from list, keeping the order of the rest.
void eraseAll(Scene::Layer& list, const std::vector<const NEntity*>& sorted) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const EntityPtr& e) { return isIn(sorted, e); }),
               list.end());
}

// Drops the entities in sorted from every list of the map, and the lists left empty by it.
void eraseFromEach(std::map<int32_t, Scene::Layer>& lists, const std::vector<const NEntity*>& sorted) {
    for (auto it = lists.begin(); it != lists.end();) {
        // Only lists that this erase empties are dropped. A list that was already empty stays, so
        // the map's keys change only when entities actually left.
        const bool wasEmpty = it->second.empty();
        eraseAll(it->second, sorted);
        it = !wasEmpty && it->second.empty() ? lists.erase(it) : std::next(it);
    }
}

} // namespace

Scene::WalkBuffer::WalkBuffer() : items(takeWalkBuffer()) {}

Scene::WalkBuffer::~WalkBuffer() {
    // The buffer is cleared before it is handed back, so it holds no references that would keep
    // removed entities alive between walks.
    items.clear();
    --g_walkDepth;
}

bool Scene::insert(const EntityPtr& entity, int32_t layer, const std::wstring& name, int32_t line,
                   bool input) {
    // The name is claimed first, so a taken name returns false before any index has been touched.
    if (!name.empty() && !m_nameReferences.emplace(name, entity).second) return false;
    entityLayers[layer].push_back(entity);
    if (line != kNoLine) entityLines[line].push_back(entity);
    if (input) inputEntities.push_back(entity);
    return true;
}

const EntityPtr& Scene::find(const std::wstring& name) const {
    // A reference result needs an object that outlives the call, and this null pointer serves
    // every miss.
    static const EntityPtr none;
    const auto found = m_nameReferences.find(name);
    return found == m_nameReferences.end() ? none : found->second;
}

void Scene::moveToLayer(const EntityPtr& entity, int32_t oldLayer, int32_t newLayer) {
    auto from = entityLayers.find(oldLayer);
    if (from == entityLayers.end()) return;
    Layer& list = from->second;
    auto it = std::find(list.begin(), list.end(), entity);
    if (it == list.end()) return;
    // A local copy holds the entity while erase destroys the list's pointer, which may be the very
    // one passed in.
    EntityPtr moved = *it;
    list.erase(it);
    entityLayers[newLayer].push_back(std::move(moved));
}

const Scene::Layer& Scene::lineEntities(int32_t line) const {
    static const Layer none;
    const auto found = entityLines.find(line);
    return found == entityLines.end() ? none : found->second;
}

void Scene::removeFromLine(int32_t line) {
    const auto first = entityLines.lower_bound(line);
    std::vector<EntityPtr> removed;
    for (auto it = first; it != entityLines.end(); ++it)
        removed.insert(removed.end(), it->second.begin(), it->second.end());
    entityLines.erase(first, entityLines.end());
    const std::vector<const NEntity*> sorted = sortedPointers(removed, 0);
    // Here layer lists that become empty stay in the map, unlike in eraseFromEach.
    for (auto& [layer, list] : entityLayers)
        eraseAll(list, sorted);
    for (auto it = m_nameReferences.begin(); it != m_nameReferences.end();)
        it = isIn(sorted, it->second) ? m_nameReferences.erase(it) : std::next(it);
    eraseAll(inputEntities, sorted);
    if (draggedTrackbar && isIn(sorted, draggedTrackbar)) draggedTrackbar.reset();
}

void Scene::remove(const EntityPtr& entity) {
    if (!entity) return;
    for (auto& [layer, list] : entityLayers)
        list.erase(std::remove(list.begin(), list.end(), entity), list.end());
    // The layers are swept here, so forgetRemoved clears only the line, name and input indexes for
    // this one entity.
    forgetRemoved({entity}, 0);
}

// The layers are done; the other indexes let go of removed[from..].
void Scene::forgetRemoved(const std::vector<EntityPtr>& removed, size_t from) {
    if (removed.size() == from) return;
    const std::vector<const NEntity*> sorted = sortedPointers(removed, from);
    if (!entityLines.empty()) eraseFromEach(entityLines, sorted);
    for (auto it = m_nameReferences.begin(); it != m_nameReferences.end();)
        it = isIn(sorted, it->second) ? m_nameReferences.erase(it) : std::next(it);
    eraseAll(inputEntities, sorted);
    if (draggedTrackbar && isIn(sorted, draggedTrackbar)) draggedTrackbar.reset();
}

void Scene::clear() {
    // The system entity pointers are left as they are.
    entityLayers.clear();
    entityLines.clear();
    inputEntities.clear();
    m_nameReferences.clear();
    draggedTrackbar.reset();
}

void Scene::removeInput(const EntityPtr& entity) {
    inputEntities.erase(std::remove(inputEntities.begin(), inputEntities.end(), entity), inputEntities.end());
    // Only the input list and the drag are changed. The entity stays in its layer and in its line
    // and name indexes.
    if (draggedTrackbar == entity) draggedTrackbar.reset();
}

} // namespace qle
