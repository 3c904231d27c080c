// The `var` and `if` commands. Arithmetic is 32-bit and never faults: results wrap as two's complement,
// and a division by zero or a random bound of zero is an error that leaves the value unchanged.
#include <cstdint>

#include "commands/CmdHandlers.h"
#include "commands/CommandTable.h"
#include "commands/Variables.h"
#include "script/NParser.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle::CmdHandlers {

namespace {

bool gameMode(Game& game) {
    const NovelState* vars = game.SysVars();
    return vars && vars->gameMode;
}

bool number(const std::wstring& text, int32_t& value) {
    return NHelper::isNumber({text}, true) && NHelper::toInt(text, value);
}

int32_t wrap(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// `random bound` (token 3 and 4): false when the bound is not a usable number.
bool randomOperand(const Tokens& t, int32_t& value) {
    int32_t bound = 0;
    if (!number(t[4], bound)) return false;
    if (bound == 0) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"[CmdHandlers::ExecuteVar] ERROR: random bound 0 for variable:'%s' \n",
                                    t[1].c_str());
        return false;
    }
    value = variables::drawRandom() % bound;
    return true;
}

// Token 3 onwards of a plain assignment; false when nothing may be stored.
bool assignedValue(Game& game, const Tokens& t, std::wstring& value) {
    if (t.size() > 4 && t[3] == L"random") {
        int32_t r = 0;
        if (!randomOperand(t, r)) return false;
        value = std::to_wstring(r);
        return true;
    }
    if (!t[3].empty() && t[3][0] == L'\'') {
        std::wstring text;
        for (size_t i = 3; i < t.size(); ++i)
            text += L' ' + t[i];
        // " 'two words'" loses the space and the quotes; a lone quote leaves nothing.
        value = text.size() > 2 ? text.substr(2) : std::wstring();
        if (!value.empty() && value.back() == L'\'') value.pop_back();
        return true;
    }
    int32_t ignored = 0;
    if (NHelper::isNumber({t[3]}, true) && NHelper::toInt(t[3], ignored)) {
        value = t[3];
        return true;
    }
    value = getVariableValue(game, t[3]);
    if (value != variables::kMissing) return true;
    NHelper::OutputDebugStringN(Severity::error, L"ERROR: variable:'%s' does not exist \n", t[3].c_str());
    return false;
}

bool calculate(const std::wstring& op, int64_t a, int64_t b, int32_t& result) {
    if (op == L"+=")
        result = wrap(a + b);
    else if (op == L"-=")
        result = wrap(a - b);
    else if (op == L"*=")
        result = wrap(a * b);
    else if (op == L"/=") {
        if (b == 0) {
            NHelper::OutputDebugStringN(Severity::error,
                                        L"[CmdHandlers::ExecuteVar] ERROR: division by zero \n");
            return false;
        }
        result = wrap(a / b); // INT_MIN / -1 wraps back to INT_MIN
    } else {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"[CmdHandlers::ExecuteVar] ERROR: calculation:'%s' DOES NOT EXIST \n",
                                    op.c_str());
        return false;
    }
    return true;
}

// Compound assignment (+=, -=, ...); false when nothing may be stored.
bool compoundValue(Game& game, const Tokens& t, std::wstring& value) {
    std::wstring operand;
    bool text = false;
    if (t.size() > 4 && t[3] == L"random") {
        int32_t r = 0;
        if (!randomOperand(t, r)) return false;
        operand = std::to_wstring(r);
    } else if (int32_t ignored = 0; NHelper::isNumber({t[3]}, true) && NHelper::toInt(t[3], ignored)) {
        operand = t[3];
    } else if (!t[3].empty() && t[3][0] == L'\'') {
        operand = t[3].substr(1);
        if (!operand.empty() && operand.back() == L'\'') operand.pop_back();
        text = true;
    } else {
        operand = getVariableValue(game, t[3]);
        if (operand == variables::kMissing) return false;
    }
    const std::wstring current = getVariableValue(game, t[1]);
    if (current == variables::kMissing) return false;
    if (text) {
        if (t[2] != L"+=") {
            NHelper::OutputDebugStringN(
                Severity::error,
                L"[CmdHandlers::ExecuteVar] ERROR: calculation:'%s' DOES NOT EXIST FOR STRINGS \n",
                t[2].c_str());
            return false;
        }
        value = current + operand;
        return true;
    }
    int32_t a = 0;
    int32_t b = 0;
    if (!number(current, a) || !number(operand, b)) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"[CmdHandlers::ExecuteVar] ERROR: variables are not numbers \n");
        return false;
    }
    int32_t result = 0;
    if (!calculate(t[2], a, b, result)) return false;
    value = std::to_wstring(result);
    return true;
}

