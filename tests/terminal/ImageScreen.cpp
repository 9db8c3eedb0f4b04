// A pixel terminal in memory (see ImageScreen.h).
#include "ImageScreen.h"

#include <glib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>

namespace terminal_test {

namespace {

// Splits on the separator and reads each part as a decimal number. A part without leading digits
// counts as 0, so "5;" gives {5, 0} and an empty string gives {0}. The result therefore has at
// least one element, and callers read n[0] without checking.
std::vector<int> Numbers(std::string_view s, char separator = ';') {
  std::vector<int> numbers;
  while (true) {
    const size_t end = s.find(separator);
    const std::string_view part = s.substr(0, end);
    int value = 0;
    std::from_chars(part.data(), part.data() + part.size(), value);
    numbers.push_back(value);
    if (end == std::string_view::npos) break;
    s.remove_prefix(end + 1);
  }
  return numbers;
}

// The length comes back separately because decoded image data may hold zero bytes. GLib allocates
// the buffer, so it is copied into the string and then released with g_free.
std::string Base64Decoded(const std::string& text) {
  gsize length = 0;
  guchar* bytes = g_base64_decode(text.c_str(), &length);
  std::string decoded(reinterpret_cast<const char*>(bytes), length);
  g_free(bytes);
  return decoded;
}

// A PNG as RGBA pixels; false when it is not one.
bool DecodePng(const std::string& file, int& width, int& height, std::vector<uint8_t>& rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
  // The format is set after the header is read, because that read fills in the file's own format.
  // PNG_IMAGE_SIZE depends on it: with RGBA it comes to width * height * 4.
  image.format = PNG_FORMAT_RGBA;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  return true;
}

// A missing key gives `otherwise`, but a key that is present must start with a number, since
// std::stoi throws on anything else.
int Number(const std::map<std::string, std::string>& keys, const std::string& key, int otherwise = 0) {
  const auto found = keys.find(key);
  return found == keys.end() ? otherwise : std::stoi(found->second);
}

}  // namespace

// The cells start in a colour other than black, so a pixel nobody has painted differs from one
// that was cleared. layer_ and owner_ take their size from cells_, which must stay declared before
// them.
ImageScreen::ImageScreen(int columns, int rows, int cellWidth, int cellHeight)
    : columns_(columns),
      rows_(rows),
      cellWidth_(cellWidth),
      cellHeight_(cellHeight),
      width_(columns * cellWidth),
      height_(rows * cellHeight),
      cells_(static_cast<size_t>(width_ * height_), 0x123456),
      layer_(cells_.size(), 0),
      owner_(cells_.size(), 0) {}

// Pixels are stored row by row: on a screen 1280 wide, (5, 2) is at 2 * 1280 + 5 = 2565. The
// caller keeps x and y within the screen.
uint32_t ImageScreen::Pixel(int x, int y) const {
  const size_t at = static_cast<size_t>(y * width_ + x);
  return owner_[at] != 0 && kitty_.count(owner_[at]) ? layer_[at] : cells_[at];
}

void ImageScreen::Unplace(int id) {
  const auto found = kitty_.find(id);
  if (found == kitty_.end()) return;
  const KittyImage& image = found->second;
  for (int y = image.y; y < image.y + image.height && y < height_; ++y) {
    for (int x = image.x; x < image.x + image.width && x < width_; ++x) {
      int& owner = owner_[static_cast<size_t>(y * width_ + x)];
      // Only pixels this image still owns are given up; where another image has painted over it
      // since, that one stays.
      if (owner == id) owner = 0;
    }
  }
  // Erased last, because `image` refers into this map entry.
  kitty_.erase(found);
}

// Paints from the image's top left corner and clips at the right and bottom edges. The last image
// placed owns a pixel, and alpha is ignored. The rgba data must hold width * height * 4 bytes.
void ImageScreen::Place(int id, const KittyImage& image) {
  for (int y = 0; y < image.height && image.y + y < height_; ++y) {
    for (int x = 0; x < image.width && image.x + x < width_; ++x) {
      const uint8_t* p = image.rgba.data() + (static_cast<size_t>(y) * image.width + x) * 4;
      const size_t at = static_cast<size_t>((image.y + y) * width_ + image.x + x);
      layer_[at] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
      owner_[at] = id;
    }
  }
}

// Steps through the bytes one sequence or character at a time. The cursor and a chunked kitty
// command carry over to the next call, but half a sequence does not, so each must arrive whole.
void ImageScreen::Feed(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0x1b && i + 1 < s.size() && s[i + 1] == '[') {
      size_t j = i + 2;
      while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7e)) ++j;
      // For "\x1b[3;5H" this passes "3;5" and 'H'.
      Csi(s.substr(i + 2, j - i - 2), s[j]);
      i = j + 1;
    } else if (c == 0x1b && i + 1 < s.size() && (s[i + 1] == '_' || s[i + 1] == 'P')) {
      const size_t end = s.find("\x1b\\", i);
      const std::string_view body = s.substr(i + 2, end - i - 2);
      if (s[i + 1] == '_') {
        Apc(body);
      } else {
        Sixel(body);
      }
      i = end + 2;
    } else if (c == 0x1b && i + 1 < s.size() && s[i + 1] == ']') {
      // An OSC ends with BEL or ST.
      size_t end = i + 2;
      while (end < s.size() && s[end] != '\a' && !(s[end] == 0x1b && end + 1 < s.size() && s[end + 1] == '\\')) ++end;
      Osc(s.substr(i + 2, end - i - 2));
      i = end + (end < s.size() && s[end] == '\a' ? 1 : 2);
    } else if (c == 0x1b) {
      // Any other escape is taken as two bytes long and has no effect.
      i += 2;
    } else if (c < 0x20) {
      // Control characters are skipped, carriage return and line feed included: here only a CSI H
      // or a printed character moves the cursor.
      ++i;
    } else {
      // A printed character: its cell shows its (black) background.
      const size_t length = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
      if (column_ < columns_ && row_ < rows_) {
        for (int y = 0; y < cellHeight_; ++y) {
          std::fill_n(cells_.begin() + (row_ * cellHeight_ + y) * width_ + column_ * cellWidth_, cellWidth_, 0);
        }
      }
      // The cursor stops in the last column; it neither wraps nor scrolls.
      column_ = std::min(column_ + 1, columns_ - 1);
      // Skips the whole UTF-8 sequence by its first byte, so a three-byte character such as one
      // starting with 0xE2 takes one cell.
      i += length;
    }
  }
}

