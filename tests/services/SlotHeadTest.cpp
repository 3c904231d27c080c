// The first words of a save slot's line (vn_saveinfoHead<i>), as the starter's save screens show them.
#include <gtest/gtest.h>

#include <string>

#include "services/VariablesStore.h"

TEST(SlotHead, CutsAtAWordAndSaysSo) {
    struct Case {
        std::wstring text, head;
    };
    const Case cases[] = {
        {L"", L""},
        {L"Short line.", L"Short line."},
        {L"Exactly thirty letters long!!!", L"Exactly thirty letters long!!!"},
        {L"Welcome! This is your new game and its first line.", L"Welcome! This is your new game..."},
        // One long word, or a line of a script written without spaces, is cut inside it.
        {std::wstring(40, L'a'), std::wstring(30, L'a') + L"..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qle::variables::firstWords(c.text, qle::variables::kSlotHeadLetters), c.head)
            << c.text.size();
}
