/*
 * Holds the text that the information panel shows when the dialog opens.
 */
#include "resources/start_text.h"

namespace vornik {

const std::string_view StartText =
    "Vornik エミュレータ\n"
    "\n"
    "VornikSim for Linux\n"
    "The VornikSim developers";

}  // namespace vornik