void ImageScreen::Csi(std::string_view params, char final) {
  if (final == 'H') {
    const std::vector<int> n = Numbers(params);
    // Positions count from 1 on the wire and from 0 here: "3;5" becomes row 2, column 4. A missing
    // or zero value means the first row or column.
    row_ = std::max(1, n[0]) - 1;
    column_ = n.size() > 1 ? std::max(1, n[1]) - 1 : 0;
  } else if (final == 'J' && params == "2") {
    // Only the cell layer turns black. Kitty images stay over it until they are deleted.
    std::fill(cells_.begin(), cells_.end(), 0);
  }
}

void ImageScreen::Apc(std::string_view body) {
  if (body.empty() || body[0] != 'G') return;
  body.remove_prefix(1);
  const size_t semicolon = body.find(';');
  const std::string_view control = body.substr(0, semicolon);
  const std::string_view data = semicolon == std::string_view::npos ? "" : body.substr(semicolon + 1);
  Keys keys;
  for (std::string_view rest = control; !rest.empty();) {
    const size_t comma = rest.find(',');
    const std::string_view pair = rest.substr(0, comma);
    const size_t equals = pair.find('=');
    // A pair without '=' is stored with its whole text as both key and value, since npos + 1 wraps
    // to 0.
    keys[std::string(pair.substr(0, equals))] = std::string(pair.substr(equals + 1));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  const bool more = keys.count("m") && keys["m"] == "1";
  // Chunks: at most 4096 bytes of base64, each but the last a multiple of 4.
  if (data.size() > 4096 || (more && data.size() % 4 != 0)) {
    Error("a kitty chunk of " + std::to_string(data.size()) + " bytes");
  }
  if (chunking_ || more) {
    // Later chunks do not repeat the action, so it has to be looked up in the first chunk's keys.
    const Keys& first = chunking_ ? pendingKeys_ : keys;
    if (first.count("a") && first.at("a") == "f") {
      Error("a kitty frame edit in chunks, which kitty before 0.36 drops");
    }
  }
  if (chunking_) {
    for (const auto& [key, value] : keys) {
      if (key != "m" && key != "q") Error("a kitty chunk after the first with the key " + key);
    }
    payload_.append(data);
  } else {
    pendingKeys_ = keys;
    payload_.assign(data);
    // The image belongs where the cursor was at the first chunk, wherever it is when the last one
    // arrives.
    pendingColumn_ = column_;
    pendingRow_ = row_;
  }
  chunking_ = more;
  // A command in one piece takes the same path, as a first chunk that is also the last.
  if (!more) Kitty(pendingKeys_, payload_);
}

bool ImageScreen::DecodeKitty(const Keys& keys, const std::string& payload, int& width, int& height,
                              std::vector<uint8_t>& rgba) {
  // The joined chunks can be decoded in one go because each but the last holds whole groups of
  // four characters, with no padding in the middle.
  std::string bytes = Base64Decoded(payload);
  const int format = Number(keys, "f", 32);
  if (format == 100) {
    if (!DecodePng(bytes, width, height, rgba)) {
      Error("a kitty PNG that does not decode");
      return false;
    }
    return true;
  }
  if (format != 24 && format != 32) {
    Error("a kitty image of format " + std::to_string(format));
    return false;
  }
  width = Number(keys, "s");
  height = Number(keys, "v");
  // The byte count the keys promise: 10x20 pixels in format 24 make 10 * 20 * 3 = 600.
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(format / 8);
  if (keys.count("o") && keys.at("o") == "z") {
    std::string raw(size, '\0');
    // Goes in as the room available and comes out as the bytes written. Data that is too short
    // still returns Z_OK, so the length is compared as well.
    uLongf length = static_cast<uLongf>(size);
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()),
                   static_cast<uLong>(bytes.size())) != Z_OK ||
        length != size) {
      Error("a kitty image whose zlib data does not give its " + std::to_string(size) + " bytes");
      return false;
    }
    bytes = std::move(raw);
  }
  if (bytes.size() != size) {
    Error("a kitty image of " + std::to_string(bytes.size()) + " bytes for " + std::to_string(size));
    return false;
  }
  rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (size_t p = 0; p < static_cast<size_t>(width) * static_cast<size_t>(height); ++p) {
    for (size_t c = 0; c < 3; ++c) rgba[p * 4 + c] = static_cast<uint8_t>(bytes[p * (format / 8) + c]);
    // Format 24 carries no alpha, so its pixels become opaque.
    rgba[p * 4 + 3] = format == 32 ? static_cast<uint8_t>(bytes[p * 4 + 3]) : 255;
  }
  return true;
}

