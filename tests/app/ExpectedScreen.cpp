// Expected text screens for the end-to-end tests.
#include "ExpectedScreen.h"

#include <cstdio>

namespace demotest {

// Holds a screen in memory and reports the first place where a PC's screen departs from it.
// Positions count from 1 as on the display, and the array index takes one off. Each put hands back
// the next column, so a row in several colours is a chain of puts. A match gives an empty string,
// so a test that expects "" prints the difference itself when it fails.
ExpectedScreen::ExpectedScreen(uint8_t blankAttr) {
  for (auto& row : cells_) {
    for (auto& cell : row) cell = {0x20, blankAttr};
  }
}

int ExpectedScreen::Put(int column, int row, std::string_view text, uint8_t attr) {
  for (char ch : text) {
    // The cast keeps a box character such as 0xC4 at 196 where char is signed. Text must end by
    // column 80.
    cells_[row - 1][column - 1] = {static_cast<uint8_t>(ch), attr};
    ++column;
  }
  return column;
}

void ExpectedScreen::PutBanner(int row, bool color, uint8_t monoAttr) {
  auto a = [&](uint8_t colorAttr) { return color ? colorAttr : monoAttr; };
  // 57 dashes and two corners fill columns 11 to 69. The title row must also come to 59: 2 + 24 +
  // 2 + 16 + 2 + 11 + 2.
  const std::string rule(57, '\xC4');
  Put(11, row, "\xDA" + rule + "\xBF", a(0x0D));
  int column = Put(11, row + 1, "\xB3 ", a(0x0D));
  column = Put(column, row + 1, "Kaleidrome Figures Revue", a(0x0A));
  // Braces give a two-character string; parentheses would mean 32 hearts.
  column = Put(column, row + 1, std::string{' ', Heart}, a(0x04));
  column = Put(column, row + 1, " Kaleidrome Lab ", a(0x0F));
  column = Put(column, row + 1, std::string{Heart, ' '}, a(0x04));
  column = Put(column, row + 1, "Version 2.0", a(0x0A));
  Put(column, row + 1, " \xB3", a(0x0D));
  column = Put(11, row + 2, "\xB3 ", a(0x0D));
  column = Put(column, row + 2, "September 15, 1995" + std::string(16, ' '), a(0x0E));
  column = Put(column, row + 2, "Freely shared for fun", a(0x0B));
  Put(column, row + 2, " \xB3", a(0x0D));
  Put(11, row + 3, "\xC0" + rule + "\xD9", a(0x0D));
}

std::string ExpectedScreen::Compare(const dos::Video& video) const {
  for (int row = 1; row <= dos::TextRows; ++row) {
    for (int column = 1; column <= dos::TextColumns; ++column) {
      const dos::TextCell& want = cells_[row - 1][column - 1];
      const dos::TextCell& got = video.Cell(column, row);
      if (want == got) continue;
      char message[200];
      std::snprintf(message, sizeof message,
                    "first difference at column %d, row %d: want char %d attr %02X, got char %d attr %02X",
                    column, row, want.ch, want.attr, got.ch, got.attr);
      return std::string(message) + "\n  row " + std::to_string(row) + " is: " + RowText(video, row);
    }
  }
  return {};
}

std::string RowText(const dos::Video& video, int row) {
  std::string text;
  for (int column = 1; column <= dos::TextColumns; ++column) {
    text += static_cast<char>(video.Cell(column, row).ch);
  }
  return text;
}

}  // namespace demotest
