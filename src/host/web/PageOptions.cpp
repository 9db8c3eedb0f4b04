// Query string to options: split at "&", decode, refuse what a page cannot do (choose a
// display, write files, a virtual clock that would never give the browser a turn), and
// let the command line's parser check the names and values.
#include "host/web/PageOptions.h"

#include <algorithm>
#include <optional>

#include "host/SavedRuns.h"

namespace host::web {

namespace {

std::optional<int> HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return std::nullopt;
}

// Decodes %XX escapes; empty when an escape is malformed.
std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    const std::optional<int> high = i + 1 < text.size() ? HexDigit(text[i + 1]) : std::nullopt;
    const std::optional<int> low = i + 2 < text.size() ? HexDigit(text[i + 2]) : std::nullopt;
    if (!high || !low) return std::nullopt;
    out += static_cast<char>(*high * 16 + *low);
    i += 2;
  }
  return out;
}

PageOptions Refuse(std::string message) {
  PageOptions parsed;
  parsed.ok = false;
  parsed.error = std::move(message);
  return parsed;
}

}  // namespace

const std::vector<std::string>& PageOptionNames() {
  static const std::vector<std::string> names = {"adapter",    "video-memory", "mono",           "seed", "keys",
                                                 "stop-after", "monitor",      "capture-aspect", "replay"};
  return names;
}

PageOptions ParsePageQuery(std::string_view query) {
  if (query.starts_with('?')) query.remove_prefix(1);
  std::vector<std::string> args;
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (part.empty()) continue;
    const size_t equals = part.find('=');
    const std::optional<std::string> name = Unescape(part.substr(0, equals));
    if (!name) return Refuse("malformed %-escape in the page option '" + std::string(part) + "'");
    const auto& allowed = PageOptionNames();
    if (std::find(allowed.begin(), allowed.end(), *name) == allowed.end()) {
      return Refuse("page option '" + *name +
                    "' is not available in the browser (adapter, video-memory, mono, seed, keys, "
                    "stop-after, monitor, capture-aspect, replay)");
    }
    std::string arg = "--" + *name;
    if (equals == std::string_view::npos && *name != "mono" && *name != "capture-aspect") {
      // A bare name is a flag; the command line's parser would take the next option as
      // this one's value.
      return Refuse(arg + " needs a value");
    }
    if (equals != std::string_view::npos) {
      const std::optional<std::string> value = Unescape(part.substr(equals + 1));
      if (!value) return Refuse("malformed %-escape in the page option '" + std::string(part) + "'");
      if (*name == "replay" && value->empty()) return Refuse("--replay needs the run file");
      arg += "=" + *value;
    }
    args.push_back(std::move(arg));
  }
  PageOptions page;
  // The page is its only display. The command line's parser refuses what a run file
  // sets (adapter, seed, keys...) beside the replay, as the command does.
  static_cast<host::ParsedOptions&>(page) = host::ParseOptions(args, {});
  if (!page.ok || page.options.replay.empty()) return page;
  std::string& text = page.options.replay;
  if (text.size() > host::RunFileMaxBytes) return Refuse("--replay: larger than a run file can be (16 MB)");
  host::RunFileResult read = host::ParseRunFile(text);
  if (!read.ok) return Refuse("--replay: " + read.error);
  host::ApplyReplay(read.run, page.options);
  page.replay = std::move(read.run);
  // Not a path: nothing on the page reads it again.
  text.clear();
  page.options.display = "auto";
  return page;
}

}  // namespace host::web
