// The title banner: a single-line frame, 57 columns inside, around the title, the
// credit between two hearts, the version, the date and the notice.
//
//   col 11                                                        col 69
//   ┌─────────────────────────────────────────────────────────┐
//   │ <title 24> ♥<credit 16>♥ <version 11>                   │
//   │ <date 18><16 blanks><notice 21>                         │
//   └─────────────────────────────────────────────────────────┘
//
// Every blank inside is written, so the banner covers whatever stood under it.
#include "text/Banner.h"

#include <string>

#include "platform/dos/Dos.h"
#include "text/TextConsole.h"

namespace {

constexpr int16_t InnerWidth = 57;
constexpr int16_t LeftColumn = (80 - InnerWidth) / 2;

constexpr std::string_view Credit = " Kaleidrome Lab ";
constexpr std::string_view Version = "Version 2.0";
constexpr std::string_view Date = "September 15, 1995";
constexpr std::string_view Notice = "Freely shared for fun";
constexpr char Heart = '\x03';

static_assert(ProgramTitle.size() == 24);
static_assert(Credit.size() == 16 && Credit.front() == ' ' && Credit.back() == ' ');
static_assert(Notice.size() == 21);
// Line 2 fills the inside exactly: blank, title, blank and heart, credit, heart and
// blank, version, blank.
static_assert(1 + ProgramTitle.size() + 2 + Credit.size() + 2 + Version.size() + 1 == InnerWidth);

constexpr int16_t FrameColor = 13, TitleColor = 10, HeartColor = 4, CreditColor = 15;
constexpr int16_t DateColor = 14, NoticeColor = 11;

const std::string Rule(InnerWidth, '\xC4');

}  // namespace

void ShowBanner(int16_t row) {
  MoveCursor(LeftColumn, row);
  WriteInColor(FrameColor, "\xDA");
  WriteText(Rule);
  WriteText("\xBF");
  EndLine();

  MoveCursor(LeftColumn, CursorRow());
  WriteText("\xB3 ");
  WriteInColor(TitleColor, ProgramTitle);
  WriteInColor(HeartColor, std::string{' ', Heart});
  WriteInColor(CreditColor, Credit);
  WriteInColor(HeartColor, std::string{Heart, ' '});
  WriteInColor(TitleColor, Version);
  SetTextColorIfColor(FrameColor);
  WriteText(" \xB3");
  EndLine();

  MoveCursor(LeftColumn, CursorRow());
  WriteText("\xB3 ");
  WriteInColor(DateColor, Date);
  const auto gap = static_cast<size_t>(InnerWidth - (1 + Date.size() + Notice.size() + 1));
  WriteText(std::string(gap, ' '));
  WriteInColor(NoticeColor, Notice);
  SetTextColorIfColor(FrameColor);
  WriteText(" \xB3");
  EndLine();

  MoveCursor(LeftColumn, CursorRow());
  WriteText("\xC0");
  WriteText(Rule);
  WriteText("\xD9");
  EndLine();
}
