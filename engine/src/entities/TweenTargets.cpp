// Resolving the targets of an animation command.
#include "entities/Camera.h"
#include "entities/EntityRegistry.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle {

namespace {

NType typeForWord(const NovelState& state, const std::wstring& word) {
    for (const auto& [type, typeWord] : state.typeWords)
        if (!typeWord.empty() && typeWord == word) return static_cast<NType>(type);
    return NTYPE_NONE;
}

} // namespace

std::vector<EntityPtr> Tween::getTweenEntitiesFull(Game& game, const std::vector<std::wstring>& tokens,
                                                   bool thisScriptOnly, int& count) {
    count = 0;
    NovelState* state = game.SysVars();
    if (!state || tokens.size() < 2) return {};
    const NType type = typeForWord(*state, tokens[1]);
    std::vector<EntityPtr> result;
    if (type != NTYPE_NONE) {
        result = getEntitiesWithNType(game, type, thisScriptOnly);
        count = 1;
    } else {
        auto cameraWord = state->typeWords.find(NTYPE_CAMERA);
        for (size_t i = 1; i < tokens.size(); ++i) {
            if (i > 1 && (tokens[i - 1].empty() || tokens[i - 1].back() != L',')) break;
            std::wstring target = tokens[i];
            if (!target.empty() && target.back() == L',') target.pop_back();
            if (cameraWord != state->typeWords.end() && target == cameraWord->second)
                result.push_back(state->entities.pCamera);
            else
                result.push_back(getEntityWithName(game, target, true));
        }
        count = static_cast<int>(result.size());
    }
    if (result.empty() && type != NTYPE_ALL) {
        NHelper::OutputDebugStringN(Severity::warning,
                                    L"\nWARNING. [Tween::getTweenEntitiesFull] entity:%s does not exist \n",
                                    tokens[1].c_str());
        return {};
    }
    return result;
}

} // namespace qle
