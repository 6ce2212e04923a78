// The optical transfer signal: the element sequence that the transfer area flashes.
#pragma once

#include <array>
#include <cstdint>

namespace vornik {

struct WindowContext;

// Element values: 0 white (start element, bit 0), 1 black (bit 1, lead-in, lead-out),
// 2 black end marker after the 13 bits of a word.
inline constexpr uint8_t kElementWhite = 0;
inline constexpr uint8_t kElementBlack = 1;
inline constexpr uint8_t kElementEndMarker = 2;
inline constexpr int kTransferStreamCapacity = 1984;

struct TransferStream {
  std::array<uint8_t, kTransferStreamCapacity> elements{};
  int32_t length = 0;
};

// Rebuilds the context's stream from the last translation.
void EncodeTransferStream(WindowContext& context);

}  // namespace vornik
