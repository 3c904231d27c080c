#include "platform/CrashHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <ctime>

namespace qle::platform {
namespace {
constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL};
constexpr size_t kPathMax = 4096;
constexpr int kMaxFrames = 64;

// Everything the handler needs is prepared at install time: inside a signal handler only
// async-signal-safe calls are allowed, so no allocation and no stdio.
char g_reportPath[kPathMax];
char g_logPath[kPathMax];
std::atomic<bool> g_installed{false};
std::atomic<bool> g_handling{false};

void writeAll(int fd, const char* text, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n <= 0) return;
        text += n;
        size -= static_cast<size_t>(n);
    }
}
void writeText(int fd, const char* text) {
    writeAll(fd, text, std::strlen(text));
}

void writeNumber(int fd, unsigned long long value, unsigned base) {
    char digits[32];
    size_t n = 0;
    do {
        digits[n++] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value && n < sizeof digits);
    char out[34];
    size_t k = 0;
    if (base == 16) out[k++] = '0', out[k++] = 'x';
    while (n)
        out[k++] = digits[--n];
    writeAll(fd, out, k);
}

const char* signalName(int sig) {
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV (invalid memory access)";
    case SIGABRT:
        return "SIGABRT (abort)";
    case SIGFPE:
        return "SIGFPE (arithmetic error)";
    case SIGBUS:
        return "SIGBUS (bus error)";
    case SIGILL:
        return "SIGILL (illegal instruction)";
    default:
        return "unknown signal";
    }
}

void writeReport(int fd, int sig, const siginfo_t* info) {
    writeText(fd, "Quillane crash report\nsignal: ");
    writeNumber(fd, static_cast<unsigned>(sig), 10);
    writeText(fd, " ");
    writeText(fd, signalName(sig));
    writeText(fd, "\nfault address: ");
    writeNumber(fd, reinterpret_cast<unsigned long long>(info ? info->si_addr : nullptr), 16);
    writeText(fd, "\ntime (unix): ");
    writeNumber(fd, static_cast<unsigned long long>(time(nullptr)), 10);
    writeText(fd, "\ndebug log: ");
    writeText(fd, g_logPath);
    writeText(fd, "\nbacktrace:\n");
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, count, fd);
}

void onCrash(int sig, siginfo_t* info, void*) {
    // A second fault while reporting (or a crash on another thread at the same time) just dies.
    if (!g_handling.exchange(true)) {
        const int fd = ::open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            writeReport(fd, sig, info);
            ::close(fd);
        }
        writeText(2, "\n[CrashHandler] the engine crashed; report written to ");
        writeText(2, g_reportPath);
        writeText(2, "\n");
    }
    // SA_RESETHAND restored the default action; the signal is delivered again when the handler returns.
    signal(sig, SIG_DFL);
    raise(sig);
}

bool copyPath(char* into, const std::string& path) {
    if (path.size() >= kPathMax) return false;
    std::memcpy(into, path.c_str(), path.size() + 1);
    return true;
}

// The handler's stack. Held here rather than only by the kernel, so a leak checker at exit sees it in use.
char* g_alternateStack = nullptr;

void installAlternateStack() {
    // A stack overflow leaves no stack for the handler; it runs on this one instead. Never freed: the
    // handlers stay installed for the life of the process.
    static const size_t size = static_cast<size_t>(SIGSTKSZ) * 4 + 65536;
    stack_t stack{};
    g_alternateStack = new char[size];
    stack.ss_sp = g_alternateStack;
    stack.ss_size = size;
    sigaltstack(&stack, nullptr);
}
} // namespace

bool installCrashHandler(const std::string& debugLogPath) {
    if (g_installed.exchange(true)) return false;
    const size_t slash = debugLogPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : debugLogPath.substr(0, slash + 1);
    if (!copyPath(g_logPath, debugLogPath) || !copyPath(g_reportPath, folder + "crash.txt")) {
        copyPath(g_logPath, "(path too long)");
        copyPath(g_reportPath, "crash.txt");
    }
    // backtrace() loads its unwinder on first use, which is not safe inside a handler: load it now.
    void* warmUp[1];
    backtrace(warmUp, 1);
    installAlternateStack();
    struct sigaction action {};
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals)
        sigaction(sig, &action, nullptr);
    return true;
}

std::string crashReportPath() {
    return g_installed ? std::string(g_reportPath) : std::string();
}

} // namespace qle::platform
