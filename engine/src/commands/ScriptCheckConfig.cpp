// The files Config.xml names, checked as the scripts' files are: a game that plays its first line only to
// stop on an error box passed the check before.
#include "commands/ScriptCheck.h"
#include "script/NovelCommand.h"
#include "support/NHelper.h"

namespace qle::check {

namespace {

const wchar_t* const kConfig = L"Config/Config.xml";

// Splits the raw text at each newline and compares the first token of each piece, with no
// text-block tracking, so a matching line inside a text block also counts.
bool anyLineStartsWith(const ScriptSet& scripts, const std::wstring& word) {
    for (const auto& [name, text] : scripts) {
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find(L'\n', start);
            if (end == std::wstring::npos) end = text.size();
            const std::vector<std::wstring> tokens = NHelper::tokenize(text.substr(start, end - start));
            if (!tokens.empty() && tokens[0] == word) return true;
            start = end + 1;
        }
    }
    return false;
}

} // namespace

// With no icon configured, a finding is made only when no script line starts with the textWaitIcon
// command's word as the vocabulary names it, and nothing is looked up. With an icon, Images/ plus
// its name is looked up, and a wrong-case or missing file gives one finding.
std::vector<Finding> checkConfigFiles(const std::wstring& waitIcon, const ScriptSet& scripts,
                                      NovelCommands& vocabulary, ResourceIndex& resources) {
    std::vector<Finding> findings;
    if (waitIcon.empty()) {
        const std::wstring word = vocabulary.getCommand(L"textWaitIcon")->name();
        if (!anyLineStartsWith(scripts, word))
            findings.push_back(
                {kConfig, 0, true,
                 L"no wait icon: GameSettings has no sysWaitInputIcon and no script gives a text "
                 L"box one (" +
                     word + L"), so the first line that waits for a click stops on an error in play"});
        return findings;
    }
    std::wstring otherCase;
    const std::wstring path = L"Images/" + waitIcon;
    // The lookup folds letter case, so otherCase carries the spelling that exists.
    switch (resources.find(path, otherCase)) {
    case ResourceIndex::Lookup::found:
        break;
    case ResourceIndex::Lookup::otherCase:
        findings.push_back(
            {kConfig, 0, true,
             L"image '" + path + L"' (GameSettings sysWaitInputIcon) exists only as '" + otherCase +
                 L"': letter case differs, which fails in packages and on case-sensitive systems"});
        break;
    case ResourceIndex::Lookup::missing:
        findings.push_back(
            {kConfig, 0, true,
             L"image '" + path + L"' (GameSettings sysWaitInputIcon) exists in no folder or package"});
        break;
    }
    return findings;
}

} // namespace qle::check