// Moves the current parser to a bookmark of its script ("here") or to a script file at a bookmark; reading
// then continues after the bookmark line.
void goTo(Game& game, const std::wstring& target, const std::wstring& bookmark) {
    const std::shared_ptr<Parser> parser = game.CurParser();
    if (!parser) return;
    if (target == L"here") {
        if (parser->GotoBookmark(bookmark) == -1) return;
    } else {
        parser->GoToScript(target, bookmark);
    }
    parser->setState(PARSE_CONT);
}

enum class Outcome { True, False, Error };

Outcome compareNumbers(const std::wstring& op, int32_t a, int32_t c) {
    if (op == L"==") return a == c ? Outcome::True : Outcome::False;
    if (op == L"!=") return a != c ? Outcome::True : Outcome::False;
    if (op == L">=") return a >= c ? Outcome::True : Outcome::False;
    if (op == L">") return a > c ? Outcome::True : Outcome::False;
    if (op == L"<=") return a <= c ? Outcome::True : Outcome::False;
    if (op == L"<") return a < c ? Outcome::True : Outcome::False;
    NHelper::OutputDebugStringN(
        Severity::error, L"[CmdHandlers::ExecuteVarIf] ERROR: condition:'%s' DOES NOT EXIST \n", op.c_str());
    return Outcome::Error;
}

Outcome evaluate(Game& game, const Tokens& t) {
    const std::wstring a = getVariableValue(game, t[1]);
    std::wstring c = variables::kMissing;
    if (a != variables::kMissing) {
        int32_t ignored = 0;
        if (NHelper::isNumber({t[3]}, true) && NHelper::toInt(t[3], ignored))
            c = t[3];
        else if (t[3].size() > 1 && t[3].front() == L'\'' && t[3].back() == L'\'')
            c = t[3].substr(1, t[3].size() - 2);
        else
            c = getVariableValue(game, t[3]);
    }
    if (a == variables::kMissing || c == variables::kMissing)
        return t[2] == L"!=" ? Outcome::True : Outcome::False;
    int32_t x = 0;
    int32_t y = 0;
    if (number(a, x) && number(c, y)) return compareNumbers(t[2], x, y);
    if (t[2] == L"==") return a == c ? Outcome::True : Outcome::False;
    if (t[2] == L"!=") return a != c ? Outcome::True : Outcome::False;
    NHelper::OutputDebugStringN(Severity::error,
                                L"[CmdHandlers::ExecuteVarIf] ERROR: variables are not numbers. string "
                                L"comparison only valid for '==', '!=' \n");
    return Outcome::Error;
}

} // namespace

void ExecuteVar(Game& game, const Tokens& t) {
    if (!gameMode(game) || t.size() < 4) return;
    NovelState& vars = *game.SysVars();
    vars.variables[t[1]]; // the target exists (empty) from here on, whatever follows
    std::wstring value;
    const bool ok = t[2] == L"=" ? assignedValue(game, t, value) : compoundValue(game, t, value);
    if (!ok) return;
    vars.variables[t[1]] = value;
    if (t[1].size() >= 2 && t[1][0] == L'*') variables::saveGlobalVariables(game);
}

void ExecuteVarIf(Game& game, const Tokens& t) {
    if (!gameMode(game) || t.size() < 6) return;
    const Outcome outcome = evaluate(game, t);
    if (outcome == Outcome::Error) return;
    if (outcome == Outcome::True) {
        goTo(game, t[4], t[5]);
        return;
    }
    if (t.size() >= 9) {
        goTo(game, t[7], t[8]);
        return;
    }
    if (t.size() > 6) {
        NHelper::OutputDebugStringN(Severity::warning,
                                    L"[CmdHandlers::ExecuteVarIf] WARNING: else target incomplete, ignored. "
                                    L"tokens:%i \n",
                                    static_cast<int>(t.size()));
        return;
    }
    // Reading goes on with the following lines. Inside a reading loop the loop itself does that (a chain
    // of false conditions must not nest reads); a line run for a trigger resumes the parser once.
    const std::shared_ptr<Parser> parser = game.CurParser();
    if (parser && parser->getState() != PARSE_CONT) parser->ReadScript(-1);
    NHelper::OutputDebugStringN(Severity::info,
                                L"[CmdHandlers::ExecuteVarIf] condition false: continue cur script. \n");
}

void registerVariableCommands(CommandTable& table) {
    table.insert(table.end(), {
                                  {{L"var", 4, -1, Match::exact},
                                   610,
                                   [](CommandContext& c) { ExecuteVar(c.game, c.tokens); },
                                   L"name:var op:w value:w [bound:w]"},
                                  {{L"if", 6, 9, Match::exact},
                                   620,
                                   [](CommandContext& c) { ExecuteVarIf(c.game, c.tokens); },
                                   L"name:read op:compare value:w script:script bookmark:bookmark [else:w "
                                   L"elseScript:script elseBookmark:bookmark]"},
                              });
}

} // namespace qle::CmdHandlers
