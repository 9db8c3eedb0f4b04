// Trace lines: "OPERATION ARG ARG ... [-> RESULT ...]", integers in decimal, texts in
// double quotes with `"` and `\` escaped by a backslash, and control characters, which
// would break the line, as \xHH. Bytes from 80h up are written as they are.
#pragma once

#include <string>
#include <string_view>

namespace bgi {

class TraceArgs {
 public:
  explicit TraceArgs(std::string_view operation) : line_(operation) {}
  TraceArgs& Int(long value);
  TraceArgs& Text(std::string_view text);
  // The " ->" before the results.
  TraceArgs& Results();
  const std::string& Line() const { return line_; }

 private:
  std::string line_;
};

std::string QuoteTraceText(std::string_view text);

}  // namespace bgi
