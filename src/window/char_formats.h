// The editor's three character formats and their application to the selection.
#pragma once

#include "platform/editor.h"
#include "window/window_context.h"

namespace vornik {

enum class CharFormatKind { Plain, Highlight, Fault };

platform::CharFormat MakeCharFormat(CharFormatKind kind);
// Sets the format on the editor's selection; a refusal shows "EM_SETCHARFORMAT失敗です"
// and the caller goes on as if it had worked.
void ApplyCharFormat(WindowContext& context, CharFormatKind kind);

}  // namespace vornik
