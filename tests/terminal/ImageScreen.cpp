// A pixel terminal in memory (see ImageScreen.h).
#include "ImageScreen.h"

#include <glib.h>

#include <algorithm>
#include <charconv>

namespace terminal_test {

namespace {

// Always returns at least one number, so callers may read the first without a check. An empty part
// counts as 0, since from_chars leaves the value alone when it finds no digits: "5;;7" gives 5, 0,
// 7.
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

}  // namespace

// The pixel sizes must be declared before the buffers, and cells_ before layer_ and owner_,
// because each is computed from the earlier ones. The odd starting colour keeps pixels that were
// never cleared from passing for black.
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
      // Only pixels this image still owns are given up; those painted over by a later image stay
      // with that one.
      if (owner == id) owner = 0;
    }
  }
  // Erased last, because `image` refers to the entry in the map.
  kitty_.erase(found);
}

// Clips at the right and bottom edges and ignores alpha. The caller must supply width * height * 4
// bytes.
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

// Each call must hold whole sequences, since a half-read one isn't carried over. The cursor, the
// pixels and a kitty payload sent in chunks do last between calls.
void ImageScreen::Feed(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0x1b && i + 1 < s.size() && s[i + 1] == '[') {
      size_t j = i + 2;
      while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7e)) ++j;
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
    } else if (c == 0x1b) {
      i += 2;
    } else if (c < 0x20) {
      ++i;
    } else {
      // A printed character: its cell shows its (black) background.
      const size_t length = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
      // A cursor move may have gone outside the grid, so the cell is checked before it is filled.
      if (column_ < columns_ && row_ < rows_) {
        for (int y = 0; y < cellHeight_; ++y) {
          std::fill_n(cells_.begin() + (row_ * cellHeight_ + y) * width_ + column_ * cellWidth_, cellWidth_, 0);
        }
      }
      // No wrapping: after the last column the cursor stays on it.
      column_ = std::min(column_ + 1, columns_ - 1);
      i += length;
    }
  }
}

// Positions count from 1, and a missing or zero one means 1, so a bare H goes to the top left.
void ImageScreen::Csi(std::string_view params, char final) {
  if (final == 'H') {
    const std::vector<int> n = Numbers(params);
    row_ = std::max(1, n[0]) - 1;
    column_ = n.size() > 1 ? std::max(1, n[1]) - 1 : 0;
  } else if (final == 'J' && params == "2") {
    // Clears text and sixel pixels only; kitty images lie in their own layer and need their own
    // delete.
    std::fill(cells_.begin(), cells_.end(), 0);
  }
}

// The body is G, then key=value pairs split by commas, then a semicolon and base64 data. The a=T
// chunk opens an image and later chunks add to payload_ until one has m=0.
void ImageScreen::Apc(std::string_view body) {
  if (body.empty() || body[0] != 'G') return;
  body.remove_prefix(1);
  const size_t semicolon = body.find(';');
  const std::string_view control = body.substr(0, semicolon);
  const std::string_view data = semicolon == std::string_view::npos ? "" : body.substr(semicolon + 1);
  std::map<std::string, std::string> keys;
  for (std::string_view rest = control; !rest.empty();) {
    const size_t comma = rest.find(',');
    const std::string_view pair = rest.substr(0, comma);
    const size_t equals = pair.find('=');
    keys[std::string(pair.substr(0, equals))] = std::string(pair.substr(equals + 1));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (keys["a"] == "d") {
    if (keys.count("i")) {
      Unplace(std::stoi(keys["i"]));
    } else {
      kitty_.clear();
      std::fill(owner_.begin(), owner_.end(), 0);
    }
    return;
  }
  if (keys["a"] == "T") {
    // Without an id the image gets a negative one, -1 when none is held, which can't meet a
    // positive id or the 0 that marks a free pixel.
    pendingId_ = keys.count("i") ? std::stoi(keys["i"]) : -static_cast<int>(kitty_.size()) - 1;
    Unplace(pendingId_);
    // The place is the cursor's cell when the first chunk arrives, whatever moves follow before
    // the last.
    pending_ = KittyImage{column_ * cellWidth_, row_ * cellHeight_, std::stoi(keys["s"]), std::stoi(keys["v"]), {}};
    payload_.clear();
  }
  payload_.append(data);
  if (keys["m"] == "0" || (keys["a"] == "T" && !keys.count("m"))) {
    gsize length = 0;
    // Decoded only once joined, as a chunk may end inside a base64 group.
    guchar* bytes = g_base64_decode(payload_.c_str(), &length);
    pending_.rgba.assign(bytes, bytes + length);
    g_free(bytes);
    // Pads short data with zeros or cuts long data, so that Place reads within the buffer.
    pending_.rgba.resize(static_cast<size_t>(pending_.width * pending_.height * 4));
    kitty_[pendingId_] = pending_;
    Place(pendingId_, pending_);
  }
}

void ImageScreen::Sixel(std::string_view body) {
  const size_t q = body.find('q');
  if (q == std::string_view::npos) return;
  body.remove_prefix(q + 1);
  std::map<int, uint32_t> palette;
  uint32_t color = 0;
  const int x0 = column_ * cellWidth_, y0 = row_ * cellHeight_;
  int x = 0, y = 0, bottom = 0;
  size_t i = 0;
  // Reads digits and semicolons from i and leaves i on the first other character.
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
      // Five numbers define a colour and select it; a single number only selects one.
      if (n.size() >= 5) {
        // Percent to 0..255, rounded: 50 gives (12750 + 50) / 100 = 128.
        auto level = [](int percent) { return static_cast<uint32_t>((percent * 255 + 50) / 100); };
        palette[n[0]] = level(n[2]) << 16 | level(n[3]) << 8 | level(n[4]);
      }
      color = palette[n[0]];
    } else if (c == '$') {
      // Back to the left edge of the same band, so that another colour can be laid over it.
      x = 0;
    } else if (c == '-') {
      x = 0;
      y += 6;
    } else if (c == '!' || (c >= '?' && c <= '~')) {
      int repeat = 1;
      char bits = c;
      if (c == '!') {
        repeat = number()[0];
        // The character after the count is the one repeated: "!12~" paints twelve full columns.
        bits = body[i++];
      }
      // Six pixels from top to bottom, lowest bit first: '?' is 0 and paints nothing, 'A' is 2 and
      // paints the second, '~' is 63 and paints all six.
      const int mask = bits - '?';
      for (int k = 0; k < repeat; ++k, ++x) {
        for (int b = 0; b < 6; ++b) {
          if (!(mask >> b & 1)) continue;
          const int px = x0 + x, py = y0 + y + b;
          bottom = std::max(bottom, py);
          if (px < width_ && py < height_) cells_[static_cast<size_t>(py * width_ + px)] = color;
          if (py >= height_) scrolled_ = true;
        }
      }
    }
  }
  // The cursor ends on the row of the image's last band, as xterm leaves it.
  if (bottom / cellHeight_ >= rows_ - 1 && bottom >= height_ - cellHeight_) scrolled_ = scrolled_ || bottom >= height_;
}

}  // namespace terminal_test
