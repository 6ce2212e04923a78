// Platform-internal: the program's UTF-8 texts (captions, messages, paths) as the toolkit's.
#pragma once

#include <QString>

#include <string_view>

namespace vornik::platform::internal {

inline QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace vornik::platform::internal
