// The command table every script line is dispatched through: each command of the vocabulary has one row,
// lines are offered to the rows by priority, and a prefix command asked too early would claim lines meant
// for a longer word. Each row's argument declaration parses and agrees with its entry.
#include <set>
#include <string>
#include <vector>

#include "host/Games.h"
#include "../script/ScriptFixture.h"
#include "commands/CommandTable.h"

using qltest::ScriptFixture;

namespace {

// The first row, in dispatch order, whose command takes the tokens.
const qle::CmdHandlers::DispatchRow* firstTaker(const std::vector<std::wstring>& tokens) {
    for (const qle::CmdHandlers::DispatchRow& row : qle::CmdHandlers::commandTable()) {
        const qle::NovelCommand* command = qle::currentGame().pNCommands->command(row.command);
        if (command && command->test(tokens)) return &row;
    }
    return nullptr;
}

} // namespace

// Every command word, written with any token count its entry allows, reaches its own row: no prefix word is
// asked before a longer word it would swallow (alphaFadein before alpha), and no two rows share an entry.
TEST_F(ScriptFixture, EveryCommandWordReachesItsOwnRow) {
    start(L"");
    const std::vector<qle::CommandDefinition>& declared = qle::declaredCommands();
    std::set<qle::CommandId> seen;
    std::set<int> priorities;
    for (const qle::CmdHandlers::DispatchRow& row : qle::CmdHandlers::commandTable()) {
        ASSERT_LT(row.command, declared.size());
        const qle::CommandDefinition& entry = declared[row.command];
        const std::string word = qle::NHelper::ws2s(entry.word);
        EXPECT_TRUE(seen.insert(row.command).second) << word << ": two rows share the entry";
        EXPECT_TRUE(priorities.insert(row.priority).second)
            << word << ": priority " << row.priority << " taken";
        const int least = std::max(entry.minimum, 1);
        for (int n = least; n < least + 4; ++n) {
            std::vector<std::wstring> tokens{entry.word};
            tokens.resize(static_cast<size_t>(n), L"1");
            const qle::NovelCommand* own = qle::currentGame().pNCommands->command(row.command);
            if (!own->test(tokens)) continue;
            const qle::CmdHandlers::DispatchRow* taker = firstTaker(tokens);
            ASSERT_NE(taker, nullptr);
            EXPECT_EQ(taker->command, row.command) << word << " with " << n << " tokens goes to "
                                                   << qle::NHelper::ws2s(declared[taker->command].word);
        }
    }
    // Every declared command but continue_game (never run from a script line) has its row.
    EXPECT_EQ(seen.size() + 1, declared.size());
}

// The ordering rule is what the test above enforces: a table with a prefix word asked first is caught.
TEST_F(ScriptFixture, APrefixWordAskedFirstSwallowsTheLongerWord) {
    start(L"");
    const qle::NovelCommand* alpha = qle::currentGame().pNCommands->getCommand(L"alpha").get();
    ASSERT_NE(alpha, nullptr);
    EXPECT_TRUE(alpha->test({L"alphaFadein", L"wipe.png", L"800"}));
    const qle::CmdHandlers::DispatchRow* taker = firstTaker({L"alphaFadein", L"wipe.png", L"800"});
    ASSERT_NE(taker, nullptr);
    EXPECT_EQ(std::wstring(qle::declaredCommands()[taker->command].word), L"alphaFadein");
}

TEST(CommandDeclarations, EveryRowsArgumentsParseAndAgreeWithItsEntry) {
    const std::vector<std::wstring> errors =
        qle::CmdHandlers::checkDeclarations(qle::CmdHandlers::collectRows());
    for (const std::wstring& error : errors)
        ADD_FAILURE() << qle::NHelper::ws2s(error);
}

// Rows reach their command by id: the vocabulary holds every declared command at its id, with the declared
// word and limits, and nothing else.
TEST_F(ScriptFixture, VocabularyHoldsTheDeclaredCommandsByTheirIds) {
    start(L"");
    const qle::NovelCommands& commands = *qle::currentGame().pNCommands;
    const std::vector<qle::CommandDefinition>& declared = qle::declaredCommands();
    EXPECT_EQ(commands.commands().size(), declared.size());
    for (qle::CommandId id = 0; id < declared.size(); ++id) {
        const qle::CommandDefinition& definition = declared[id];
        const qle::NovelCommand* command = commands.command(id);
        ASSERT_NE(command, nullptr) << id;
        EXPECT_EQ(command->name(), definition.word);
        EXPECT_EQ(command->minimum(), definition.minimum);
        EXPECT_EQ(command->maximum(), definition.maximum == 0 ? definition.minimum : definition.maximum);
        EXPECT_EQ(command->isExact(), definition.match == qle::Match::exact);
        EXPECT_EQ(commands.commands().at(definition.word).get(), command);
    }
    EXPECT_EQ(commands.command(declared.size()), nullptr);
    const qle::NovelCommand* continueGame = commands.commands().at(L"continue_game").get();
    EXPECT_TRUE(continueGame->test({L"continue_game", L"any", L"tokens"}));
}