void ImageScreen::Kitty(const Keys& keys, const std::string& payload) {
  // Without a= the action is "t", which is not handled below and ends up as an error.
  const std::string action = keys.count("a") ? keys.at("a") : "t";
  if (action == "d") {
    if (keys.count("i")) {
      Unplace(Number(keys, "i"));
    } else {
      kitty_.clear();
      // Owners are reset too; otherwise a later image reusing an id would bring back old pixels
      // outside its own area.
      std::fill(owner_.begin(), owner_.end(), 0);
    }
    return;
  }
  if (action == "q") return;
  if (action == "T") {
    // An image sent without an id gets a negative one, -1 when none are held and -3 when two are.
    // 0 is left to mean that no image owns the pixel.
    const int id = keys.count("i") ? Number(keys, "i") : -static_cast<int>(kitty_.size()) - 1;
    KittyImage image{pendingColumn_ * cellWidth_, pendingRow_ * cellHeight_, 0, 0, {}};
    // The old image goes before the new one is decoded, so a smaller replacement leaves no rim of
    // it, and a failed one leaves nothing.
    Unplace(id);
    if (!DecodeKitty(keys, payload, image.width, image.height, image.rgba)) return;
    // Shown over c x r cells: the image is stretched to them unless its pixels are theirs.
    if ((keys.count("c") && Number(keys, "c") * cellWidth_ != image.width) ||
        (keys.count("r") && Number(keys, "r") * cellHeight_ != image.height)) {
      Error("a kitty image of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
            " pixels stretched over other cells");
    }
    kitty_[id] = image;
    Place(id, kitty_[id]);
    return;
  }
  if (action == "f") {
    // A frame edit: only frame 1, the image itself, is ever shown here.
    const int id = Number(keys, "i");
    const auto found = kitty_.find(id);
    if (found == kitty_.end()) {
      Error("a kitty frame edit of image " + std::to_string(id) + ", which the terminal does not hold");
      return;
    }
    // A missing r= reads as 0 and is refused as well.
    if (Number(keys, "r") != 1) {
      Error("a kitty frame edit that makes a new frame or edits another than the image itself");
      return;
    }
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    if (!DecodeKitty(keys, payload, width, height, rgba)) return;
    KittyImage& image = found->second;
    const int x0 = Number(keys, "x"), y0 = Number(keys, "y");
    // The edit must fit entirely: 10 pixels at x = 635 of a 640-pixel image would end at 645 and
    // be refused, not clipped.
    if (x0 < 0 || y0 < 0 || x0 + width > image.width || y0 + height > image.height) {
      Error("a kitty frame edit past its image's edges");
      return;
    }
    const bool blend = Number(keys, "X") != 1;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint8_t* from = rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        uint8_t* to = image.rgba.data() +
                      (static_cast<size_t>(y0 + y) * static_cast<size_t>(image.width) + static_cast<size_t>(x0 + x)) * 4;
        // Noted for each pixel that is not opaque. The pixel is still copied, not mixed.
        if (blend && from[3] != 255) Error("a kitty frame edit blended with what it replaces");
        std::copy_n(from, 4, to);
      }
    }
    // Repaints the whole image, not just the edited part, so it also comes out on top of any image
    // placed over it since.
    Place(id, image);
    return;
  }
  Error("a kitty command a=" + action);
}

