// The editor's input filter: CP932 counterparts, and the characters that stay out.
#include "platform/internal/editor_input_filter.h"

#include <QList>

#include "platform/cp932.h"

namespace vornik::platform::internal {
namespace {

struct Counterpart {
  char32_t from;
  char32_t to;
};

// Characters that other tables (JIS X 0208 as Unicode, Latin-1) give for what CP932
// holds under another code point: each goes in as the character that CP932 reads its code
// as (the code in the comment).
constexpr Counterpart kCounterparts[] = {
    {U'\u301C', U'\uFF5E'},  // WAVE DASH: FULLWIDTH TILDE, 0x8160
    {U'\u2016', U'\u2225'},  // DOUBLE VERTICAL LINE: PARALLEL TO, 0x8161
    {U'\u2212', U'\uFF0D'},  // MINUS SIGN: FULLWIDTH HYPHEN-MINUS, 0x817C
    {U'\u2014', U'\u2015'},  // EM DASH: HORIZONTAL BAR, 0x815C
    {U'\u203E', U'\uFFE3'},  // OVERLINE: FULLWIDTH MACRON, 0x8150
    {U'\u00A2', U'\uFFE0'},  // CENT SIGN: FULLWIDTH CENT SIGN, 0x8191
    {U'\u00A3', U'\uFFE1'},  // POUND SIGN: FULLWIDTH POUND SIGN, 0x8192
    {U'\u00AC', U'\uFFE2'},  // NOT SIGN: FULLWIDTH NOT SIGN, 0x81CA
    {U'\u00A6', U'\uFFE4'},  // BROKEN BAR: FULLWIDTH BROKEN BAR, 0xFA55
    {U'\u00A5', U'\\'},      // YEN SIGN: the byte 0x5C, where CP932 keeps the yen sign of JIS X 0201
};

// The spaces of other widths that text copied from web pages holds where it had spaces (the
// no-break space above all): a program needs them as the space between its words.
bool IsOtherSpace(char32_t c) {
  return c == U'\u00A0' || (c >= U'\u2000' && c <= U'\u200A') || c == U'\u202F' || c == U'\u205F';
}

// Tab and the line breaks are the only control characters that a program file holds as
// text; a NUL or a Ctrl-Z would end the text when the file is loaded again, and DEL is no
// character of a program either.
bool IsRefusedControl(char32_t c) { return (c < 0x20 && c != U'\t' && c != U'\n' && c != U'\r') || c == 0x7F; }

// The private characters that stand for the bytes a loaded file holds outside any character
// (see Cp932ToUnicode). Entered from outside, one would be saved as that raw byte, which
// joins the next byte into a character that nobody typed.
bool IsKeptByteCharacter(char32_t c) { return c >= 0xF700 && c <= 0xF7FF; }

}  // namespace

char32_t EditorInputCharacter(char32_t c) {
  if (IsRefusedControl(c) || IsKeptByteCharacter(c)) return 0;
  if (c == U'\u2028' || c == U'\u2029') return U'\n';
  if (IsOtherSpace(c)) return U' ';
  for (const Counterpart& counterpart : kCounterparts) {
    if (counterpart.from == c) {
      c = counterpart.to;
      break;
    }
  }
  return IsCp932Character(c) ? c : 0;
}

EditorInput FilterEditorInput(const QString& text) {
  EditorInput input;
  input.text.reserve(text.size());
  for (const char32_t c : text.toUcs4()) {  // a lone surrogate arrives as U+FFFD
    const char32_t entered = EditorInputCharacter(c);
    if (entered == 0) {
      input.leftOut = true;
    } else {
      input.text += QChar(char16_t(entered));  // CP932 holds characters of the BMP only
    }
  }
  return input;
}

}  // namespace vornik::platform::internal
