#pragma once
// Placeholder until the command vocabulary lands.
namespace qle {
class NovelCommands {};
} // namespace qle
