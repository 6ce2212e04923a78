// Code page 932 through tables built once from glibc's "CP932" converter (the Windows
// table). Bytes that form no character are kept as U+F700 + byte, so broken files survive.
#include "platform/cp932.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace vornik::platform {
namespace {

constexpr char32_t kNoCharacter = 0xFFFFFFFF;
constexpr uint16_t kNoBytes = 0xFFFF;  // 0xFF is no lead byte, so no pair can be 0xFFFF
constexpr char32_t kKeptByteBase = 0xF700;
constexpr char32_t kReplacement = 0xFFFD;

bool IsLeadByte(unsigned byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }
bool IsTrailByte(unsigned byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }
// Index of a lead byte in the pair table: 0x81-0x9F, then 0xE0-0xFC.
unsigned LeadIndex(unsigned lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 0x1F; }
constexpr unsigned kLeadCount = 0x1F + 0x1D;

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using Converter = std::unique_ptr<void, IconvCloser>;

Converter OpenConverter(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  return Converter(cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd);
}

// Converts the bytes as one unit: exactly one character out, or kNoCharacter.
char32_t DecodeWithIconv(void* cd, const unsigned char* bytes, size_t count) {
  iconv(static_cast<iconv_t>(cd), nullptr, nullptr, nullptr, nullptr);
  char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
  size_t inLeft = count;
  unsigned char out[8];
  char* outPtr = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof out;
  if (iconv(static_cast<iconv_t>(cd), &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) ||
      inLeft != 0 || sizeof out - outLeft != 4) {
    return kNoCharacter;
  }
  return char32_t(out[0]) | char32_t(out[1]) << 8 | char32_t(out[2]) << 16 | char32_t(out[3]) << 24;
}

// The converter's own choice of bytes for the character, or kNoBytes.
uint16_t EncodeWithIconv(void* cd, char32_t c) {
  iconv(static_cast<iconv_t>(cd), nullptr, nullptr, nullptr, nullptr);
  const unsigned char in[4] = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)};
  char* inPtr = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
  size_t inLeft = sizeof in;
  unsigned char out[4];
  char* outPtr = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof out;
  if (iconv(static_cast<iconv_t>(cd), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
    return kNoBytes;
  }
  const size_t written = sizeof out - outLeft;
  if (written == 1) return out[0];
  if (written == 2) return uint16_t(out[0] << 8 | out[1]);
  return kNoBytes;
}

struct Tables {
  std::array<char32_t, 256> single;                    // kNoCharacter: not a character alone
  std::array<std::array<char32_t, 256>, kLeadCount> pair;
  std::array<uint16_t, 0x10000> bytes;                 // per BMP character; kNoBytes: not held
  // The further codes of the characters that several codes decode to: (character, code),
  // sorted; the preferred code is in `bytes`.
  std::vector<std::pair<char32_t, uint16_t>> otherCodes;

