// The page's options: the query string of its address, with the command line's names
// and values (`?adapter=ega&seed=7&mono&keys=+500,Enter`). Only the options that mean
// something in a browser are taken; the rest are refused by name.
//
// A page has no files, so its `replay` holds the run file itself, %-escaped
// (`?replay=kaleidrome-run%201%0Aseed%20...`): the share link, and what the page makes
// of a run file opened on it.
#pragma once

#include <optional>
#include <string_view>
#include <vector>
#include <string>

#include "host/Options.h"
#include "host/RunFile.h"

namespace host::web {

// The options, with the run to replay when the address holds one: its adapter, video
// memory, mono and keys are in `options` already; its seeds and end are for the
// machine (host::ConfigureReplay).
struct PageOptions : host::ParsedOptions {
  std::optional<host::SavedRun> replay;
};

// The options that a page address may carry, in the order the page's help lists them.
const std::vector<std::string>& PageOptionNames();

// `query` is the address's search part, with or without its leading "?". Each
// `name=value` is the command line's `--name=value`, a bare `name` its flag `--name`.
// %XX escapes are decoded; a "+" stands for itself (a key script's delay), so a blank is
// written %20 or, in a key script, as a comma. A run file that the command's --replay
// would refuse is refused with its one line.
PageOptions ParsePageQuery(std::string_view query);

}  // namespace host::web
