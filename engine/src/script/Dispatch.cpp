#include "script/Dispatch.h"

#include "services/Redraw.h"

namespace qle {

namespace {
LineDispatcher g_installed;  // empty until the command layer installs its table
LineDispatcher g_dispatcher; // what the parser calls: the installed functions behind the marks below

// Any line a command runs may change the picture, so the next frame draws.
DispatchResult dispatchMarked(Parser& parser, const std::wstring& line, const Parser::Tokens& tokens,
                              bool sync) {
    redraw::markChanged(parser.game);
    return g_installed.dispatch(parser, line, tokens, sync);
}

void textLineMarked(Parser& parser, const Parser::Tokens& tokens, const std::wstring& line, bool newLine) {
    redraw::markChanged(parser.game);
    g_installed.textLine(parser, tokens, line, newLine);
}
} // namespace

void installLineDispatcher(const LineDispatcher& dispatcher) {
    g_installed = dispatcher;
    g_dispatcher.dispatch = dispatcher.dispatch ? dispatchMarked : nullptr;
    g_dispatcher.textLine = dispatcher.textLine ? textLineMarked : nullptr;
}

const LineDispatcher& lineDispatcher() {
    return g_dispatcher;
}

} // namespace qle
