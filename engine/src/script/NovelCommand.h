#pragma once
// One script command: its word and the number of tokens it accepts.
#include <string>
#include <vector>

namespace qle {

class NovelCommand {
public:
    // minimum/maximum count the command word too; -1 means "any" / "no upper limit". A maximum of 0 means
    // "exactly minimum tokens". exact = false makes a prefix command (any first token starting with the
    // word).
    NovelCommand(std::wstring name, int minimum, int maximum, bool exact);

    // Applies the rule to a given token list (the dispatcher passes the line it is working on).
    bool test(const std::vector<std::wstring>& tokens) const {
        if (tokens.empty()) return false;
        const std::wstring& first = tokens[0];
        if (m_exact ? first != m_name : first.compare(0, m_name.size(), m_name) != 0) return false;
        if (m_minimum == -1) return true;
        const int n = static_cast<int>(tokens.size());
        return n >= m_minimum && (m_maximum == -1 || n <= m_maximum);
    }

    const std::wstring& name() const { return m_name; }
    void setName(const std::wstring& name) { m_name = name; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    bool isExact() const { return m_exact; }

private:
    int m_minimum;
    int m_maximum;
    std::wstring m_name;
    bool m_exact;
};

} // namespace qle
