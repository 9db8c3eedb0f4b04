// The page's options: the query string of its address, with the command line's names
// and values (`?adapter=ega&seed=7&mono&keys=+500,Enter`). Only the options that mean
// something in a browser are taken; the rest are refused by name.
#pragma once

#include <string_view>
#include <vector>
#include <string>

#include "host/Options.h"

namespace web {

// The options that a page address may carry, in the order the page's help lists them.
const std::vector<std::string>& PageOptionNames();

// `query` is the address's search part, with or without its leading "?". Each
// `name=value` is the command line's `--name=value`, a bare `name` its flag `--name`.
// %XX escapes are decoded; a "+" stands for itself (a key script's delay), so a blank is
// written %20 or, in a key script, as a comma.
host::ParsedOptions ParsePageQuery(std::string_view query);

}  // namespace web
