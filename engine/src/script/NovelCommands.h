#pragma once
// Placeholder until the command vocabulary lands. The constructor reads the game's command file.
namespace qle {
class NovelCommands {
public:
    NovelCommands() = default;
};
} // namespace qle
