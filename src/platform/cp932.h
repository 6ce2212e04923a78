// Code page 932 (the Windows Shift-JIS table) to and from UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vornik::platform {

// Decodes CP932 bytes. A byte or pair that the table does not map is kept as the private
// character U+F700 + byte, which Utf8ToCp932 turns back into that byte, so text read from a
// file with broken sequences survives a round trip unchanged.
std::u32string Cp932ToUnicode(std::string_view cp932);
// Unmappable characters become '?'. A character that several codes decode to is written in
// its preferred code, the one Windows' own conversion writes; only right behind a kept lead
// byte, where that code would pair with the kept byte, it is written in one of its other
// codes that does not. So whatever text Cp932ToUnicode gave is written as bytes that decode
// to that text again.
std::string UnicodeToCp932(std::u32string_view text);
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

// Whether CP932 holds the character (the kept-byte characters above count as held).
bool IsCp932Character(char32_t c);
// Bytes the character takes in CP932: 1 or 2 (0 when it cannot be held).
int Cp932ByteLength(char32_t c);

}  // namespace vornik::platform
