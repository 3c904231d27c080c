/*
 * Holds the installed text-box operations and button handler in file-local globals; each query
 * wrapper first checks that its function pointer is installed, so it answers false until
 * installation.
 */
#include "services/TextboxAccess.h"

namespace qle {

namespace {
// Default-constructed, so every operation is null until installTextboxOps copies a set in.
TextboxOps g_ops;
ButtonHandler g_buttons = nullptr;
} // namespace

void installTextboxOps(const TextboxOps& ops) {
    g_ops = ops;
}

const TextboxOps& textboxOps() {
    return g_ops;
}

bool textboxIsFlowing(NEntity& box) {
    return g_ops.isFlowing && g_ops.isFlowing(box);
}

bool textboxText(NEntity& box, std::wstring& text) {
    return g_ops.currentText && g_ops.currentText(box, text);
}

void installButtonHandler(ButtonHandler handler) {
    g_buttons = handler;
}

ButtonHandler buttonHandler() {
    return g_buttons;
}

} // namespace qle
