#include <climits>

#include "support/LogContext.h"
#include "support/NHelper.h"

namespace qle::NHelper {
namespace {
bool isBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// One warning per main-script line, however many tokens of that line fail. Without a main parser there is
// no line to tell repeats apart, so every failure warns.
// The token, script and line are named so that an author can find the line.
void warnNotANumber(const std::wstring& token) {
    static int lastWarnedLine = INT_MIN;
    const LogContext& ctx = logContext();
    const int line = ctx.mainParserLine ? ctx.mainParserLine() : -1;
    if (line >= 0 && line == lastWarnedLine) return;
    lastWarnedLine = line;
    std::wstring script;
    int scriptLine = 0;
    if (ctx.scriptPosition && ctx.scriptPosition(script, scriptLine))
        OutputDebugStringN(Severity::warning, L"WARNING. TOKEN NOT A NUMBER: '%s' script:%s line:%i \n",
                           token.c_str(), script.c_str(), scriptLine);
    else
        OutputDebugStringN(Severity::warning, L"WARNING. TOKEN NOT A NUMBER: '%s' \n", token.c_str());
}

int hexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Parses an optionally signed decimal integer that fits in 32 bits.
bool parseInt32(const std::wstring& token, bool allowSign, int32_t& out) {
    if (token.empty()) return false;
    size_t i = 0;
    bool negative = false;
    if (allowSign && token.size() > 1 && (token[0] == L'+' || token[0] == L'-')) {
        negative = token[0] == L'-';
        i = 1;
    }
    long long value = 0;
    for (; i < token.size(); ++i) {
        const wchar_t c = token[i];
        if (c < L'0' || c > L'9') return false;
        value = value * 10 + (c - L'0');
        if (value > static_cast<long long>(INT32_MAX) + 1) return false;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return false;
    out = static_cast<int32_t>(value);
    return true;
}
} // namespace

std::vector<std::wstring> tokenize(const std::wstring& line) {
    // Counted first: every script line is tokenized, and growing the vector moved each token several times.
    size_t count = 0;
    bool inToken = false;
    for (const wchar_t c : line) {
        const bool blank = isBlank(c);
        if (!blank && !inToken) ++count;
        inToken = !blank;
    }
    std::vector<std::wstring> tokens;
    tokens.reserve(count);
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        if (i > start) tokens.emplace_back(line, start, i - start);
    }
    return tokens;
}

std::wstring joinTokens(const std::vector<std::wstring>& tokens) {
    std::wstring out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (i) out += L' ';
        out += tokens[i];
    }
    return out;
}

bool isNumber(const std::vector<std::wstring>& tokens, bool allowSign) {
    for (const auto& token : tokens) {
        int32_t ignored;
        if (token.empty()) return false;
        if (!parseInt32(token, allowSign, ignored)) {
            warnNotANumber(token);
            return false;
        }
    }
    return true;
}

bool toInt(const std::wstring& token, int32_t& out, bool allowSign) {
    if (token.empty()) return false;
    if (parseInt32(token, allowSign, out)) return true;
    warnNotANumber(token);
    return false;
}

bool quietInt(const std::wstring& token, int32_t& out, bool allowSign) {
    return parseInt32(token, allowSign, out);
}

std::array<int, 3> parseRGB(const std::vector<std::wstring>& tokens) {
    if (tokens.empty() || tokens[0].empty()) return {0, 0, 0};
    const std::wstring& first = tokens[0];
    if (first.size() == 7 && first[0] == L'#') {
        // Reads the valid hexadecimal prefix only, so #12345G reads 0x12345.
        int v = 0;
        for (size_t i = 1; i < 7 && hexDigit(first[i]) >= 0; ++i)
            v = v * 16 + hexDigit(first[i]);
        return {v / 65536, (v / 256) % 256, v % 256};
    }
    if (first[0] == L'#' || tokens.size() != 3 || !isNumber(tokens, true)) return {0, 0, 0};
    std::array<int, 3> rgb{};
    for (size_t i = 0; i < 3; ++i) {
        int32_t v = 0;
        parseInt32(tokens[i], true, v);
        rgb[i] = v;
    }
    return rgb;
}

void forceUSKeyboardLayout() {}
void restoreKeyboardLayout() {}

} // namespace qle::NHelper
