// The start-up query and the filter that keeps the terminal's answers out of the keys.
#include "host/terminal/TerminalQuery.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <vector>

#include "host/terminal/TerminalOutput.h"

namespace host::terminal {

namespace {

// Splits terminal input into answers and key bytes, and sends the query that brings the answers.
// RunStartQuery marks answers as due, sends the query and passes each read to Feed. Feed goes from
// ESC to ESC, asks MatchAnswer whether an answer starts there, and either has Record store it or
// passes the bytes on as keys. A sequence cut off at the end of a read stays in held_, so input
// must be fed in the order it arrived. The device attributes end both the wait and the due state.
constexpr size_t MaxAnswer = 4096;

// The numbers of a CSI's parameter string "4;600;800".
std::vector<int> Numbers(std::string_view params) {
  // A field that is empty or no number counts as 0, because from_chars then leaves value alone, so
  // later fields keep their places: "4;;800" gives 4, 0, 800.
  std::vector<int> numbers;
  while (!params.empty()) {
    const size_t semicolon = params.find(';');
    const std::string_view part = params.substr(0, semicolon);
    int value = 0;
    std::from_chars(part.data(), part.data() + part.size(), value);
    numbers.push_back(value);
    if (semicolon == std::string_view::npos) break;
    params.remove_prefix(semicolon + 1);
  }
  return numbers;
}

}  // namespace

int AnswerFilter::MatchAnswer(std::string_view s) {
  if (s.empty() || s[0] != '\x1b') return 0;
  // A start that is a key as well is the key decoder's to time out, unless an answer is
  // awaited.
  const int keyOrStart = answersDue_ ? -1 : 0;
  if (s.size() < 2) return keyOrStart;
  const char kind = s[1];
  if (kind == '_' || kind == 'P') {
    // APC and DCS: only kitty's "G" and XTVERSION's ">|" forms are taken as answers.
    const std::string_view lead = kind == '_' ? "G" : ">|";
    const std::string_view after = s.substr(2);
    if (after.empty()) return keyOrStart;
    if (after.size() < lead.size()) return lead.starts_with(after) ? -1 : 0;
    if (!after.starts_with(lead)) return 0;
    const size_t end = s.find("\x1b\\", 2);
    // The terminator itself may be cut between its two bytes, so the whole sequence is held and
    // searched again with the next read. The bound keeps an unterminated one from holding the keys
    // back for ever.
    if (end == std::string_view::npos) return s.size() > MaxAnswer ? 0 : -1;
    return static_cast<int>(end + 2);
  }
  if (kind != '[') return 0;
  size_t i = 2;
  while (i < s.size() && (s[i] == '?' || s[i] == ';' || (s[i] >= '0' && s[i] <= '9'))) ++i;
  if (i == 2 && i == s.size()) return keyOrStart;
  if (i == s.size()) return s.size() < 64 ? -1 : 0;
  const char final = s[i];
  // Reading s[2] is in range, since i is at least 2 and below the size here. With no parameters it
  // is the final byte itself.
  const bool attributes = (final == 'c' || final == 'S') && s[2] == '?';
  const bool size = final == 't' && s[2] != '?';
  const bool focus = i == 2 && (final == 'I' || final == 'O');
  return attributes || size || focus ? static_cast<int>(i + 1) : 0;
}

void AnswerFilter::Record(std::string_view answer) {
  if (answer[1] == '_') {
    // "ESC _ G i=31;OK ESC \": the protocol is there. An error answer names the id too.
    if (answer.find("i=31") != std::string_view::npos && answer.find(";OK") != std::string_view::npos) {
      answers_.kitty = true;
    }
  } else if (answer[1] == 'P') {
    // Cuts the four bytes "ESC P > |" and the two of the terminator. MatchAnswer accepts nothing
    // shorter than those six, so the length cannot wrap.
    answers_.version = std::string(answer.substr(4, answer.size() - 6));
    for (char& c : answers_.version) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
  } else if (answer.back() == 'I' || answer.back() == 'O') {
    focusIn_ = answer.back() == 'I';
  } else if (answer.back() == 'S') {
    // "CSI ? 1 ; 0 ; N S": item 1 (colour registers), status 0 (done), N of them.
    const std::vector<int> numbers = Numbers(answer.substr(3, answer.size() - 4));
    if (numbers.size() >= 3 && numbers[0] == 1 && numbers[1] == 0 && numbers[2] > 0) {
      answers_.sixelRegisters = numbers[2];
    }
  } else if (answer.back() == 'c') {
    // The last answer to every query.
    answers_.deviceAttributes = true;
    answersDue_ = false;
    const std::vector<int> numbers = Numbers(answer.substr(3, answer.size() - 4));
    // Starts at 1 because the first number is the terminal's class, not a feature: "?62;4c" means
    // sixel, "?4;6c" does not.
    for (size_t i = 1; i < numbers.size(); ++i) {
      if (numbers[i] == 4) answers_.sixel = true;
    }
  } else {
    // Height comes before width: "CSI 6;20;10t" is a cell 20 pixels high and 10 wide.
    const std::vector<int> numbers = Numbers(answer.substr(2, answer.size() - 3));
    if (numbers.size() == 3 && numbers[0] == 6) {
      answers_.cellHeightPx = numbers[1];
      answers_.cellWidthPx = numbers[2];
    } else if (numbers.size() == 3 && numbers[0] == 4) {
      answers_.windowHeightPx = numbers[1];
      answers_.windowWidthPx = numbers[2];
    }
  }
}

void AnswerFilter::Feed(std::string_view input, std::string& keys) {
  held_.append(input);
  std::string_view s = held_;
  size_t done = 0;
  while (done < s.size()) {
    const size_t esc = s.find('\x1b', done);
    if (esc == std::string_view::npos) {
      keys.append(s.substr(done));
      done = s.size();
      break;
    }
    keys.append(s.substr(done, esc - done));
    const int length = MatchAnswer(s.substr(esc));
    if (length < 0) {
      // The keys before this ESC were handed on already, so they are erased lest the next call
      // append them again. The view s is stale after the erase.
      done = esc;  // held for the next read
      held_.erase(0, done);
      return;
    }
    if (length == 0) {
      // Only the ESC is passed on and the scan resumes right behind it, so a key such as "ESC [ A"
      // comes out whole and in order.
      keys.push_back('\x1b');
      done = esc + 1;
      continue;
    }
    Record(s.substr(esc, static_cast<size_t>(length)));
    done = esc + static_cast<size_t>(length);
  }
  held_.clear();
}

void AnswerFilter::Flush(std::string& keys) {
  keys += held_;
  held_.clear();
}

bool AnswerFilter::TakeFocusIn() {
  const bool in = focusIn_;
  focusIn_ = false;
  return in;
}

QueryAnswers AnswerFilter::TakeAnswers() {
  QueryAnswers taken = answers_;
  // This clears deviceAttributes too; left set, it would end the next RunStartQuery before it read
  // anything.
  answers_ = QueryAnswers{};
  return taken;
}

void RunStartQuery(int inFd, int timeoutMs, AnswerFilter& filter, std::string& keys, std::string_view query) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  filter.SetAnswersDue(true);
  output::Send(query);
  // A terminal that takes no query gives no answers either.
  if (!output::Drain(deadline)) {
    filter.SetAnswersDue(false);
    return;
  }
  while (!filter.Answers().deviceAttributes) {
    // Rounded up, so that a last fraction of a millisecond is still waited for. It is worked out
    // anew each turn, so signals and partial reads do not extend the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd in{inFd, POLLIN, 0};
    const int ready = poll(&in, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[512];
    const ssize_t n = read(inFd, buffer, sizeof buffer);
    if (n <= 0) break;
    filter.Feed(std::string_view(buffer, static_cast<size_t>(n)), keys);
  }
}

}  // namespace host::terminal
