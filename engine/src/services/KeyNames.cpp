// Script key names and the window library's key numbers, shared by the keyTrigger command and input.
#include "services/KeyNames.h"

#include <SFML/Window/Keyboard.hpp>

namespace qle {

namespace {

// A script name paired with its code. Each table is searched in order, and a code's first entry is
// the name keyNameOf gives back.
struct KeyName {
    const wchar_t* name;
    int32_t code;
};

constexpr KeyName kMouseNames[] = {{L"l.click", 0}, {L"r.click", 1}, {L"wheel.up", 2}, {L"wheel.down", 3}};

// Letters, digits and F-keys are generated; the rest are listed.
constexpr KeyName kKeyboardNames[] = {
    {L"esc", sf::Keyboard::Escape},     {L"ctrl", sf::Keyboard::LControl}, {L"shift.l", sf::Keyboard::LShift},
    {L"shift.r", sf::Keyboard::RShift}, {L"space", sf::Keyboard::Space},   {L"+", sf::Keyboard::Add},
    {L"-", sf::Keyboard::Subtract},     {L"*", sf::Keyboard::Multiply},    {L"/", sf::Keyboard::Divide},
    {L"left", sf::Keyboard::Left},      {L"right", sf::Keyboard::Right},   {L"up", sf::Keyboard::Up},
    {L"down", sf::Keyboard::Down},
};
// keyboardKeyCode and keyNameOf compute letters, digits and F-keys from these positions rather
// than listing them: 'a' is 0, '0' is 26, F1 is 85.
static_assert(sf::Keyboard::A == 0 && sf::Keyboard::Num0 == 26 && sf::Keyboard::Escape == 36 &&
                  sf::Keyboard::RShift == 42 && sf::Keyboard::Space == 57 && sf::Keyboard::Enter == 58 &&
                  sf::Keyboard::Add == 67 && sf::Keyboard::Down == 74 && sf::Keyboard::F1 == 85,
              "script key codes are the window library's key numbers");

} // namespace

int32_t keyboardKeyCode(const std::wstring& name) {
    // One lowercase letter gives 0..25 ("z" is 25); one digit gives 26..35 ("0" is 26).
    if (name.size() == 1 && name[0] >= L'a' && name[0] <= L'z') return name[0] - L'a';
    if (name.size() == 1 && name[0] >= L'0' && name[0] <= L'9') return 26 + (name[0] - L'0');
    if ((name.size() == 2 || name.size() == 3) && name[0] == L'f') {
        int32_t n = 0;
        for (size_t i = 1; i < name.size(); ++i) {
            if (name[i] < L'0' || name[i] > L'9') return -1;
            n = n * 10 + (name[i] - L'0');
        }
        // Accepts f1..f12 with no leading zero: "f9" is 93, while "f0", "f01" and "f13" are -1; a
        // non-digit after the "f" ("fx") returns -1 in the loop.
        if (n >= 1 && n <= 12 && name[1] != L'0') return sf::Keyboard::F1 + n - 1;
        return -1;
    }
    // Everything else needs an exact, case-sensitive match, so "Space" and "ESC" are unknown (-1).
    for (const KeyName& key : kKeyboardNames)
        if (name == key.name) return key.code;
    return -1;
}

int32_t mouseKeyCode(const std::wstring& name) {
    for (const KeyName& key : kMouseNames)
        if (name == key.name) return key.code;
    return -1;
}

std::wstring keyNameOf(int32_t code, bool isMouse) {
    if (isMouse) {
        for (const KeyName& key : kMouseNames)
            if (key.code == code) return key.name;
        return L"";
    }
    // Reverses keyboardKeyCode's arithmetic; F1..F12 subtract 84, so 96 gives "f12". Codes in no
    // range and no table, such as Enter, give an empty name.
    if (code >= 0 && code <= 25) return std::wstring(1, static_cast<wchar_t>(L'a' + code));
    if (code >= 26 && code <= 35) return std::wstring(1, static_cast<wchar_t>(L'0' + code - 26));
    if (code >= sf::Keyboard::F1 && code <= sf::Keyboard::F12) return L"f" + std::to_wstring(code - 84);
    for (const KeyName& key : kKeyboardNames)
        if (key.code == code) return key.name;
    return L"";
}

} // namespace qle
