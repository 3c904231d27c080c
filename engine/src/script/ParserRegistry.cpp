// The registry's parser-stack and vocabulary slots. They hold script-layer types, so the script layer
// defines them and their accessors; the registry itself only declares them.
#include "script/NParser.h"
#include "script/NovelCommands.h"
#include "services/Services.h"
#include "support/NHelper.h"

namespace qle {

std::unique_ptr<NovelCommands> Services::pNCommands;
std::unique_ptr<NParser> Services::s_parserStack;

qle::NParser* Services::NParser() {
    if (!s_parserStack)
        NHelper::OutputDebugStringN(Severity::warning, L"\nWARNING!!!! NPARSER NULLPTR!!! \n\n");
    return s_parserStack.get();
}

qle::NParser* Services::PeekParserStack() {
    return s_parserStack.get();
}

std::shared_ptr<Parser> Services::CurParser() {
    qle::NParser* stack = NParser();
    if (!stack || stack->m_parserDeque.empty()) return nullptr;
    return stack->m_parserDeque.back();
}

std::shared_ptr<Parser> Services::MainParser() {
    qle::NParser* stack = NParser();
    if (!stack || stack->m_parserDeque.empty()) return nullptr;
    return stack->m_parserDeque.front();
}

void Services::SetParserStack(std::unique_ptr<qle::NParser> stack) {
    s_lines = stack.get();
    s_parserStack = std::move(stack);
}

} // namespace qle