void ImageScreen::Osc(std::string_view body) {
  constexpr std::string_view File = "1337;File=";
  if (!body.starts_with(File)) return;
  body.remove_prefix(File.size());
  const size_t colon = body.find(':');
  if (colon == std::string_view::npos) {
    Error("an iTerm2 image without its data");
    return;
  }
  Keys keys;
  for (std::string_view rest = body.substr(0, colon); !rest.empty();) {
    const size_t semicolon = rest.find(';');
    const std::string_view pair = rest.substr(0, semicolon);
    const size_t equals = pair.find('=');
    keys[std::string(pair.substr(0, equals))] = std::string(pair.substr(equals + 1));
    if (semicolon == std::string_view::npos) break;
    rest.remove_prefix(semicolon + 1);
  }
  // Without inline=1 the file is not meant for display, so nothing is painted.
  if (keys["inline"] != "1") return;
  const std::string file = Base64Decoded(std::string(body.substr(colon + 1)));
  // A wrong size is noted, but the image is still painted.
  if (keys.count("size") && Number(keys, "size") != static_cast<int>(file.size())) {
    Error("an iTerm2 image whose size= is not its data's");
  }
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  if (!DecodePng(file, width, height, rgba)) {
    Error("an iTerm2 image that is not a PNG");
    return;
  }
  // Numbers without a unit are cells; the image fills them.
  if (Number(keys, "width") * cellWidth_ != width || Number(keys, "height") * cellHeight_ != height) {
    Error("an iTerm2 image of " + std::to_string(width) + "x" + std::to_string(height) + " pixels stretched over " +
          keys["width"] + "x" + keys["height"] + " cells");
    return;
  }
  const int x0 = column_ * cellWidth_, y0 = row_ * cellHeight_;
  // An image ending exactly at the bottom edge does not scroll; one pixel more does.
  if (y0 + height > height_) scrolled_ = true;
  for (int y = 0; y < height && y0 + y < height_; ++y) {
    for (int x = 0; x < width && x0 + x < width_; ++x) {
      const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
      // Painted into the cells, so later text or a clear covers it, and kitty images show over it.
      // The cursor stays where it was.
      cells_[static_cast<size_t>((y0 + y) * width_ + x0 + x)] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
  }
}

void ImageScreen::Sixel(std::string_view body) {
  const size_t q = body.find('q');
  if (q == std::string_view::npos) return;
  // What comes before the 'q' are the sequence's parameters, which are ignored.
  body.remove_prefix(q + 1);
  // The palette starts empty for each image: a register the image does not define itself comes out
  // black.
  std::map<int, uint32_t> palette;
  uint32_t color = 0;
  const int x0 = column_ * cellWidth_, y0 = row_ * cellHeight_;
  int x = 0, y = 0, bottom = 0;
  size_t i = 0;
  // Reads the numbers at i and moves i past them; with none there it gives {0}.
  auto number = [&]() {
    size_t j = i;
    while (j < body.size() && ((body[j] >= '0' && body[j] <= '9') || body[j] == ';')) ++j;
    const std::string_view digits = body.substr(i, j - i);
    i = j;
    return Numbers(digits);
  };
  while (i < body.size()) {
    const char c = body[i++];
    if (c == '"') {
      number();  // raster attributes
    } else if (c == '#') {
      const std::vector<int> n = number();
      if (n.size() >= 5) {
        // Turns percent into 0 to 255, rounded: 50 gives (12750 + 50) / 100 = 128, and 100 gives
        // 255.
        auto level = [](int percent) { return static_cast<uint32_t>((percent * 255 + 50) / 100); };
        palette[n[0]] = level(n[2]) << 16 | level(n[3]) << 8 | level(n[4]);
      }
      // "#5" alone selects a register, while "#5;2;0;50;100" defines it first and then selects it.
      color = palette[n[0]];
    } else if (c == '$') {
      // Back to the left edge of the same band, so another colour can be drawn into it.
      x = 0;
    } else if (c == '-') {
      x = 0;
      y += 6;
    } else if (c == '!' || (c >= '?' && c <= '~')) {
      int repeat = 1;
      char bits = c;
      if (c == '!') {
        // "!12~" draws the column '~' twelve times.
        repeat = number()[0];
        bits = body[i++];
      }
      // Six bits, the lowest at the top: '@' is 1, the top pixel alone, and '~' is 63, all six.
      const int mask = bits - '?';
      for (int k = 0; k < repeat; ++k, ++x) {
        for (int b = 0; b < 6; ++b) {
          // A clear bit leaves the pixel as it was, so the colours of a band add up over several
          // passes.
          if (!(mask >> b & 1)) continue;
          const int px = x0 + x, py = y0 + y + b;
          bottom = std::max(bottom, py);
          if (px < width_ && py < height_) cells_[static_cast<size_t>(py * width_ + px)] = color;
          // Only a pixel actually drawn below the screen counts as scrolling, not empty bits of
          // the last band.
          if (py >= height_) scrolled_ = true;
        }
      }
    }
  }
  // The cursor ends on the row of the image's last band, as xterm leaves it.
  if (bottom / cellHeight_ >= rows_ - 1 && bottom >= height_ - cellHeight_) scrolled_ = scrolled_ || bottom >= height_;
}

}  // namespace terminal_test
