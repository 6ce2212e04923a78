// The optical transfer signal: the translated program as a sequence of black and white
// elements. Two lead-in elements, then every word (two header words, the count, the code
// words, their checksum) as a start element, its 13 low bits and an end marker, then two
// lead-out elements.
#include "window/transfer_stream.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "window/window_context.h"

namespace vornik {
namespace {

constexpr uint16_t kHeaderWord0 = 0x0536;
constexpr uint16_t kHeaderWord1 = 0x0E74;
constexpr int kBitsPerWord = 13;
constexpr int kElementsPerWord = kBitsPerWord + 2;  // start element, bits, end marker

}  // namespace

void EncodeTransferStream(WindowContext& context) {
  // A successful translation leaves 0 to 127 words; the clamp only keeps the stream
  // inside its 1984 places should the count ever be out of that range.
  const int32_t n = std::clamp<int32_t>(context.translator.wordCount, 0, kMaxCodeWords);
  const LineTable& table = context.lineTable;

  // The word sequence: header, count, code words in code order, checksum.
  std::vector<uint16_t> words;
  words.reserve(static_cast<size_t>(n) + 4);
  words.push_back(kHeaderWord0);
  words.push_back(kHeaderWord1);
  words.push_back(static_cast<uint16_t>(n));
  uint16_t checksum = 0;
  for (int32_t i = 0; i < n; ++i) {
    const auto code = static_cast<uint16_t>(table.lines[table.codeToLine[i]].code);
    words.push_back(code);
    checksum ^= code;
  }
  words.push_back(checksum);

  TransferStream& stream = context.transferStream;
  stream.length = (n + 4) * kElementsPerWord + 4;
  auto& elements = stream.elements;
  size_t at = 0;
  elements[at++] = kElementBlack;
  elements[at++] = kElementBlack;
  for (const uint16_t word : words) {
    elements[at++] = kElementWhite;
    for (int bit = kBitsPerWord - 1; bit >= 0; --bit) {
      elements[at++] = ((word >> bit) & 1) != 0 ? kElementBlack : kElementWhite;
    }
    elements[at++] = kElementEndMarker;
  }
  elements[at++] = kElementBlack;
  elements[at++] = kElementBlack;
}

}  // namespace vornik
