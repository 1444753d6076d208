/*
 * Decodes a stringified object reference into host, port and object key. ior_address() turns the
 * hex digits into bytes, walks the profiles with one CdrReader and opens a second one on the body
 * of the first profile with the internet tag. A read that does not fit makes its reader fail for
 * good, and later reads return zero, nullptr or an empty string, so several fields can be read
 * before ok() is tested once.
 */
#include "ior-address.h"

#include <stdint.h>
#include <strings.h>

#include <vector>

namespace {

constexpr uint32_t kTagInternetIop = 0;

// Reads a CDR encapsulation: the first octet gives the byte order, and
// alignment counts from that octet.
class CdrReader {
 public:
  CdrReader(const uint8_t *data, size_t size) : data_(data), size_(size) {
    ok_ = size_ >= 1;
    if (ok_) little_ = data_[0] != 0;
    pos_ = 1;
  }
  bool ok() const { return ok_; }
  uint8_t octet() {
    if (!need(1)) return 0;
    return data_[pos_++];
  }
  uint16_t ushort() {
    align(2);
    if (!need(2)) return 0;
    uint16_t v = little_ ? uint16_t(data_[pos_] | data_[pos_ + 1] << 8)
                         : uint16_t(data_[pos_] << 8 | data_[pos_ + 1]);
    pos_ += 2;
    return v;
  }
  uint32_t ulong() {
    align(4);
    if (!need(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v |= uint32_t(data_[pos_ + size_t(i)]) << (little_ ? 8 * i : 24 - 8 * i);
    pos_ += 4;
    return v;
  }
  // A run of bytes inside the data, or nullptr.
  const uint8_t *bytes(uint32_t n) {
    if (!need(n)) return nullptr;
    const uint8_t *p = data_ + pos_;
    pos_ += n;
    return p;
  }
  // A CDR string: its length counts the terminating NUL.
  std::string string() {
    uint32_t n = ulong();
    // A length of 0 is refused, since even an empty string carries its NUL and has length 1.
    const uint8_t *p = n ? bytes(n) : nullptr;
    if (!p || p[n - 1] != 0) {
      ok_ = false;
      return std::string();
    }
    return std::string(reinterpret_cast<const char *>(p), n - 1);
  }

 private:
  // From position 5, align(4) gives (5 + 3) / 4 * 4 = 8; a position already aligned stays.
  void align(size_t a) { pos_ = (pos_ + a - 1) / a * a; }
  bool need(size_t n) {
    // Alignment can move pos_ past the end, so pos_ is compared first; otherwise size_ - pos_
    // would wrap to a huge value.
    if (ok_ && pos_ <= size_ && n <= size_ - pos_) return true;
    ok_ = false;
    return false;
  }
  const uint8_t *data_;
  size_t size_;
  size_t pos_ = 0;
  bool little_ = false;
  bool ok_ = false;
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ior_address(const std::string &ior, IorAddress *address) {
  if (ior.size() < 4 || strncasecmp(ior.c_str(), "IOR:", 4) != 0 || ior.size() % 2 != 0)
    return false;
  std::vector<uint8_t> data;
  data.reserve((ior.size() - 4) / 2);
  for (size_t i = 4; i < ior.size(); i += 2) {
    int hi = hex_digit(ior[i]), lo = hex_digit(ior[i + 1]);
    if (hi < 0 || lo < 0) return false;
    data.push_back(uint8_t(hi << 4 | lo));
  }
  CdrReader reader(data.data(), data.size());
  reader.string();  // the type id
  uint32_t profiles = reader.ulong();
  // Testing ok() ends the walk once the data runs out, however large the claimed count.
  for (uint32_t i = 0; reader.ok() && i < profiles; ++i) {
    uint32_t tag = reader.ulong();
    uint32_t length = reader.ulong();
    const uint8_t *body = reader.bytes(length);
    if (!body || tag != kTagInternetIop) continue;
    CdrReader profile(body, length);
    profile.octet();  // version major
    profile.octet();  // version minor
    std::string host = profile.string();
    // With host "ab", the length sits at 4, the bytes at 8 to 10, and the port is aligned from 11
    // to 12.
    unsigned port = profile.ushort();
    if (!profile.ok() || host.empty()) return false;
    address->host = host;
    address->port = port;
    uint32_t key_length = profile.ulong();
    const uint8_t *key = profile.bytes(key_length);
    address->key = key ? std::string(reinterpret_cast<const char *>(key), key_length) : "";
    return true;
  }
  return false;
}
