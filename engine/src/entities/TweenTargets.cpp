// Resolving the targets of an animation command.
#include "entities/Camera.h"
#include "entities/EntityRegistry.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle {

namespace {

// Returns the type whose word equals the token. Types with an empty word never match, so an empty
// token cannot select a type.
NType typeForWord(const NovelState& state, const std::wstring& word) {
    for (const auto& [type, typeWord] : state.typeWords)
        if (!typeWord.empty() && typeWord == word) return static_cast<NType>(type);
    return NTYPE_NONE;
}

} // namespace

// Returns null without system variables. The camera word is only compared when it is set and not
// empty.
EntityPtr Tween::namedTarget(Game& game, const std::wstring& name) {
    NovelState* state = game.SysVars();
    if (!state) return nullptr;
    const auto cameraWord = state->typeWords.find(NTYPE_CAMERA);
    if (cameraWord != state->typeWords.end() && !cameraWord->second.empty() && name == cameraWord->second)
        return state->entities.pCamera;
    return getEntityWithName(game, name, true);
}

std::vector<EntityPtr> Tween::getTweenEntitiesFull(Game& game, const std::vector<std::wstring>& targets,
                                                   bool thisScriptOnly) {
    NovelState* state = game.SysVars();
    if (!state || targets.empty()) return {};
    const NType type = typeForWord(*state, targets[0]);
    std::vector<EntityPtr> result;
    // A type word selects the entities of that type and ignores the tokens after it.
    if (type != NTYPE_NONE) {
        result = getEntitiesWithNType(game, type, thisScriptOnly);
    } else {
        // The list ends at the first name without a comma, whatever the caller passed after it.
        for (size_t i = 0; i < targets.size(); ++i) {
            // Example: the tokens "a,", "b", "c" give a and b, and "c" is dropped because "b" has
            // no trailing comma.
            if (i > 0 && (targets[i - 1].empty() || targets[i - 1].back() != L',')) break;
            std::wstring target = targets[i];
            if (!target.empty() && target.back() == L',') target.pop_back();
            // Names that do not resolve still add a null entry, so a named list is never empty
            // here.
            result.push_back(namedTarget(game, target));
        }
    }
    // An empty result is logged and returned empty, except for the all type, which returns its
    // empty list without a warning.
    if (result.empty() && type != NTYPE_ALL) {
        NHelper::OutputDebugStringN(Severity::warning,
                                    L"\nWARNING. [Tween::getTweenEntitiesFull] entity:%s does not exist \n",
                                    targets[0].c_str());
        return {};
    }
    return result;
}

} // namespace qle
