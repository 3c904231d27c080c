/*
 * Builds one command vocabulary. The constructor creates a NovelCommand for each declared
 * definition in id order, then reads Config.xml to find the game's command file and applies its
 * renames and display strings. Each command is held twice, in m_byId by id and in m_commands by
 * default word, as one shared object, so a rename made through the map is also seen through the
 * id. typeWords maps numeric type codes to the configured keywords.
 */
#include "script/NovelCommands.h"
#include "support/FileRead.h"

#include <pugixml.hpp>

#include "platform/MessageBox.h"
#include "script/Parser.h"
#include "services/Game.h"
#include "support/GamePath.h"
#include "support/NHelper.h"

namespace qle {

NovelCommand::NovelCommand(std::wstring name, int minimum, int maximum, bool exact)
    : m_minimum(minimum), m_maximum(maximum == 0 ? minimum : maximum), m_name(std::move(name)),
      m_exact(exact) {}

NovelCommands::NovelCommands() {
    // Registration must come first, because the command file can only rename words that are
    // already in the map.
    registerCommands();
    readCommandFile();
}

NovelCommands::~NovelCommands() {
    m_byId.clear();
    m_commands.clear();
    m_scriptStrings.clear();
    NHelper::OutputDebugStringN(Severity::info, L"[~NovelCommands] DESTRUCTION COMPLETE\n");
}

// One command per declaration, in id order; the map shares them under their default words.
void NovelCommands::registerCommands() {
    const std::vector<CommandDefinition>& declared = declaredCommands();
    m_byId.reserve(declared.size());
    for (const CommandDefinition& d : declared) {
        m_byId.push_back(
            std::make_shared<NovelCommand>(d.word, d.minimum, d.maximum, d.match == Match::exact));
        // Words are unique here, since declareCommand returns the existing id for a repeated word,
        // so every emplace inserts.
        m_commands.emplace(d.word, m_byId.back());
    }
}

const std::wstring& NovelCommands::getScriptString(const std::wstring& key) {
    // operator[] inserts an empty entry for an unknown key, so a missing keyword reads as empty
    // text and the map grows by one.
    return m_scriptStrings[key];
}

NovelCommands::CommandPtr& NovelCommands::getCommand(const std::wstring& defaultName) {
    // An unknown default word inserts a null pointer, which wordOf and readCommandFile skip.
    return m_commands[defaultName];
}

std::wstring NovelCommands::wordOf(const CommandDefinition& definition) const {
    const auto found = m_commands.find(definition.word);
    // Falls back to the declared default word when the map has no entry for it or the entry is
    // null.
    return found != m_commands.end() && found->second ? found->second->name() : definition.word;
}

namespace {

bool loadXml(pugi::xml_document& doc, const std::wstring& path) {
    std::string reason;
    const pugi::xml_parse_result result = loadXmlFile(doc, NHelper::ws2s(path), reason);
    if (result.status == pugi::status_io_error)
        NHelper::OutputDebugStringN(Severity::error, L"ERROR: (NovelCommands) %s: %s \n", path.c_str(),
                                    NHelper::s2ws(reason).c_str());
    // A parse error returns false without a log line. Only I/O errors are reported.
    return static_cast<bool>(result);
}

std::wstring attr(const pugi::xml_node& node, const char* name) {
    return NHelper::s2ws(node.attribute(name).as_string());
}

// Adds prefix + name -> custom for every child with a non-empty name; the first text for a key stays.
void readKeywordGroup(const pugi::xml_node& group, const std::wstring& prefix,
                      std::map<std::wstring, std::wstring>& strings) {
    for (const pugi::xml_node& child : group.children()) {
        const std::wstring name = attr(child, "name");
        // emplace never overwrites, so a repeated name keeps its first custom text. All three
        // groups share one map and are told apart by the key prefix.
        if (!name.empty()) strings.emplace(prefix + name, attr(child, "custom"));
    }
}

// The vocabulary is built before the novel state exists, when the log writes formats unexpanded, so the
// names go into the text itself (any '%' doubled for the case of a later reload).
void warnEmptyRename(const std::wstring& cmd, const std::wstring& kept) {
    std::wstring text = L"[NovelCommands] WARNING: command file gives '" + cmd +
                        L"' an empty name. keeping '" + kept + L"' \n";
    // Each insert puts a second '%' before the one found, so the search resumes two characters
    // later. For example, a%b becomes a%%b.
    for (size_t p = text.find(L'%'); p != std::wstring::npos; p = text.find(L'%', p + 2))
        text.insert(p, 1, L'%');
    NHelper::OutputDebugStringN(Severity::warning, text.c_str());
}

} // namespace

void NovelCommands::readCommandFile() {
    pugi::xml_document config;
    // Without Config.xml nothing is renamed and no script strings are read, so the default words
    // stay.
    if (!loadXml(config, GamePath::prefix + L"Config/Config.xml")) {
        platform::showMessageBox(L"Config.xml file not found. cur-directory:");
        return;
    }
    const std::wstring commandFile = attr(config.child("Tessary").child("Settings"), "CommandFile");
    pugi::xml_document doc; // a file that cannot be loaded reads as an empty document
    // An empty CommandFile attribute also leaves doc empty, so every lookup below finds no
    // children.
    if (!commandFile.empty()) loadXml(doc, GamePath::prefix + L"Config/" + commandFile);

    const pugi::xml_node root = doc.child("ScriptStrings");
    readKeywordGroup(root.child("DisplayStrings"), L"", m_scriptStrings);
    for (const pugi::xml_node& child : root.child("Commands").children()) {
        const std::wstring cmd = attr(child, "cmd");
        if (cmd.empty()) continue;
        const auto found = m_commands.find(cmd);
        // Renames are keyed by default word, and an unknown cmd is ignored.
        if (found == m_commands.end() || !found->second) continue;
        const std::wstring full = attr(child, "name");
        // Only the text before the first space becomes the word, so "say hello" renames the
        // command to "say". A name that starts with a space gives an empty word.
        const std::wstring word = full.substr(0, full.find(L' '));
        // An empty word would turn a prefix command into one that claims every line.
        if (word.empty()) {
            warnEmptyRename(cmd, found->second->name());
            continue;
        }
        // setName changes the shared object, so the command's entry in m_byId sees the new word
        // too.
        found->second->setName(word);
    }
    const pugi::xml_node keywords = root.child("Keywords");
    readKeywordGroup(keywords.child("Types"), L"Types_", m_scriptStrings);
    readKeywordGroup(keywords.child("CmdOptions"), L"CmdOptions_", m_scriptStrings);
}

std::map<uint8_t, std::wstring> NovelCommands::typeWords() {
    // Each code is paired with a configured keyword looked up through getScriptString, except 5,
    // which always maps to the literal "button".
    return {{1, getScriptString(L"Types_all")},
            {3, getScriptString(L"Types_bg")},
            {2, getScriptString(L"Types_cg")},
            {4, getScriptString(L"Types_textbox")},
            {5, L"button"},
            {11, getScriptString(L"Types_sysButton")},
            {16, getScriptString(L"Types_bgm")},
            {6, getScriptString(L"Types_sfx")},
            {7, getScriptString(L"Types_voice")},
            {14, getScriptString(L"Types_backlog")},
            {13, getScriptString(L"Types_camera")}};
}

} // namespace qle
