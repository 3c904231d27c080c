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

// `random bound`: the value is the word random and a bound follows it.
bool isRandom(const Args& args) {
    return args.has(L"bound") && args.str(L"value") == L"random";
}

// A draw below the bound; false when the bound is not a usable number.
bool randomOperand(const Args& args, int32_t& value) {
    int32_t bound = 0;
    if (!number(args.str(L"bound"), bound)) return false;
    if (bound == 0) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"[CmdHandlers::ExecuteVar] ERROR: random bound 0 for variable:'%s' \n",
                                    args.str(L"name").c_str());
        return false;
    }
    value = variables::drawRandom() % bound;
    return true;
}

// The value of a plain assignment; false when nothing may be stored.
bool assignedValue(Game& game, const Args& args, std::wstring& value) {
    if (isRandom(args)) {
        int32_t r = 0;
        if (!randomOperand(args, r)) return false;
        value = std::to_wstring(r);
        return true;
    }
    const std::wstring& operand = args.str(L"value");
    if (!operand.empty() && operand[0] == L'\'') {
        std::wstring text;
        for (const std::wstring& token : args.list(L"value"))
            text += L' ' + token;
        for (const std::wstring& token : args.list(L"bound"))
            text += L' ' + token;
        // " 'two words'" loses the space and the quotes; a lone quote leaves nothing.
        value = text.size() > 2 ? text.substr(2) : std::wstring();
        if (!value.empty() && value.back() == L'\'') value.pop_back();
        return true;
    }
    int32_t ignored = 0;
    if (NHelper::isNumber({operand}, true) && NHelper::toInt(operand, ignored)) {
        value = operand;
        return true;
    }
    value = getVariableValue(game, operand);
    if (value != variables::kMissing) return true;
    NHelper::OutputDebugStringN(Severity::error, L"ERROR: variable:'%s' does not exist \n", operand.c_str());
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
bool compoundValue(Game& game, const Args& args, std::wstring& value) {
    const std::wstring& token = args.str(L"value");
    const std::wstring& op = args.str(L"op");
    std::wstring operand;
    bool text = false;
    if (isRandom(args)) {
        int32_t r = 0;
        if (!randomOperand(args, r)) return false;
        operand = std::to_wstring(r);
    } else if (int32_t ignored = 0; NHelper::isNumber({token}, true) && NHelper::toInt(token, ignored)) {
        operand = token;
    } else if (!token.empty() && token[0] == L'\'') {
        operand = token.substr(1);
        if (!operand.empty() && operand.back() == L'\'') operand.pop_back();
        text = true;
    } else {
        operand = getVariableValue(game, token);
        if (operand == variables::kMissing) return false;
    }
    const std::wstring current = getVariableValue(game, args.str(L"name"));
    if (current == variables::kMissing) return false;
    if (text) {
        if (op != L"+=") {
            NHelper::OutputDebugStringN(
                Severity::error,
                L"[CmdHandlers::ExecuteVar] ERROR: calculation:'%s' DOES NOT EXIST FOR STRINGS \n",
                op.c_str());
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
    if (!calculate(op, a, b, result)) return false;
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

Outcome evaluate(Game& game, const Args& args) {
    const std::wstring& op = args.str(L"op");
    const std::wstring& value = args.str(L"value");
    const std::wstring a = getVariableValue(game, args.str(L"name"));
    std::wstring c = variables::kMissing;
    if (a != variables::kMissing) {
        int32_t ignored = 0;
        if (NHelper::isNumber({value}, true) && NHelper::toInt(value, ignored))
            c = value;
        else if (value.size() > 1 && value.front() == L'\'' && value.back() == L'\'')
            c = value.substr(1, value.size() - 2);
        else
            c = getVariableValue(game, value);
    }
    if (a == variables::kMissing || c == variables::kMissing)
        return op == L"!=" ? Outcome::True : Outcome::False;
    int32_t x = 0;
    int32_t y = 0;
    if (number(a, x) && number(c, y)) return compareNumbers(op, x, y);
    if (op == L"==") return a == c ? Outcome::True : Outcome::False;
    if (op == L"!=") return a != c ? Outcome::True : Outcome::False;
    NHelper::OutputDebugStringN(Severity::error,
                                L"[CmdHandlers::ExecuteVarIf] ERROR: variables are not numbers. string "
                                L"comparison only valid for '==', '!=' \n");
    return Outcome::Error;
}

} // namespace

void ExecuteVar(Game& game, const Tokens& tokens) {
    if (!gameMode(game)) return;
    const Args args(game, L"var", tokens);
    if (!args.ok()) return;
    const std::wstring& name = args.str(L"name");
    NovelState& vars = *game.SysVars();
    vars.variables[name]; // the target exists (empty) from here on, whatever follows
    std::wstring value;
    const bool ok =
        args.str(L"op") == L"=" ? assignedValue(game, args, value) : compoundValue(game, args, value);
    if (!ok) return;
    vars.variables[name] = value;
    if (name.size() >= 2 && name[0] == L'*') variables::saveGlobalVariables(game);
}

// A line of 7 or 8 tokens has an else part without its target: --check reports it, and play still tests
// the condition and takes the jump when it holds (the first six tokens are read as a plain if), only the
// incomplete else part is ignored.
void ExecuteVarIf(Game& game, const Tokens& tokens) {
    if (!gameMode(game)) return;
    constexpr size_t kPlainIf = 6, kWithElse = 9;
    const bool elseIncomplete = tokens.size() > kPlainIf && tokens.size() < kWithElse;
    const Tokens plain(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(
                                                            elseIncomplete ? kPlainIf : tokens.size()));
    const Args args(game, L"if", plain);
    if (!args.ok()) return;
    const Outcome outcome = evaluate(game, args);
    if (outcome == Outcome::Error) return;
    if (outcome == Outcome::True) {
        goTo(game, args.str(L"script"), args.str(L"bookmark"));
        return;
    }
    if (args.has(L"else")) {
        goTo(game, args.str(L"elseScript"), args.str(L"elseBookmark"));
        return;
    }
    if (elseIncomplete) {
        NHelper::OutputDebugStringN(Severity::warning,
                                    L"[CmdHandlers::ExecuteVarIf] WARNING: else target incomplete, ignored. "
                                    L"tokens:%i \n",
                                    static_cast<int>(tokens.size()));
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
