#include <gtest/gtest.h>

#include "support/NHelper.h"

using namespace qle;

TEST(Tokenize, SplitsOnRunsOfBlanks) {
    EXPECT_EQ(NHelper::tokenize(L"  image \t bg1.png   0 \r"),
              (std::vector<std::wstring>{L"image", L"bg1.png", L"0"}));
    EXPECT_EQ(NHelper::tokenize(L"a,b c"), (std::vector<std::wstring>{L"a,b", L"c"}));
    EXPECT_TRUE(NHelper::tokenize(L" \t ").empty());
}
