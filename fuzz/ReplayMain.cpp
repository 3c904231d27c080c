// Replays a fuzz target's corpus in an ordinary build: every file of the folders (or files) named on the
// command line goes through LLVMFuzzerTestOneInput once, in name order. The corpus holds the seeds and
// every input that once crashed, hung, leaked or blew up memory, so the normal test run sees each of them
// again. Exit 77 (skipped) when the target needs a display and none is set.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));
// Targets that draw define this as true.
extern "C" bool qlfuzzNeedsDisplay() __attribute__((weak));
// Shuts the engine down (targets that started one).
extern "C" void qlfuzzShutdown() __attribute__((weak));

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (qlfuzzNeedsDisplay && qlfuzzNeedsDisplay()) {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            std::fprintf(stderr, "skipped: this target needs an X display (run under xvfb-run)\n");
            return 77;
        }
    }
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg = fs::absolute(argv[i]); // the targets change the current directory
        if (fs::is_directory(arg)) {
            for (const auto& entry : fs::directory_iterator(arg))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        } else {
            inputs.push_back(arg);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs: name corpus folders or files\n");
        return 2;
    }
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    for (const fs::path& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", input.c_str());
            return 2;
        }
        const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replaying %s (%zu bytes)\n", input.c_str(), data.size());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    }
    if (qlfuzzShutdown) qlfuzzShutdown();
    std::fprintf(stderr, "replayed %zu inputs\n", inputs.size());
    return 0;
}
