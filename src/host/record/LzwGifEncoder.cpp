// The project's own GIF writer: GIF89a blocks and variable-length LZW codes, as the GIF
// format describes them. The code table is a small open-addressed hash of (prefix,
// index) pairs, reset with a clear code when it reaches 4095 entries, the point at
// which giflib resets too, so that every decoder reads the stream the same way.
#include <algorithm>
#include <array>
#include <string>

#include "host/record/GifEncoder.h"

namespace host::record {

namespace {

constexpr int MaxCode = 4095;
constexpr int MaxCodeBits = 12;
constexpr size_t HashSize = 8192;  // more than twice the 4096 codes: short probe runs
constexpr uint32_t EmptySlot = 0xFFFFFFFF;

// Bits of a colour table of `entries` (a power of two): 2 for 2 or 4, 8 for 256.
int TableBits(size_t entries) {
  int bits = 1;
  while ((size_t{1} << bits) < entries) ++bits;
  return bits;
}

void PutLe16(std::string& out, int value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void PutTable(std::string& out, const std::vector<dos::Rgb>& table) {
  for (const dos::Rgb& color : table) {
    out += static_cast<char>(color.r);
    out += static_cast<char>(color.g);
    out += static_cast<char>(color.b);
  }
}

// Codes packed least significant bit first into sub-blocks of at most 255 bytes.
class CodeWriter {
 public:
  explicit CodeWriter(std::string& out) : out_(out) {}
  void Put(int code, int bits) {
    buffer_ |= static_cast<uint32_t>(code) << filled_;
    filled_ += bits;
    while (filled_ >= 8) {
      PutByte(static_cast<uint8_t>(buffer_ & 0xFF));
      buffer_ >>= 8;
      filled_ -= 8;
    }
  }
  void Finish() {
    if (filled_ > 0) PutByte(static_cast<uint8_t>(buffer_ & 0xFF));
    buffer_ = 0;
    filled_ = 0;
    FlushBlock();
    out_ += '\0';  // the block terminator
  }

 private:
  void PutByte(uint8_t byte) {
    block_[blockSize_++] = byte;
    if (blockSize_ == 255) FlushBlock();
  }
  void FlushBlock() {
    if (blockSize_ == 0) return;
    out_ += static_cast<char>(blockSize_);
    out_.append(reinterpret_cast<const char*>(block_.data()), blockSize_);
    blockSize_ = 0;
  }

  std::string& out_;
  uint32_t buffer_ = 0;
  int filled_ = 0;
  std::array<uint8_t, 255> block_{};
  size_t blockSize_ = 0;
};

// The image data of one frame: the LZW minimum code size and the codes.
void CompressPixels(std::string& out, const uint8_t* pixels, size_t count, int minCodeBits) {
  out += static_cast<char>(minCodeBits);
  CodeWriter writer(out);
  const int clearCode = 1 << minCodeBits;
  const int endCode = clearCode + 1;
  std::array<uint32_t, HashSize> keys;
  std::array<uint16_t, HashSize> codes{};
  int codeBits = minCodeBits + 1;
  int nextCode = endCode + 1;
  const auto reset = [&] {
    keys.fill(EmptySlot);
    codeBits = minCodeBits + 1;
    nextCode = endCode + 1;
  };
  // Emits `code`; the code size grows once the table has as many entries as it can
  // name, one code later than the entry was made, as the decoder, a step behind, sees it.
  const auto emit = [&](int code) {
    writer.Put(code, codeBits);
    if (nextCode >= (1 << codeBits) && codeBits < MaxCodeBits) ++codeBits;
  };
  reset();
  writer.Put(clearCode, codeBits);
  if (count == 0) {
    writer.Put(endCode, codeBits);
    writer.Finish();
    return;
  }
  int prefix = pixels[0];
  for (size_t i = 1; i < count; ++i) {
    const uint8_t index = pixels[i];
    const uint32_t key = static_cast<uint32_t>(prefix) << 8 | index;
    size_t slot = (key * 2654435761u) >> 19 & (HashSize - 1);
    while (keys[slot] != EmptySlot && keys[slot] != key) slot = (slot + 1) & (HashSize - 1);
    if (keys[slot] == key) {
      prefix = codes[slot];
      continue;
    }
    emit(prefix);
    if (nextCode >= MaxCode) {
      writer.Put(clearCode, codeBits);
      reset();
    } else {
      keys[slot] = key;
      codes[slot] = static_cast<uint16_t>(nextCode++);
    }
    prefix = index;
  }
  emit(prefix);
  writer.Put(endCode, codeBits);
  writer.Finish();
}

class LzwGifEncoder final : public GifEncoder {
 public:
  explicit LzwGifEncoder(GifSink sink) : sink_(std::move(sink)) {}

  bool Start(int width, int height, const std::vector<dos::Rgb>& globalTable) override {
    std::string out = "GIF89a";
    PutLe16(out, width);
    PutLe16(out, height);
    globalBits_ = TableBits(globalTable.size());
    // A global table, 8 bits of colour resolution, unsorted.
    out += static_cast<char>(0x80 | 0x70 | (globalBits_ - 1));
    out += '\0';  // background index
    out += '\0';  // no pixel aspect
    PutTable(out, globalTable);
    // NETSCAPE2.0: loop count 0, forever.
    out += "\x21\xFF\x0B" "NETSCAPE2.0" "\x03\x01";
    out += std::string("\0\0\0", 3);
    return Write(out, "writing the GIF header");
  }

  bool PutFrame(int left, int top, int width, int height, const uint8_t* pixels,
                const std::vector<dos::Rgb>* localTable, int transparent, uint16_t delayCs) override {
    if (!failure_.empty()) return false;
    std::string out;
    // The graphic control extension: not disposed of (1), the delay, the transparency.
    out += "\x21\xF9\x04";
    out += static_cast<char>(1 << 2 | (transparent != NoTransparentIndex ? 1 : 0));
    PutLe16(out, delayCs);
    out += static_cast<char>(transparent != NoTransparentIndex ? transparent : 0);
    out += '\0';
    out += '\x2C';
    PutLe16(out, left);
    PutLe16(out, top);
    PutLe16(out, width);
    PutLe16(out, height);
    int bits = globalBits_;
    if (localTable) {
      bits = TableBits(localTable->size());
      out += static_cast<char>(0x80 | (bits - 1));
      PutTable(out, *localTable);
    } else {
      out += '\0';
    }
    CompressPixels(out, pixels, static_cast<size_t>(width) * static_cast<size_t>(height), std::max(2, bits));
    return Write(out, "writing a GIF frame");
  }

  bool Close() override { return Write("\x3B", "finishing the GIF"); }

  const std::string& Failure() const override { return failure_; }

 private:
  bool Write(std::string_view bytes, const char* what) {
    if (!failure_.empty()) return false;
    if (sink_(bytes)) return true;
    failure_ = std::string(what) + ": the bytes could not be written";
    return false;
  }

  GifSink sink_;
  int globalBits_ = 1;
  std::string failure_;
};

}  // namespace

std::unique_ptr<GifEncoder> MakeLzwGifEncoder(GifSink sink) { return std::make_unique<LzwGifEncoder>(std::move(sink)); }

}  // namespace host::record
