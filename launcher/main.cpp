// The launcher is filled in with the engine lifecycle; until then it only says so.
#include <cstdio>

int main() {
    std::fputs("qlplay: the engine cannot run a game yet\n", stderr);
    return 1;
}
