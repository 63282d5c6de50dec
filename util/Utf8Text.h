// The UTF-8 check shared by the table component and the stored-text rule.
#pragma once

#include <string_view>

// Valid UTF-8 (ASCII included): no overlong forms, surrogates or code points past U+10FFFF.
bool IsUtf8Text(std::string_view text);
