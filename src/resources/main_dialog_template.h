// The main dialog "MAINDLG": caption, font and its 21 controls as data.
#pragma once

#include "resources/dialog_template.h"

namespace vornik {

extern const DialogTemplate MainDialogTemplate;

}  // namespace vornik
