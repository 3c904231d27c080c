#pragma once
// A stand-in for the running game as the log sees it (novel state, logging switch, mode, script position),
// installed through the same hooks the services layer uses.
#include <string>

#include "support/LogContext.h"

namespace qltest {

struct LogTestGame {
    static inline bool novelState = false;
    static inline bool loggingEnabled = true;
    static inline bool gameMode = false;
    static inline bool hasParser = true;
    static inline std::wstring script = L"Scripts/start.txt";
    static inline int line = 12;

    static void install() {
        qle::LogContext ctx;
        ctx.hasNovelState = [] { return novelState; };
        ctx.loggingEnabled = [] { return loggingEnabled; };
        ctx.gameMode = [] { return gameMode; };
        ctx.scriptPosition = [](std::wstring& name, int& lineNo) {
            if (!hasParser) return false;
            name = script;
            lineNo = line;
            return true;
        };
        ctx.mainParserLine = [] { return hasParser ? line : -1; };
        qle::setLogContext(ctx);
    }
};

} // namespace qltest
