// Decimal text of an integer, as the demo's captions and summary lines want it.
#include <string>

#include "platform/dos/Dos.h"

std::string IntToText(long value) { return std::to_string(value); }
