// Which code a character is written in, and that decoded text always reads back as itself:
// a character with several codes takes its preferred code, except right behind a kept lead
// byte, where that code would pair with the kept byte.
#include <gtest/gtest.h>

#include <string>

#include "platform/cp932.h"

namespace vornik::platform {
namespace {

bool IsLead(int byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

TEST(Cp932Codes, WrittenBytesAreTheReadBytesButForCharactersWithSeveralCodes) {
  struct Case {
    const char* what;
    std::string read;
    std::string written;
  };
  const Case cases[] = {
      {"倞: the IBM code is preferred", "\xED\x5B", "\xFA\x77"},
      {"∵: the JIS code before NEC row 13", "\x87\x9A", "\x81\xE6"},
      {"∵ in its IBM code", "\xFA\x5B", "\x81\xE6"},
      {"a character with one code", "\x82\xA0", "\x82\xA0"},
      // The codes that the editor's counterparts of the em dash, the overline and the broken
      // bar are saved in.
      {"― (the em dash's counterpart)", "\x81\x5C", "\x81\x5C"},
      {"￣ (the overline's counterpart)", "\x81\x50", "\x81\x50"},
      {"￤ (the broken bar's counterpart) in its IBM code", "\xFA\x55", "\xFA\x55"},
      {"￤: the IBM code is preferred to the NEC-selected one", "\xEE\xFA", "\xFA\x55"},
      // 0xEE 0xED is no pair: 0xEE is kept alone. 0xFA 0x77 behind it would read as ￤ and
      // 'w', so 倞 keeps the code that does not pair.
      {"倞 behind a kept 0xEE", "\xEE\xED\x5B", "\xEE\xED\x5B"},
      // 0x81 0x81 and 0x81 0x87 are characters, 0x81 0xFA is none: of ∵'s three codes only
      // the IBM one may follow a kept 0x81.
      {"∵ behind a kept 0x81", "\x81\xFA\x5B", "\x81\xFA\x5B"},
      // ￢ behind a kept 0x81: 0x81 0xCA pairs; its other codes in order, 0xEE 0xF9 first.
      {"￢ behind a kept 0x81, first of its other codes", "\x81\xFA\x54", "\x81\xEE\xF9"},
      {"behind a kept byte that is no lead byte", "\x80\xED\x5B", "\x80\xFA\x77"},
      {"behind a whole character", "\x82\xA0\xED\x5B", "\x82\xA0\xFA\x77"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(UnicodeToCp932(Cp932ToUnicode(c.read)), c.written);
    EXPECT_EQ(Cp932ToUnicode(c.written), Cp932ToUnicode(c.read));
  }
}

// Every character that some lead byte and pair can make, behind every kept lead byte: what is
// written reads back as the same text. And all codes of one character are equally long, so
// byte positions do not depend on the code chosen.
TEST(Cp932Codes, DecodedTextReadsBackAsItselfBehindEveryLeadByte) {
  int failures = 0;
  for (int kept = 0x81; kept <= 0xFC && failures < 10; ++kept) {
    if (!IsLead(kept)) continue;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsLead(lead)) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        const std::string read{char(kept), char(lead), char(trail)};
        const std::u32string text = Cp932ToUnicode(read);
        const std::string written = UnicodeToCp932(text);
        if (Cp932ToUnicode(written) != text || written.size() != read.size()) {
          ADD_FAILURE() << testing::PrintToString(read) << " written as " << testing::PrintToString(written);
          ++failures;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vornik::platform
