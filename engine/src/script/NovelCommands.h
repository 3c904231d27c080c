#pragma once
// The command vocabulary: every declared command with its word and token limits, the per-game renames from
// the command file, and the keyword texts (type words, option words, display texts) handlers compare with.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "script/CommandDefinition.h"
#include "script/NovelCommand.h"

namespace qle {

class NovelCommands {
public:
    using CommandPtr = std::shared_ptr<NovelCommand>;

    // Builds one command per declared definition (see declareCommand; the start-up wiring declares them
    // all) and applies the game's command file (named in Config/Config.xml).
    NovelCommands();
    ~NovelCommands();
    NovelCommands(const NovelCommands&) = delete;
    NovelCommands& operator=(const NovelCommands&) = delete;

    // Keyword or display text for key; an unknown key is added with an empty text, which no token equals.
    const std::wstring& getScriptString(const std::wstring& key);
    // The script words of the entity types that commands can name (type byte -> word).
    std::map<uint8_t, std::wstring> typeWords();
    // Command by its default word; an unknown word yields (and adds) an empty entry.
    CommandPtr& getCommand(const std::wstring& defaultName);

    // The command declared with id; nullptr when it was declared after this vocabulary was built.
    const NovelCommand* command(CommandId id) const {
        return id < m_byId.size() ? m_byId[id].get() : nullptr;
    }
    // The word scripts use for the command definition declares: the game's rename, else its default word.
    std::wstring wordOf(const CommandDefinition& definition) const;

    const std::map<std::wstring, std::wstring>& scriptStrings() const { return m_scriptStrings; }
    const std::map<std::wstring, CommandPtr>& commands() const { return m_commands; }

private:
    void registerCommands();
    void readCommandFile();

    std::map<std::wstring, std::wstring> m_scriptStrings;
    std::map<std::wstring, CommandPtr> m_commands; // keyed by default word; keys never change
    std::vector<CommandPtr> m_byId;                // the same commands by declaration id, for dispatch
};

} // namespace qle
