#pragma once
// Script key names ("a", "space", "f1", "l.click", ...) and their codes: keyboard codes are the window
// library's key numbers; mouse codes are 0 left, 1 right, 2 wheel up, 3 wheel down.
#include <cstdint>
#include <string>

namespace qle {

// Script key names to key codes; -1 for an unknown name.
int32_t keyboardKeyCode(const std::wstring& name);
// "l.click" 0, "r.click" 1, "wheel.up" 2, "wheel.down" 3; -1 otherwise.
int32_t mouseKeyCode(const std::wstring& name);
// The first name of a code, "" when it has none.
std::wstring keyNameOf(int32_t code, bool isMouse);

} // namespace qle
