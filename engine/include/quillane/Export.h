#pragma once
// The one export macro: every other symbol of libEngine.so is hidden.
#define QL_EXPORT extern "C" __attribute__((visibility("default")))
