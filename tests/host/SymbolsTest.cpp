// libEngine.so shows hosts its C interface and nothing else: every other symbol is hidden, so hosts cannot
// come to depend on internals and the library loads without clashing with a host's own C++ symbols.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "TestSupport.h"

namespace {

// Names declared with QL_EXPORT in the public header.
std::set<std::string> declaredExports() {
    const std::string header =
        qltest::readFile(std::string(QUILLANE_SOURCE_DIR) + "/engine/include/quillane/Engine.h");
    std::set<std::string> names;
    const std::regex declaration(R"(QL_EXPORT[^(;]*?\b(\w+)\s*\()");
    for (auto it = std::sregex_iterator(header.begin(), header.end(), declaration);
         it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

} // namespace

TEST(Symbols, LibraryExportsExactlyItsDeclaredInterface) {
    const std::set<std::string> declared = declaredExports();
    ASSERT_FALSE(declared.empty());
    const auto nm =
        qltest::runProcess({"/usr/bin/nm", "-D", "--defined-only", qltest::binPath("libEngine.so").string()},
                           qltest::fs::current_path());
    ASSERT_EQ(nm.exitCode, 0) << nm.err;

    std::set<std::string> exported;
    std::istringstream lines(nm.out);
    std::string address, kind, name;
    while (lines >> address >> kind >> name)
        if (name.rfind("_Z", 0) != 0) exported.insert(name); // C++ names: the movie player, checked below

    for (const std::string& symbol : exported)
        EXPECT_TRUE(declared.count(symbol)) << "undeclared export: " << symbol;
    for (const std::string& symbol : declared)
        EXPECT_TRUE(exported.count(symbol)) << "declared but missing: " << symbol;
}

// The one C++ class of the interface, the movie player, is exported whole; no other C++ name is.
TEST(Symbols, LibraryExportsTheMoviePlayerClassAndNoOtherCppName) {
    const auto nm = qltest::runProcess(
        {"/usr/bin/nm", "-D", "-C", "--defined-only", qltest::binPath("libEngine.so").string()},
        qltest::fs::current_path());
    ASSERT_EQ(nm.exitCode, 0) << nm.err;
    std::set<std::string> movie;
    std::istringstream lines(nm.out);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string name = line.substr(line.find(' ', line.find(' ') + 1) + 1);
        if (name.find("::") == std::string::npos && name.find(" for ") == std::string::npos) continue;
        EXPECT_NE(name.find("qle::Movie"), std::string::npos) << "undeclared C++ export: " << name;
        movie.insert(name.substr(0, name.find('(')));
    }
    for (const char* member : {"qle::Movie::openFromFile", "qle::Movie::getSize", "qle::Movie::fit",
                               "qle::Movie::play", "qle::Movie::update", "qle::Movie::getStatus",
                               "qle::Movie::Movie", "qle::Movie::~Movie", "vtable for qle::Movie"})
        EXPECT_TRUE(movie.count(member)) << "missing: " << member;
}
