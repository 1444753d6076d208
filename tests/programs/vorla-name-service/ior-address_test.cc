// Reading the TCP address out of a stringified object reference, including
// references that lie about their lengths.

#include "ior-address.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace {

// Writes CDR data in either byte order, aligned from its first octet.
class Cdr {
 public:
  // The first octet of an encapsulation is its byte order flag, 1 for little-endian. It is in
  // place before anything else is written, so it counts in the alignment of all that follows.
  explicit Cdr(bool little) : little_(little) { bytes_.push_back(little ? 1 : 0); }
  Cdr &octet(uint8_t v) {
    bytes_.push_back(v);
    return *this;
  }
  Cdr &ushort(uint16_t v) {
    align(2);
    return little_ ? octet(v & 0xff).octet(v >> 8) : octet(v >> 8).octet(v & 0xff);
  }
  Cdr &ulong(uint32_t v) {
    // Offsets count from the flag: right after it the size is 1, so three zero octets are added
    // and the number starts at offset 4.
    align(4);
    for (int i = 0; i < 4; ++i) octet(uint8_t(v >> (little_ ? 8 * i : 24 - 8 * i)));
    return *this;
  }
  Cdr &string(const std::string &s) {
    // The length counts the closing NUL: "::1" is written as 4, three characters and a zero.
    ulong(uint32_t(s.size() + 1));
    for (char c : s) octet(uint8_t(c));
    return octet(0);
  }
  // The inner octets go in whole, with their own flag and padding, so the inner data may use the
  // other byte order.
  Cdr &encapsulation(const Cdr &inner) {
    ulong(uint32_t(inner.bytes_.size()));
    bytes_.insert(bytes_.end(), inner.bytes_.begin(), inner.bytes_.end());
    return *this;
  }
  std::string ior() const {
    static const char hex[] = "0123456789abcdef";
    std::string s = "IOR:";
    for (uint8_t b : bytes_) s += std::string{hex[b >> 4], hex[b & 15]};
    return s;
  }

 private:
  void align(size_t a) {
    while (bytes_.size() % a) bytes_.push_back(0);
  }
  bool little_;
  std::vector<uint8_t> bytes_;
};

Cdr iiop_profile(bool little, const std::string &host, uint16_t port) {
  Cdr body(little);
  // The flag and the two version octets fill offsets 0 to 2, so the host's length starts at 4
  // after one octet of padding.
  body.octet(1).octet(2).string(host).ushort(port).string("object-key");
  return body;
}

std::string reference(bool little, uint32_t tag, const Cdr &profile) {
  Cdr ior(little);
  ior.string("IDL:omg.org/CosNaming/NamingContext:1.0").ulong(1).ulong(tag).encapsulation(profile);
  return ior.ior();
}

TEST(IorAddress, ReadsTheFirstIiopProfileInEitherByteOrder) {
  for (bool little : {false, true}) {
    SCOPED_TRACE(little ? "little-endian" : "big-endian");
    IorAddress a;
    ASSERT_TRUE(ior_address(reference(little, 0, iiop_profile(little, "127.0.0.1", 2809)), &a));
    EXPECT_EQ(a.host, "127.0.0.1");
    EXPECT_EQ(a.port, 2809u);
  }
  // A profile of another kind before it is passed over.
  Cdr ior(false);
  // The outer reference is big-endian and its second profile little-endian, so the flag has to be
  // read anew for each encapsulation.
  Cdr other(false);
  other.ulong(7);
  ior.string("IDL:x:1.0")
      .ulong(2)
      .ulong(1)
      .encapsulation(other)
      .ulong(0)
      .encapsulation(iiop_profile(true, "::1", 40000));
  IorAddress a;
  ASSERT_TRUE(ior_address(ior.ior(), &a));
  EXPECT_EQ(a.host, "::1");
  EXPECT_EQ(a.port, 40000u);
}

TEST(IorAddress, RefusesMalformedReferences) {
  // Several rows below are cut or altered from this reference, which is well formed, so that each
  // has a single defect.
  std::string good = reference(false, 0, iiop_profile(false, "127.0.0.1", 2809));
  Cdr huge_host(false);
  huge_host.octet(1).octet(2).ulong(0xffffffffu);
  Cdr huge_count(false);
  huge_count.string("IDL:x:1.0").ulong(0xffffffffu);
  Cdr unterminated(false);
  // The length 3 covers just a, b and c. Aligning the port then puts a zero at offset 11, right
  // behind the c, so looking for a NUL beyond the counted octets would wrongly find one.
  unterminated.octet(1).octet(2).ulong(3).octet('a').octet('b').octet('c').ushort(1);
  struct {
    const char *what;
    std::string ior;
  } rows[] = {
      {"no prefix", good.substr(4)},
      {"only the prefix", "IOR:"},
      {"an odd number of digits", good.substr(0, good.size() - 1)},
      {"a digit that is not hexadecimal", good.substr(0, good.size() - 2) + "zz"},
      {"cut short", good.substr(0, good.size() - 20)},
      {"no IIOP profile", reference(false, 1, iiop_profile(false, "127.0.0.1", 2809))},
      {"a host longer than the profile", reference(false, 0, huge_host)},
      {"more profiles than data", huge_count.ior()},
      {"a host without its NUL", reference(false, 0, unterminated)},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    IorAddress a;
    EXPECT_FALSE(ior_address(r.ior, &a));
  }
}

}  // namespace
