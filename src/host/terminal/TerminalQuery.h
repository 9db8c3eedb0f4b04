// The start-up query and the terminal's answers. At start the display asks the
// terminal what it is (kitty's graphics query, XTVERSION, its cell and window size in
// pixels, the sixel colour registers it has (XTSMGRAPHICS), and last the primary
// device attributes, which every terminal answers, so
// that their arrival ends the wait). Answers come on standard input among the keys: the
// answer filter takes them out of the input wherever they arrive, during the query or
// late, so that none is ever typed into the PC.
#pragma once

#include <string>
#include <string_view>

#include "host/terminal/Capabilities.h"

namespace host::terminal {

// How long the pieces of one answer may take to come, from its first byte to its last.
inline constexpr int AnswerPiecesMs = 1000;
// How long after a query its answers are awaited at most.
inline constexpr int AnswersDueMs = 3000;

// What is written to ask. The kitty query names image id 31 and is answered only by
// terminals that have the protocol.
inline constexpr std::string_view StartQuery =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b[>0q"
    "\x1b[16t"
    "\x1b[14t"
    "\x1b[?1;1;0S"
    "\x1b[c";

// What is asked of tmux itself: the same but kitty's query, an APC, which tmux takes
// for a new title of the pane (and has no kitty graphics to answer with).
inline constexpr std::string_view TmuxQuery = StartQuery.substr(StartQuery.find("\x1b[>0q"));

// Splits terminal input into answers (recorded) and everything else (handed on).
// Answers are APC "ESC _ G ... ST" (kitty), DCS "ESC P > | ... ST" (XTVERSION),
// CSI "? ... c" (device attributes), CSI "? ... S" (graphics attributes) and CSI "... t"
// (sizes); no key is sent in any of
// these forms. Focus reports (CSI I, CSI O: the terminal, or tmux, says the display
// has been shown again or left) are taken out too.
//
// An answer may come in pieces (a slow link, a busy terminal): what may be the start of
// one at the end of a read is held for the next, wherever it was cut, for up to
// AnswerPiecesMs from its first byte (the display flushes it then). Its first two bytes
// alone are also keys (Esc, Alt+[, Alt+P, Alt+_): they are held so only while answers
// are due, from a query until its device attributes come (at most AnswersDueMs), and
// otherwise go on to the key decoder, which tells a lone Esc by its own short wait.
class AnswerFilter {
 public:
  // Appends to `keys` the bytes of `input` that are not answers.
  void Feed(std::string_view input, std::string& keys);
  // Gives up on a held, unfinished sequence: its bytes are keys after all.
  void Flush(std::string& keys);
  bool Holding() const { return !held_.empty(); }
  // A query was sent: its answers are due until its device attributes come, or until
  // SetAnswersDue(false) says they are not awaited any more.
  void SetAnswersDue(bool due) { answersDue_ = due; }
  bool AnswersDue() const { return answersDue_; }
  const QueryAnswers& Answers() const { return answers_; }
  // The answers so far, forgotten here: what comes next is recorded anew (the outer
  // terminal's answers through tmux, after tmux's own).
  QueryAnswers TakeAnswers();
  // True once after a focus report that the display was shown again (CSI I).
  bool TakeFocusIn();

 private:
  // Length of the answer at the start of `s`; 0 when it is not one; -1 when it may be one
  // but is cut off.
  int MatchAnswer(std::string_view s);
  void Record(std::string_view answer);

  std::string held_;
  QueryAnswers answers_;
  bool focusIn_ = false;
  bool answersDue_ = false;
};

// Sends `query` (StartQuery, or it wrapped for tmux's passthrough) through the
// terminal's output (TerminalOutput.h) and reads `inFd` until the device attributes
// arrive or `timeoutMs` passes, both waits within it. Bytes that are not answers are
// appended to `keys`.
void RunStartQuery(int inFd, int timeoutMs, AnswerFilter& filter, std::string& keys,
                   std::string_view query = StartQuery);

}  // namespace host::terminal
