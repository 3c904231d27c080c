#pragma once
// The one export macro: every other symbol of libEngine.so is hidden.
#define QL_EXPORT extern "C" __attribute__((visibility("default")))
// The one exported class (the movie player): its members keep default visibility.
#define QL_CLASS_EXPORT __attribute__((visibility("default")))
