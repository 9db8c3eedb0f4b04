// The escape sequences that carry an encoded image to the terminal: kitty's graphics
// commands and iTerm2's inline images, each with its payload in base64.
//
// kitty: a tile is an image of its own id, transmitted and placed at the cursor (a=T)
// over `columns` x `rows` cells; a changed part of it is written over the image's own
// pixels in place (a=f on frame 1, the image itself, X=1: the pixels replaced, not
// blended), so the terminal keeps one image per tile whatever changes. The payload goes
// in chunks of 4096 bytes, as the protocol asks of clients. No answer is asked for
// (q=2) and the cursor stays where it is (C=1).
// iTerm2: an inline image at the cursor over `columns` x `rows` cells, stretched to them
// exactly (its pixels are the cells' already); it replaces what those cells showed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host::terminal {

// The most base64 bytes of one kitty command's chunk.
inline constexpr size_t KittyChunkBytes = 4096;

// A new image `id` of the PNG `png`, placed at the cursor over `columns` x `rows` cells;
// an image of that id before is replaced.
void AppendKittyImage(int id, std::string_view png, int columns, int rows, std::string& out);
// The PNG `png` written over image `id`'s pixels from (`x`, `y`). kitty up to 0.35 loses
// an edit sent in more than one chunk: a PNG of at most KittyChunkBytes / 4 * 3 bytes
// goes in one.
void AppendKittyPatch(int id, int x, int y, std::string_view png, std::string& out);
// An iTerm2 inline image of the PNG `png` at the cursor, over `columns` x `rows` cells.
void AppendItermImage(std::string_view png, int columns, int rows, std::string& out);

}  // namespace host::terminal
