// Placeholder until this part of the window is written.
#include "window/transfer_stream.h"

#include "window/window_context.h"

namespace vornik {
void EncodeTransferStream(WindowContext&) {}
}  // namespace vornik
