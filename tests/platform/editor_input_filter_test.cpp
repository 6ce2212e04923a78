// The editor's input filter: CP932 counterparts and the bytes they are saved as, the spaces
// of web pages, the control characters that stay out, and whole texts with characters that
// stay out.
#include "platform/internal/editor_input_filter.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>

#include "platform/cp932.h"

namespace vornik::platform::internal {
namespace {

TEST(EditorInputFilter, CharactersEnterAsTheirCp932CounterpartsAndAreSavedAsItsBytes) {
  struct Case {
    char32_t typed;
    char32_t entered;
    std::string saved;
  };
  const Case cases[] = {
      {U'\u301C', U'\uFF5E', "\x81\x60"},  // wave dash, as Linux input methods give "〜"
      {U'\u2016', U'\u2225', "\x81\x61"},  {U'\u2212', U'\uFF0D', "\x81\x7C"},
      {U'\u00A2', U'\uFFE0', "\x81\x91"},  {U'\u00A3', U'\uFFE1', "\x81\x92"},
      {U'\u00AC', U'\uFFE2', "\x81\xCA"},  {U'\u00A5', U'\\', "\x5C"},
      // Where the JIS and the Microsoft tables differ: em dash, broken bar, overline.
      {U'\u2014', U'\u2015', "\x81\x5C"},  {U'\u00A6', U'\uFFE4', "\xFA\x55"},
      {U'\u203E', U'\uFFE3', "\x81\x50"},
      // Spaces of other widths, as web pages give them: the space.
      {U'\u00A0', U' ', " "},              {U'\u2000', U' ', " "},
      {U'\u2005', U' ', " "},              {U'\u200A', U' ', " "},
      {U'\u202F', U' ', " "},              {U'\u205F', U' ', " "},
      {U'\u3000', U'\u3000', "\x81\x40"},  // the ideographic space is a character of CP932
      // What CP932 holds goes in as it is.
      {U'\uFF5E', U'\uFF5E', "\x81\x60"},  {U'A', U'A', "A"},
      {U'\uFF71', U'\uFF71', "\xB1"},      {U'\u6F22', U'\u6F22', "\x8A\xBF"},  // ｱ 漢
      {U'\uE000', U'\uE000', "\xF0\x40"},  {U'~', U'~', "~"},
  };
  for (const Case& c : cases) {
    const char32_t entered = EditorInputCharacter(c.typed);
    EXPECT_EQ(entered, c.entered) << std::hex << unsigned(c.typed);
    EXPECT_EQ(UnicodeToCp932(std::u32string(1, entered)), c.saved) << std::hex << unsigned(c.typed);
    // What goes in is what the saved code reads back as.
    EXPECT_EQ(Cp932ToUnicode(c.saved), std::u32string(1, entered)) << std::hex << unsigned(c.typed);
  }
}

TEST(EditorInputFilter, ControlCharactersOtherThanTabAndLineBreaksStayOut) {
  for (char32_t c = 0; c < 0x20; ++c) {
    const bool kept = c == U'\t' || c == U'\n' || c == U'\r';
    EXPECT_EQ(EditorInputCharacter(c), kept ? c : 0) << unsigned(c);
  }
  EXPECT_EQ(EditorInputCharacter(U'\u007F'), 0u);  // DEL, though a file may hold the byte
  // The line and paragraph separators of pasted paragraphs are line breaks.
  EXPECT_EQ(EditorInputCharacter(U'\u2028'), U'\n');
  EXPECT_EQ(EditorInputCharacter(U'\u2029'), U'\n');
  // C1 controls (CP932 holds none), and what CP932 cannot hold and has no counterpart for.
  // Zero-width spaces and joiners are no spaces between words.
  for (const char32_t c : {U'\u0080', U'\u0085', U'\u009F', U'\u20AC', U'\u200B', U'\u200D', U'\u2060', U'\uFEFF',
                           U'\uFFFD', U'\U0001F600'}) {
    EXPECT_EQ(EditorInputCharacter(c), 0u) << std::hex << unsigned(c);
  }
}

// U+F700 + byte stands for a byte kept from a loaded file and is saved as that raw byte:
// entered from outside, U+F781 before '@' would save as 0x81 0x40, the ideographic space.
TEST(EditorInputFilter, TheCharactersOfKeptBytesStayOut) {
  for (const char32_t c : {U'\uF700', U'\uF741', U'\uF781', U'\uF7FC', U'\uF7FF'}) {
    EXPECT_EQ(EditorInputCharacter(c), 0u) << std::hex << unsigned(c);
  }
  // The last character of the user-defined area below them is a character as any.
  EXPECT_EQ(EditorInputCharacter(U'\uE757'), U'\uE757');
  const EditorInput input = FilterEditorInput(QStringLiteral("\uF781@a\x7F" "b"));
  EXPECT_EQ(input.text, QStringLiteral("@ab"));
  EXPECT_TRUE(input.leftOut);
}

TEST(EditorInputFilter, TextsKeepWhatCanGoInInOrder) {
  struct Case {
    QString text;
    QString entered;
    bool leftOut;
  };
  const Case cases[] = {
      {QStringLiteral("seta 1 ; 〜\r\nledon"), QStringLiteral("seta 1 ; ～\r\nledon"), false},
      {QStringLiteral("ledon\x1A\r\nend"), QStringLiteral("ledon\r\nend"), true},  // Ctrl-Z ends a loaded file
      {QChar(0) + QStringLiteral("x"), QStringLiteral("x"), true},
      {QStringLiteral("a\U0001F600b"), QStringLiteral("ab"), true},                  // a surrogate pair is one character
      {QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"), QStringLiteral("ab"), true},  // a lone surrogate stays out
      {QStringLiteral("\u00A5100\u2028\u20AC"), QStringLiteral("\\100\n"), true},
      {QStringLiteral("\u20AC\x01"), QString(), true},
      {QStringLiteral("mtr\u00A03\u20023"), QStringLiteral("mtr 3 3"), false},  // copied from a web page
      {QString(), QString(), false},
  };
  for (const Case& c : cases) {
    const EditorInput input = FilterEditorInput(c.text);
    EXPECT_EQ(input.text, c.entered) << c.text.toStdString();
    EXPECT_EQ(input.leftOut, c.leftOut) << c.text.toStdString();
  }
}

}  // namespace
}  // namespace vornik::platform::internal