  Tables() {
    single.fill(kNoCharacter);
    for (auto& row : pair) row.fill(kNoCharacter);
    bytes.fill(kNoBytes);
    const Converter decoder = OpenConverter("UTF-32LE", "CP932");
    const Converter encoder = OpenConverter("CP932", "UTF-32LE");
    if (!decoder || !encoder) {
      // Without the converter only ASCII is known; every other byte is kept as it is.
      for (unsigned b = 0; b < 0x80; ++b) single[b] = b;
    } else {
      for (unsigned b = 0; b < 256; ++b) {
        if (IsLeadByte(b)) continue;
        const unsigned char byte = static_cast<unsigned char>(b);
        single[b] = DecodeWithIconv(decoder.get(), &byte, 1);
      }
      for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLeadByte(lead)) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
          if (!IsTrailByte(trail)) continue;
          const unsigned char sequence[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
          pair[LeadIndex(lead)][trail] = DecodeWithIconv(decoder.get(), sequence, 2);
        }
      }
    }
    BuildReverse(encoder.get());
  }

  char32_t DecodePair(unsigned lead, unsigned trail) const {
    return IsTrailByte(trail) ? pair[LeadIndex(lead)][trail] : kNoCharacter;
  }

  // Only characters that some byte sequence decodes to are held, so whatever is held comes
  // back unchanged from a file. Where several sequences decode to one character, the
  // converter's own choice (the bytes Windows writes) wins; failing that, the lowest.
  void BuildReverse(void* encoder) {
    auto offer = [&](char32_t c, uint16_t sequence) {
      if (c >= 0x10000) return;
      if (bytes[c] == kNoBytes || sequence < bytes[c]) bytes[c] = sequence;
    };
    for (unsigned b = 0; b < 256; ++b) {
      if (single[b] != kNoCharacter) offer(single[b], uint16_t(b));
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsLeadByte(lead)) continue;
      for (unsigned trail = 0; trail < 256; ++trail) {
        const char32_t c = pair[LeadIndex(lead)][trail];
        if (c != kNoCharacter) offer(c, uint16_t(lead << 8 | trail));
      }
    }
    if (encoder != nullptr) {
      for (char32_t c = 0; c < 0x10000; ++c) {
        if (bytes[c] == kNoBytes) continue;
        const uint16_t preferred = EncodeWithIconv(encoder, c);
        if (preferred != kNoBytes && Decodes(preferred, c)) bytes[c] = preferred;
      }
    }
    // The kept bytes: every byte that decoding can leave standing alone.
    for (unsigned b = 0; b < 256; ++b) {
      if (single[b] == kNoCharacter) bytes[kKeptByteBase + b] = uint16_t(b);
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsLeadByte(lead)) continue;
      for (unsigned trail = 0; trail < 256; ++trail) {
        const char32_t c = pair[LeadIndex(lead)][trail];
        const auto sequence = uint16_t(lead << 8 | trail);
        if (c < 0x10000 && bytes[c] != sequence) otherCodes.emplace_back(c, sequence);
      }
    }
    std::sort(otherCodes.begin(), otherCodes.end());
  }

  // The code of the character written behind `previous`. Behind a kept lead byte, a code
  // whose first byte forms a pair with it would read back as other characters: there the
  // character takes the first of its other codes that does not, so the text reads back as
  // it was. Every other character, and every character without such a code, takes the code
  // in `bytes`.
  uint16_t CodeBehind(char32_t previous, char32_t c) const {
    const uint16_t preferred = c < 0x10000 ? bytes[c] : kNoBytes;
    if (preferred == kNoBytes || !PairsBehind(previous, preferred)) return preferred;
    for (auto other = std::lower_bound(otherCodes.begin(), otherCodes.end(), std::pair<char32_t, uint16_t>(c, 0));
         other != otherCodes.end() && other->first == c; ++other) {
      if (!PairsBehind(previous, other->second)) return other->second;
    }
    return preferred;
  }

  bool PairsBehind(char32_t previous, uint16_t sequence) const {
    if (previous < kKeptByteBase || previous > kKeptByteBase + 0xFF) return false;
    const unsigned lead = previous - kKeptByteBase;
    const unsigned first = sequence < 0x100 ? sequence : unsigned(sequence >> 8);
    return IsLeadByte(lead) && DecodePair(lead, first) != kNoCharacter;
  }

  bool Decodes(uint16_t sequence, char32_t c) const {
    if (sequence < 0x100) return single[sequence] == c;
    const unsigned lead = sequence >> 8;
    return IsLeadByte(lead) && DecodePair(lead, sequence & 0xFF) == c;
  }
};

const Tables& TheTables() {
  static const Tables tables;  // built on first use, thread-safe
  return tables;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Strict UTF-8: overlong forms, surrogates and values beyond U+10FFFF give U+FFFD, one per
// byte that starts no valid sequence.
std::u32string DecodeUtf8(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      out += lead;
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, c = lead & 0x07, minimum = 0x10000;
    }
    bool valid = length != 0 && i + length <= utf8.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      valid = (next & 0xC0) == 0x80;
      c = c << 6 | (next & 0x3F);
    }
    if (valid && c >= minimum && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) {
      out += c;
      i += length;
    } else {
      out += kReplacement;
      ++i;
    }
  }
  return out;
}

}  // namespace

std::u32string Cp932ToUnicode(std::string_view cp932) {
  const Tables& tables = TheTables();
  std::u32string out;
  out.reserve(cp932.size());
  size_t i = 0;
  while (i < cp932.size()) {
    const auto byte = static_cast<unsigned char>(cp932[i]);
    if (IsLeadByte(byte) && i + 1 < cp932.size()) {
      const char32_t c = tables.DecodePair(byte, static_cast<unsigned char>(cp932[i + 1]));
      if (c != kNoCharacter) {
        out += c;
        i += 2;
        continue;
      }
    }
    // A lead byte without a valid trail keeps only itself; the next byte is read anew.
    const char32_t c = tables.single[byte];
    out += c != kNoCharacter ? c : kKeptByteBase + byte;
    ++i;
  }
  return out;
}

std::string UnicodeToCp932(std::u32string_view text) {
  const Tables& tables = TheTables();
  std::string out;
  out.reserve(text.size() * 2);
  char32_t previous = 0;
  for (const char32_t c : text) {
    const uint16_t sequence = tables.CodeBehind(previous, c);
    previous = c;
    if (sequence == kNoBytes) {
      out += '?';
    } else if (sequence < 0x100) {
      out += static_cast<char>(sequence);
    } else {
      out += static_cast<char>(sequence >> 8);
      out += static_cast<char>(sequence & 0xFF);
    }
  }
  return out;
}

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size() * 3 / 2);
  for (const char32_t c : Cp932ToUnicode(cp932)) AppendUtf8(out, c);
  return out;
}

std::string Utf8ToCp932(std::string_view utf8) { return UnicodeToCp932(DecodeUtf8(utf8)); }

bool IsCp932Character(char32_t c) { return Cp932ByteLength(c) != 0; }

int Cp932ByteLength(char32_t c) {
  if (c >= 0x10000) return 0;
  const uint16_t sequence = TheTables().bytes[c];
  return sequence == kNoBytes ? 0 : sequence < 0x100 ? 1 : 2;
}

}  // namespace vornik::platform
