// kitty's and iTerm2's image sequences (see ImageSequences.h).
#include "host/terminal/ImageSequences.h"

#include <glib.h>

#include <algorithm>

namespace host::terminal {

namespace {

std::string Base64(std::string_view bytes) {
  // GLib allocates the text, which is copied into the string and must be released with g_free.
  gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string encoded(text);
  g_free(text);
  return encoded;
}

// One kitty command of `keys` whose payload is `png`, in chunks.
void AppendKitty(const std::string& keys, std::string_view png, std::string& out) {
  const std::string payload = Base64(png);
  size_t at = 0;
  // The body runs at least once, so an empty payload still sends its keys, with m=0 to end the
  // command.
  do {
    const size_t length = std::min(KittyChunkBytes, payload.size() - at);
    // 10000 base64 bytes go as 4096, 4096 and 1808, the first two with m=1. The keys stand in the
    // first chunk alone.
    const bool more = at + length < payload.size();
    out += "\x1b_G";
    if (at == 0) {
      out += keys;
      out += ',';
    }
    out += more ? "m=1;" : "m=0;";
    out.append(payload, at, length);
    out += "\x1b\\";
    at += length;
  } while (at < payload.size());
}

}  // namespace

void AppendKittyImage(int id, std::string_view png, int columns, int rows, std::string& out) {
  AppendKitty("a=T,f=100,i=" + std::to_string(id) + ",p=1,q=2,C=1,c=" + std::to_string(columns) +
                  ",r=" + std::to_string(rows),
              png, out);
}

void AppendKittyPatch(int id, int x, int y, std::string_view png, std::string& out) {
  // Here r=1 names the frame to edit, while in AppendKittyImage r is the number of rows.
  AppendKitty("a=f,f=100,i=" + std::to_string(id) + ",r=1,x=" + std::to_string(x) + ",y=" + std::to_string(y) +
                  ",X=1,q=2",
              png, out);
}

void AppendItermImage(std::string_view png, int columns, int rows, std::string& out) {
  // The size is that of the PNG before base64; width and height without a unit count cells.
  out += "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) + ";width=" + std::to_string(columns) +
         ";height=" + std::to_string(rows) + ";preserveAspectRatio=0:";
  out += Base64(png);
  out += '\a';
}

}  // namespace host::terminal
