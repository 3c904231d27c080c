// The gamepad: its buttons and its d-pad and left stick, mapped to the focus, the continue action, the right
// click and the reading methods. The map can be changed in Config.xml's GameSettings (docs/scripting.md).
#include <algorithm>
#include <array>
#include <string>

#include <SFML/Window/Joystick.hpp>

#include "play/Focus.h"
#include "play/Input.h"
#include "services/ConfigStore.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle::play {

namespace {

enum class PadAction : uint8_t { activate, back, menu, autoRead, skip, count };

struct PadBinding {
    const char* setting;
    unsigned button; // the usual Linux driver's numbering of an Xbox-style pad
};

constexpr std::array<PadBinding, static_cast<size_t>(PadAction::count)> kBindings = {{
    {"padActivate", 0}, // A
    {"padBack", 1},     // B
    {"padMenu", 7},     // Start
    {"padAuto", 4},     // left shoulder
    {"padSkip", 5},     // right shoulder
}};

// The button a GameSettings attribute names, or the default when it is absent or not a button number.
unsigned boundButton(const PadBinding& binding) {
    std::string text;
    config::readGameSettingText(binding.setting, text);
    int32_t number = -1;
    if (text.empty() || !NHelper::quietInt(NHelper::s2ws(text), number, false) || number < 0 ||
        number >= static_cast<int32_t>(sf::Joystick::ButtonCount))
        return binding.button;
    return static_cast<unsigned>(number);
}

void toggleReading(Game& game, ReadMethod method, const wchar_t* name) {
    NovelState* vars = game.SysVars();
    if (!vars) return;
    vars->textReadMethod = vars->textReadMethod == method ? ReadMethod::manual : method;
    NHelper::OutputDebugStringN(Severity::info, L"[Gamepad] %s reading %s \n", name,
                                vars->textReadMethod == method ? L"on" : L"off");
}

void runAction(Game& game, PadAction action) {
    switch (action) {
    case PadAction::activate:
        if (activateFocus(game)) return;
        continueByKey(game); // as the return key: its key first, then its character
        endTextInputByPad(game);
        return;
    case PadAction::back:
        if (!dismissFocusRing(game)) rightClickAction(game, false);
        return;
    case PadAction::menu:
        rightClickAction(game, false);
        return;
    case PadAction::autoRead:
        toggleReading(game, ReadMethod::automatic, L"auto");
        return;
    case PadAction::skip:
        toggleReading(game, ReadMethod::skip, L"skip");
        return;
    default:
        return;
    }
}

void onButton(Game& game, unsigned pad, unsigned button) {
    NHelper::OutputDebugStringN(Severity::info, L"\nINPUT GAMEPAD %u BUTTON %u \n", pad, button);
    for (size_t i = 0; i < kBindings.size(); ++i)
        if (boundButton(kBindings[i]) == button) {
            runAction(game, static_cast<PadAction>(i));
            return;
        }
}

// A direction counts once when an axis passes half its travel, not again until it comes back: a held
// stick moves the focus one step.
constexpr float kPressed = 50.f;
constexpr float kReleased = 30.f;
struct AxisSidePart {
    std::array<std::array<int8_t, sf::Joystick::AxisCount>, sf::Joystick::Count> value{};
};
std::array<std::array<int8_t, sf::Joystick::AxisCount>, sf::Joystick::Count>& axisSideOf(Game& game) {
    return game.part<AxisSidePart>().value;
}

bool dpadInverted() {
    std::string text;
    config::readGameSettingText("padDpadInvertY", text);
    return text == "on";
}

void onAxis(Game& game, unsigned pad, sf::Joystick::Axis axis, float position) {
    const bool horizontal = axis == sf::Joystick::X || axis == sf::Joystick::PovX;
    if (!horizontal && axis != sf::Joystick::Y && axis != sf::Joystick::PovY) return;
    if (pad >= sf::Joystick::Count) return;
    int8_t& side = axisSideOf(game)[pad][axis];
    const float magnitude = position < 0 ? -position : position;
    if (magnitude < kReleased) side = 0;
    if (magnitude < kPressed || side != 0) return;
    side = position < 0 ? -1 : 1;
    // The stick and the Linux driver's d-pad report down as positive; a pad whose d-pad says otherwise
    // is turned round by padDpadInvertY.
    const int towards = axis == sf::Joystick::PovY && dpadInverted() ? -side : side;
    FocusMove move = horizontal ? (towards < 0 ? FocusMove::left : FocusMove::right)
                                : (towards < 0 ? FocusMove::up : FocusMove::down);
    if (horizontal && stepFocusedSlider(game, towards)) return;
    moveFocus(game, move);
}

} // namespace

void UpdateGamepad(Game& game, const sf::Event& event) {
    NovelState* vars = game.SysVars();
    if (!vars || !vars->gameMode) return;
    switch (event.type) {
    case sf::Event::JoystickButtonPressed:
        onButton(game, event.joystickButton.joystickId, event.joystickButton.button);
        return;
    case sf::Event::JoystickMoved:
        onAxis(game, event.joystickMove.joystickId, event.joystickMove.axis, event.joystickMove.position);
        return;
    case sf::Event::JoystickConnected:
    case sf::Event::JoystickDisconnected:
        NHelper::OutputDebugStringN(
            Severity::info, L"[Gamepad] pad %u %s \n", event.joystickConnect.joystickId,
            event.type == sf::Event::JoystickConnected ? L"plugged in" : L"unplugged");
        if (event.joystickConnect.joystickId < sf::Joystick::Count)
            axisSideOf(game)[event.joystickConnect.joystickId] = {};
        return;
    default:
        return;
    }
}

} // namespace qle::play
