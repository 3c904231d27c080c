// Moving a parser: bookmarks, other script files, new text from the editor, and bookmark variables.
#include <algorithm>

#include "resources/NStream.h"
#include "script/NovelCommands.h"
#include "script/Parser.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle {

namespace {
bool gameMode(Game& game) {
    const NovelState* vars = game.SysVars();
    return vars && vars->gameMode;
}
// The editor starts a different script from scratch: no entities and no values recorded by its lines.
void clearLineHistories(NovelState& state) {
    state.entities = Scene();
    state.animations.clear();
    state.buttonBasicResources.clear();
    state.mouseCursorImage.clear();
    state.backlogShown.clear();
    state.clearColour.clear();
    state.backlogTextareaName.clear();
    state.curUseTextareaName.clear();
    state.textAutoWait.clear();
}
} // namespace

// Uses the game's rename of the bookmark command when the vocabulary exists, else the definition's
// default word, so bookmark lines are found by the word the script actually writes.
std::wstring Parser::bookmarkWord() {
    return game.pNCommands ? game.pNCommands->wordOf(bookmarkCommand) : bookmarkCommand.word;
}

// Each jump or script change calls this, so the lines after the target do not inherit button
// resources set by lines before the jump; without novel state nothing is reset.
void Parser::ResetButtonBasicResources() {
    if (NovelState* vars = game.SysVars())
        vars->buttonBasicResources.set({L"none", L"none", L"none", L"", L""}, false);
}

// A bookmark's variable names (after the command word and the name) are declared once: a jump back to the
// bookmark keeps the values they have. Appending them on every jump made a loop grow without end.
void Parser::declareScriptVars(const ScriptText::Bookmark& bookmark) {
    // Token 0 is the command word and token 1 the bookmark name, so names start at 2. Example:
    // tokens {bookmark, loop, a, b} declare a and b once; a later jump to loop finds both and adds
    // nothing.
    for (size_t i = 2; i < bookmark.tokens.size(); ++i) {
        const std::wstring& name = bookmark.tokens[i];
        const auto declared = std::find_if(m_script_vars.begin(), m_script_vars.end(),
                                           [&](const auto& var) { return var.first == name; });
        if (declared == m_script_vars.end()) m_script_vars.emplace_back(name, std::wstring());
    }
}

int Parser::GotoBookmark(const std::wstring& name) {
    // Counts toward the runaway check; ReadLoop resets it after a read that ends on anything but
    // the budget.
    ++m_jumpsSinceWait;
    CheckStream();
    m_infile.clearFlags();
    // The search starts from the top with the text-block flag and button resources reset, so the
    // state set from the found bookmark does not depend on the line the jump came from.
    GotoLine(0);
    setTextBlock(false);
    ResetButtonBasicResources();

    bool finalTextBlock = false;
    // finalTextBlock is filled even when nothing is found, and is then used as the flag to read on
    // with.
    const ScriptText::Bookmark* found = m_infile.findBookmark(bookmarkWord(), name, finalTextBlock);
    if (!found) {
        setTextBlock(finalTextBlock);
        NHelper::OutputDebugStringN(
            Severity::error,
            L"[GotoBookmark] ERROR. BOOKMARK:%s DOES NOT EXIST. restoring script to previous state \n",
            name.c_str());
        ResetToLine(readlineno + 1);
        return -1;
    }
    setTextBlock(found->textBlock);
    const int line = found->line;
    NHelper::OutputDebugStringN(
        Severity::info,
        L"\n[GotoBookmark] jumping from line:%i to found bookmark:%s (line:%i)(+refline:%i) \n", readlineno,
        name.c_str(), line, line + refline);
    // readlineno names the bookmark line while the stream sits on the line after it, so the
    // bookmark line itself is not executed again.
    readlineno = line;
    m_infile.seekLine(line + 1);
    declareScriptVars(*found);
    return line;
}

