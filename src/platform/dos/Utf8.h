// UTF-8, the text of terminals, desktops, browsers and the command line, one code point
// at a time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dos {

// The code point that starts at `pos`, moving `pos` past it. A byte that starts no whole
// sequence (a stray continuation byte, a sequence cut short or broken, an overlong form,
// a surrogate half, a value past U+10FFFF) gives nothing and moves `pos` on by that one
// byte.
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& pos);
// The one code point that `text` holds; empty when it holds none or more than one.
std::optional<char32_t> SingleCodePoint(std::string_view text);
void AppendUtf8(std::string& out, char32_t codepoint);

}  // namespace dos
