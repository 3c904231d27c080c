#pragma once
// Whether OpenGL can be used on the X display without a window: the script check compiles shaders then.
// The graphics library ends the process when it cannot open the display and crashes when the server has
// no GLX, so both are asked first.
#include <string>

namespace qle::platform {

// True when the display opens and its server offers GLX; otherwise reason says what is missing.
bool glxAvailable(std::string& reason);

} // namespace qle::platform
