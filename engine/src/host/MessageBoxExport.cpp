#include "platform/MessageBox.h"
#include "quillane/Engine.h"

QL_EXPORT void ShowMessageBoxN(const wchar_t* text, const wchar_t* caption) {
    qle::platform::showMessageBox(text ? text : L"", caption ? caption : L"");
}
