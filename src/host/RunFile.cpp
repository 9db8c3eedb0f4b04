// Writing and strict reading of saved runs.
#include "host/RunFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "host/Decimal.h"
#include "host/KeyScript.h"
#include "host/Options.h"

namespace host {
namespace {

// Converts a SavedRun to line-based text and back, refusing what does not fit instead of repairing
// it. Reading goes from the file's bytes to lines, from lines to words, and from words to one
// field of the SavedRun per directive; the first bad line ends it with a message. Key lines pass
// through the key script functions in both directions. The table here lists the end reasons whose
// names an end line may use.
const dos::EndReason AllReasons[] = {dos::EndReason::Exit, dos::EndReason::StopAfter, dos::EndReason::KeysEnded,
                                     dos::EndReason::Signal};

// The exit status that goes with each way a run ends: the demo's own exit gives any
// (0 after Esc, 1 after a failed start, 3 when its display was lost); the ends from
// outside give 124, or 128 + N for signal N.
bool StatusFits(dos::EndReason reason, uint64_t status) {
  switch (reason) {
    case dos::EndReason::Exit: return status <= 255;
    case dos::EndReason::StopAfter:
    case dos::EndReason::KeysEnded: return status == 124;
    // Accepts 129 to 192, that is signals 1 to 64: signal 15 gives 143, while a bare 128 is
    // refused.
    case dos::EndReason::Signal: return status > 128 && status < 128 + 65;
  }
  return false;
}

// The largest 64-bit value has 20 digits, so longer text is refused before parsing, even if it is
// only padded with zeros.
std::optional<uint64_t> ParseNumber(std::string_view text, uint64_t max) {
  if (text.size() > 20) return std::nullopt;
  return ParseDecimal(text, max);
}

// The words are views into the line, not copies, so they are valid only while the caller's text
// lives.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Blanks at the end of a line leave start equal to i, and no empty word is added.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

}  // namespace

// The run needs at least one seed and a known adapter name, or ParseRunFile will refuse the text
// written here.
std::string FormatRunFile(const SavedRun& run) {
  std::ostringstream out;
  out << "kaleidrome-run " << RunFileVersion << "\n";
  out << "seed";
  for (uint32_t seed : run.seeds) out << ' ' << seed;
  out << "\nadapter " << run.adapter << "\nvideo-memory " << run.videoMemoryKb << "\nmono "
      << (run.mono ? "on" : "off") << "\n";
  if (run.end) {
    out << "end " << run.end->clockMs << ' ' << dos::EndReasonName(run.end->reason) << ' ' << run.end->status
        << "\n";
  }
  // A script of several lines becomes as many keys directives, which the parser joins again into
  // one script.
  std::istringstream script(FormatKeyScript(run.keys, 94));
  for (std::string line; std::getline(script, line);) out << "keys " << line << "\n";
  return out.str();
}

// On failure, run still holds the directives read before the bad line, so callers must check ok
// before using it.
RunFileResult ParseRunFile(std::string_view text) {
  RunFileResult result;
  SavedRun& run = result.run;
  int lineNumber = 0;
  bool versionSeen = false;
  std::set<std::string, std::less<>> seen;
  uint64_t keyClock = 0;  // the keys lines read as one script: the clock goes on
  auto fail = [&](const std::string& what) {
    result.ok = false;
    result.error = "line " + std::to_string(lineNumber) + ": " + what;
    return result;
  };
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // A last line without a newline ends at the end of the text: with 10 characters, end is 10,
    // pos becomes 11 and the loop stops.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    // Lines ending in CR LF are read like those ending in LF alone.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> words = Words(line);
    if (words.empty() || words[0].starts_with('#')) continue;
    const std::string_view directive = words[0];
    // Nothing but blank lines and comments may come before the version line, so no directive is
    // interpreted under an unknown version.
    if (!versionSeen) {
      if (directive != "kaleidrome-run" || words.size() != 2) return fail("not a kaleidrome run file");
      const std::optional<uint64_t> version = ParseNumber(words[1], 1'000'000);
      if (!version || *version == 0) return fail("not a kaleidrome run file");
      if (*version != RunFileVersion) {
        return fail("run file version " + std::to_string(*version) + " is newer than this kaleidrome reads (" +
                    std::to_string(RunFileVersion) + ")");
      }
      versionSeen = true;
      continue;
    }
    // Handled ahead of the duplicate check, because keys is the directive that may repeat.
    if (directive == "keys") {
      // Only blanks can precede the first word, so find lands on the directive itself and the rest
      // of the line is the script.
      const KeyScriptResult keys = ParseKeyScript(line.substr(line.find("keys") + 4), keyClock);
      if (!keys.ok) return fail("keys: " + keys.Problem());
      run.keys.insert(run.keys.end(), keys.keys.begin(), keys.keys.end());
      keyClock = keys.endMs;
      continue;
    }
    if (!seen.insert(std::string(directive)).second) return fail("'" + std::string(directive) + "' given twice");
    if (directive == "seed") {
      if (words.size() < 2) return fail("seed needs a value");
      for (size_t i = 1; i < words.size(); ++i) {
        const std::optional<uint64_t> seed = ParseNumber(words[i], UINT32_MAX);
        if (!seed) return fail("seed '" + std::string(words[i]) + "' is not a number from 0 to 4294967295");
        run.seeds.push_back(static_cast<uint32_t>(*seed));
      }
    } else if (directive == "adapter") {
      const std::vector<std::string>& names = AdapterNames();
      if (words.size() != 2 || std::find(names.begin(), names.end(), words[1]) == names.end()) {
        return fail("adapter needs one of the adapter names");
      }
      run.adapter = words[1];
    } else if (directive == "video-memory") {
      // A wrong word count gives no value, so the one test below covers it along with bad numbers
      // and other sizes.
      const std::optional<uint64_t> kb = words.size() == 2 ? ParseNumber(words[1], 1'000'000) : std::nullopt;
      if (!kb || (*kb != 256 && *kb != 512 && *kb != 1024 && *kb != 2048)) {
        return fail("video-memory needs 256, 512, 1024 or 2048");
      }
      run.videoMemoryKb = static_cast<int>(*kb);
    } else if (directive == "mono") {
      if (words.size() != 2 || (words[1] != "on" && words[1] != "off")) return fail("mono needs on or off");
      run.mono = words[1] == "on";
    } else if (directive == "end") {
      if (words.size() != 4) return fail("end needs the clock, how the run ended and its exit status");
      // The full 64-bit range is allowed here so that a clock past MaxClockMs gets its own message
      // below instead of the general one.
      const std::optional<uint64_t> clock = ParseNumber(words[1], UINT64_MAX);
      const std::optional<uint64_t> status = ParseNumber(words[3], 255);
      std::optional<dos::EndReason> reason;
      for (dos::EndReason candidate : AllReasons) {
        if (words[2] == dos::EndReasonName(candidate)) reason = candidate;
      }
      if (!clock || !reason || !status) return fail("end needs the clock, how the run ended and its exit status");
      if (*clock > dos::MaxClockMs) {
        return fail("end " + std::string(words[1]) + " is past " + std::to_string(dos::MaxClockMs) +
                    " ms, the end of the PC's clock");
      }
      // "end 41625 signal 143" passes, since 143 is 128 + 15; a StopAfter end with status 0 is
      // refused because it must be 124.
      if (!StatusFits(*reason, *status)) {
        return fail("end: a run ended by " + std::string(words[2]) + " cannot have exit status " +
                    std::string(words[3]) +
                    (*reason == dos::EndReason::Signal ? " (a signal N gives 128 + N)"
                     : *reason == dos::EndReason::Exit ? ""
                                                       : " (it gives 124)"));
      }
      run.end = RunEnd{*clock, *reason, static_cast<int>(*status)};
    } else {
      return fail("unknown directive '" + std::string(directive) + "'");
    }
  }
  if (!versionSeen) {
    result.ok = false;
    // The line count stays 0 only for empty text; a file of nothing but comments gets the second
    // message.
    result.error = lineNumber == 0 ? "the file is empty: not a kaleidrome run file"
                                   : "no 'kaleidrome-run' line: not a kaleidrome run file";
    return result;
  }
  // A directive with a bad value has already returned, so being in seen means its field was set.
  // The end and keys lines may be absent.
  for (const char* required : {"seed", "adapter", "video-memory", "mono"}) {
    if (!seen.contains(std::string_view(required))) {
      lineNumber = 0;
      result.ok = false;
      result.error = std::string("the run file has no '") + required + "' line: it is cut short or not complete";
      return result;
    }
  }
  return result;
}

RunFileResult ReadRunFile(const std::string& path) {
  RunFileResult result;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    result.ok = false;
    result.error = path + ": " + std::strerror(errno);
    return result;
  }
  std::string text;
  char buffer[65536];
  // The last, short read fails yet still delivers bytes, which gcount reports: 70000 bytes arrive
  // as 65536 and then 4464.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    // Checked after each block, so the text never exceeds the limit by more than one buffer; a
    // file of exactly the limit is accepted.
    if (text.size() > RunFileMaxBytes) {
      result.ok = false;
      result.error = path + ": larger than a run file can be (16 MB)";
      return result;
    }
  }
  // Reaching the end of the file does not set bad, but a read error does; without this test, a
  // partly read file would be parsed as if whole.
  if (in.bad()) {
    result.ok = false;
    result.error = path + ": cannot be read";
    return result;
  }
  result = ParseRunFile(text);
  if (!result.ok) result.error = path + ": " + result.error;
  return result;
}

}  // namespace host
