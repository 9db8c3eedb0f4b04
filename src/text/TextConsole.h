// The text-mode toolkit: display kind, cursor shape through the video BIOS, and
// centred, coloured and highlighted writes. Colour requests take effect only on a
// colour text display; on a monochrome one everything keeps the attribute in force.
#pragma once

#include <cstdint>
#include <string_view>

// Reads the video mode: 7 is a monochrome text display ('M'), anything else colour ('C').
void DetectTextDisplay();
void HideCursor();
// 0 the normal cursor, 1 a block, in the scan lines of the display kind; visible.
void SetCursorShape(uint8_t shape);

// Column 40 - length div 2 of `row`, then the text and a line end.
void WriteCentered(int16_t row, std::string_view text);
void WriteCenteredInColor(int16_t row, int16_t color, std::string_view text);
void SetTextColorIfColor(int16_t color);
// At the cursor, no line end; the colour stays in force.
void WriteInColor(int16_t color, std::string_view text);
// Plain text in 15, "<" and ">" in 14, the words after "<" in 11; a line end when
// `lineEnd` is 1.
void WriteMarkup(std::string_view text, int16_t lineEnd);