void Parser::GoToScript(const std::wstring& name, const std::wstring& bookmark) {
    std::string text;
    // The file is read into a local first; if that fails, the script, position and tracker stay as
    // they were.
    if (!NStream::ReadTxtFileUtf8(NHelper::ws2s(L"Scripts/" + name), text)) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"ERROR [Parser::GoToScript] FAILED! dest-script:%s, dest-bookmark:%s "
                                    L"(COULD NOT READ TXT FILE) \n",
                                    name.c_str(), bookmark.c_str());
        return;
    }
    // Called before scriptName changes, so the ranges are filed under the script being left.
    keepTrackerOfLeftScript();
    ++m_jumpsSinceWait;
    scriptName = name;
    m_infile.load(std::move(text), bookmarkWord());
    readlineno = 0;
    setTextBlock(false);
    ResetButtonBasicResources();

    int r = -1;
    if (!bookmark.empty()) {
        r = GotoBookmark(bookmark);
        if (r != -1)
            NHelper::OutputDebugStringN(
                Severity::info, L"[GoToScript] script jump complete. current_script:%s, bookmark:%s \n",
                scriptName.c_str(), bookmark.c_str());
    } else {
        NHelper::OutputDebugStringN(
            Severity::info, L"[GoToScript] script jump complete. current_script:%s \n", scriptName.c_str());
    }
    // A missing bookmark (-1) or no bookmark at all maps to 0, the top of the new script.
    if (gameMode(game) || parserType != MAIN_SCRIPT) readlineno = r == -1 ? 0 : r;
    // If the new script was left earlier in this read, its pending ranges are taken from
    // m_leftTrackers rather than global0.xml.
    LoadCurReadlineTracker();
}

void Parser::setScriptText(const std::wstring& name, const std::wstring& text, bool fullReset) {
    if (name != scriptName) {
        const NovelState* vars = game.SysVars();
        // Entities and line histories are dropped when there is no novel state, when the game is
        // not an application, or on fullReset.
        if (!(vars && game.isApplication) || fullReset) {
            RemoveEntities(game);
            if (NovelState* state = game.SysVars()) clearLineHistories(*state);
            NHelper::OutputDebugStringN(
                Severity::info, L"[Parser::setScriptText] script rest. EDITOR MODE: RESETTING SYSVARS \n");
        }
        textBlockFlags.clear();
        scriptName = name;
        readlineno = 1;
        NHelper::OutputDebugStringN(
            Severity::info, L"[Parser::setScriptText] script reset. filename: \"%s\" \n", name.c_str());
    }
    // A position of 0 becomes 1, so ResetToLine below gets at least 1 and readlineno ends at 0 or
    // more.
    if (readlineno == 0) readlineno = 1;
    m_infile.load(text, bookmarkWord());
    // Without fullReset the editor keeps its place: ResetToLine(readlineno) makes the next read
    // execute the current line again.
    ResetToLine(fullReset ? 1 : readlineno);
    NHelper::OutputDebugStringN(Severity::info, L"[Parser::setScriptText] script update. filename: \"%s\" \n",
                                name.c_str());
}

void Parser::PushScriptVarNames(const Tokens& values) {
    // With fewer values than declared names nothing is assigned; surplus values are ignored.
    if (values.size() < m_script_vars.size()) {
        NHelper::OutputDebugStringN(
            Severity::error, L"\nERROR. [PushScriptVarNames] var_values.size() < m_script_vars.size()");
        return;
    }
    for (size_t i = 0; i < m_script_vars.size(); ++i) {
        const std::wstring& value = values[i];
        // A value starting with a quote loses its first and last characters. Example: 'hi' becomes
        // hi; a lone ' is kept as it is.
        if (value.size() >= 2 && value[0] == L'\'')
            m_script_vars[i].second = value.substr(1, value.size() - 2);
        else
            m_script_vars[i].second = value;
    }
}

} // namespace qle
