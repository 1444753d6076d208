// The rules of the MIME-magic file, one line at a time.

#include "magic-rules.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

// Turns a rule line into a fixed-size record and tests such records against a file's bytes. A line
// is split at blanks into offset, type, value, optional mask and MIME type, and the fields are
// decoded in that order, the type coming first among the last four because its width and byte
// order decide how value and mask are read. Numbers are stored in the byte order the examined file
// would hold them in, so matching compares plain bytes whatever the type. Records that did not
// come from the parser need the soundness check before they are matched. No state is kept between
// calls.
static_assert(sizeof(VorlaMagicEntry) == VORLA_MAGIC_RECORD_SIZE,
              "compiled MIME-magic files hold records of exactly this size");

namespace vorla::magic {

namespace {

// The order matters only to number_bytes, which strings never reach, so the string row's kHost has
// no effect.
struct TypeName {
  const char *name;
  VorlaMagicType type;
  int width;  // bytes of a number; 0 for a string
  enum Order { kHost, kBig, kLittle } order;
};

constexpr TypeName kTypes[] = {
    {"byte", VORLA_MAGIC_BYTE, 1, TypeName::kHost},
    {"short", VORLA_MAGIC_SHORT, 2, TypeName::kHost},
    {"long", VORLA_MAGIC_LONG, 4, TypeName::kHost},
    {"beshort", VORLA_MAGIC_BESHORT, 2, TypeName::kBig},
    {"belong", VORLA_MAGIC_BELONG, 4, TypeName::kBig},
    {"leshort", VORLA_MAGIC_LESHORT, 2, TypeName::kLittle},
    {"lelong", VORLA_MAGIC_LELONG, 4, TypeName::kLittle},
    {"string", VORLA_MAGIC_STRING, 0, TypeName::kHost},
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Splits at unescaped blanks; a backslash keeps the next character (a
// blank among them) inside the field, and stays in it for the value's
// unescaping.
std::vector<std::string> split_fields(std::string_view line) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i >= line.size()) break;
    std::string field;
    while (i < line.size() && !is_blank(line[i])) {
      if (line[i] == '\\' && i + 1 < line.size()) field += line[i++];
      field += line[i++];
    }
    fields.push_back(field);
  }
  return fields;
}

// A whole field as an unsigned number no greater than max.
bool parse_number(const std::string &text, unsigned long max, unsigned long *out) {
  // strtoul accepts a sign and would turn "-1" into a huge positive number, so signs are refused
  // first.
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  errno = 0;
  char *end = nullptr;
  // Base 0 lets the prefix choose: "16", "0x10" and "020" all give 16.
  unsigned long v = strtoul(text.c_str(), &end, 0);
  if (errno != 0 || end == text.c_str() || *end != '\0' || v > max) return false;
  *out = v;
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes the escapes of a string value into at most max bytes.
bool unescape(const std::string &text, size_t max, std::string *out, std::string *reason) {
  out->clear();
  for (size_t i = 0; i < text.size();) {
    char c = text[i++];
    // A backslash that ends the text has nothing to escape and is kept as itself.
    if (c == '\\' && i < text.size()) {
      char e = text[i++];
      switch (e) {
        case 't': c = '\t'; break;
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 'x': {
          int v = 0, digits = 0;
          // At most two digits are taken, so "\x414" is the byte 0x41 followed by the character
          // "4".
          while (digits < 2 && i < text.size() && hex_digit(text[i]) >= 0)
            v = v * 16 + hex_digit(text[i++]), ++digits;
          if (digits == 0) {
            *reason = "\\x without hexadecimal digits";
            return false;
          }
          c = static_cast<char>(v);
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            int v = e - '0', digits = 1;
            while (digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7')
              v = v * 8 + (text[i++] - '0'), ++digits;
            // Three octal digits can reach 0777, more than a byte holds: "\377" gives 255, while
            // "\400" would be 256 and is refused.
            if (v > 0xff) {
              *reason = "octal escape beyond 0377";
              return false;
            }
            c = static_cast<char>(v);
          } else {
            c = e;  // "\\", "\ " and any other character stand for themselves
          }
      }
    }
    // Tested before the byte is added, so a value of exactly max bytes passes. The limit counts
    // decoded bytes, not the characters written.
    if (out->size() == max) {
      *reason = "longer than " + std::to_string(max) + " bytes";
      return false;
    }
    *out += c;
  }
  return true;
}

// A number of the type's width as the bytes a file holds it in.
void number_bytes(unsigned long v, const TypeName &t, guint8 *out) {
  guint8 big[4];
  // The most significant byte goes first: 0x1234 in two bytes gives 12 34, which is then reversed
  // to 34 12 for a little-endian type.
  for (int k = 0; k < t.width; ++k) big[k] = static_cast<guint8>(v >> (8 * (t.width - 1 - k)));
  bool little = t.order == TypeName::kLittle ||
                (t.order == TypeName::kHost && G_BYTE_ORDER == G_LITTLE_ENDIAN);
  for (int k = 0; k < t.width; ++k) out[k] = little ? big[t.width - 1 - k] : big[k];
}

// Serves both value and mask; what names the one at fault in the reason. out must have room for
// VORLA_MAGIC_MAX_VALUE bytes. The length is returned separately because a string may contain NUL
// bytes.
bool parse_value(const std::string &text, const TypeName &t, guint8 *out, size_t *len,
                 const char *what, std::string *reason) {
  if (t.width == 0) {
    std::string bytes;
    if (!unescape(text, VORLA_MAGIC_MAX_VALUE, &bytes, reason)) {
      *reason = std::string(what) + " " + *reason;
      return false;
    }
    if (bytes.empty()) {
      *reason = std::string("empty ") + what;
      return false;
    }
    memcpy(out, bytes.data(), bytes.size());
    *len = bytes.size();
    return true;
  }
  // Four bytes are handled apart because shifting by 32 is undefined where unsigned long has 32
  // bits. One byte gives 255, two give 65535.
  unsigned long max = t.width == 4 ? 0xffffffffUL : (1UL << (8 * t.width)) - 1;
  unsigned long v = 0;
  if (!parse_number(text, max, &v)) {
    *reason = std::string(what) + " \"" + text + "\" is no number of " +
              std::to_string(t.width * 8) + " bits";
    return false;
  }
  number_bytes(v, t, out);
  *len = size_t(t.width);
  return true;
}

bool parse_offsets(const std::string &text, VorlaMagicEntry *entry, std::string *reason) {
  size_t colon = text.find(':');
  unsigned long first = 0, last = 0;
  bool ok = parse_number(text.substr(0, colon), VORLA_MAGIC_MAX_OFFSET, &first);
  if (ok) {
    last = first;
    // "4:10" tries offsets 4 to 10 inclusive; a lone "4" is the range 4 to 4. The order is checked
    // before the subtraction, which would otherwise wrap.
    if (colon != std::string::npos)
      ok = parse_number(text.substr(colon + 1), VORLA_MAGIC_MAX_OFFSET, &last) && last >= first &&
           last - first < VORLA_MAGIC_MAX_RANGE;
  }
  if (!ok) {
    *reason = "bad offset \"" + text + "\"";
    return false;
  }
  entry->offset = guint32(first);
  entry->last = guint32(last);
  return true;
}

// The length excludes the NUL, hence the strict upper limit. The first slash needs text on both
// sides, and blanks, control characters and non-ASCII bytes are refused.
bool mime_type_is_sound(const char *type, size_t len) {
  if (len == 0 || len >= VORLA_MAGIC_MAX_TYPE) return false;
  const char *slash = static_cast<const char *>(memchr(type, '/', len));
  if (!slash || slash == type || slash == type + len - 1) return false;
  for (size_t i = 0; i < len; ++i) {
    unsigned char c = static_cast<unsigned char>(type[i]);
    if (c <= ' ' || c >= 0x7f) return false;
  }
  return true;
}

}  // namespace

// On kBad the entry may be partly filled and must not be used; on kSkip it is left untouched.
LineKind parse_line(std::string_view line, VorlaMagicEntry *entry, std::string *reason) {
  size_t start = 0;
  while (start < line.size() && is_blank(line[start])) ++start;
  if (start == line.size() || line[start] == '#') return LineKind::kSkip;

  std::vector<std::string> fields = split_fields(line);
  if (fields.size() != 4 && fields.size() != 5) {
    *reason = std::to_string(fields.size()) + " fields where a rule has 4 or 5";
    return LineKind::kBad;
  }
  // Clears the unused ends of value, mask and MIME type, and leaves has_mask at 0 for a rule of
  // four fields.
  memset(entry, 0, sizeof *entry);
  if (!parse_offsets(fields[0], entry, reason)) return LineKind::kBad;

  const TypeName *type = nullptr;
  for (const TypeName &t : kTypes)
    if (fields[1] == t.name) type = &t;
  if (!type) {
    *reason = "unknown type \"" + fields[1] + "\"";
    return LineKind::kBad;
  }
  entry->type = guint16(type->type);

  size_t len = 0;
  if (!parse_value(fields[2], *type, entry->value, &len, "value", reason)) return LineKind::kBad;
  entry->length = guint16(len);

  if (fields.size() == 5) {
    if (fields[3].size() < 2 || fields[3][0] != '&') {
      *reason = "mask \"" + fields[3] + "\" does not begin with &";
      return LineKind::kBad;
    }
    size_t mask_len = 0;
    if (!parse_value(fields[3].substr(1), *type, entry->mask, &mask_len, "mask", reason))
      return LineKind::kBad;
    // Numbers of one type agree in length by construction, but strings can differ, and matching
    // reads both arrays up to the value's length.
    if (mask_len != len) {
      *reason =
          "mask of " + std::to_string(mask_len) + " bytes for a value of " + std::to_string(len);
      return LineKind::kBad;
    }
    entry->has_mask = 1;
  }

  const std::string &mime = fields.back();
  if (!mime_type_is_sound(mime.c_str(), mime.size())) {
    *reason = "bad MIME type \"" + mime + "\"";
    return LineKind::kBad;
  }
  memcpy(entry->mime_type, mime.c_str(), mime.size() + 1);
  return LineKind::kRule;
}

bool record_is_sound(const VorlaMagicEntry &e) {
  if (e.type < VORLA_MAGIC_BYTE || e.type > VORLA_MAGIC_STRING) return false;
  if (e.length < 1 || e.length > VORLA_MAGIC_MAX_VALUE) return false;
  if (e.offset > VORLA_MAGIC_MAX_OFFSET || e.last > VORLA_MAGIC_MAX_OFFSET) return false;
  if (e.last < e.offset || e.last - e.offset >= VORLA_MAGIC_MAX_RANGE) return false;
  if (e.has_mask > 1) return false;
  // The NUL must be found inside the array before the text can be measured, as a record from a
  // file may lack one.
  const void *nul = memchr(e.mime_type, '\0', sizeof e.mime_type);
  if (!nul) return false;
  return mime_type_is_sound(e.mime_type, size_t(static_cast<const char *>(nul) - e.mime_type));
}

bool matches(const VorlaMagicEntry &e, const guint8 *data, size_t len) {
  for (size_t at = e.offset; at <= e.last; ++at) {
    // Testing at > len first keeps the subtraction from wrapping. Later offsets leave even less
    // data, so the search ends here: with 5 bytes and a length of 4, only offsets 0 and 1 can
    // match.
    if (at > len || len - at < e.length) return false;
    const guint8 *p = data + at;
    bool same = true;
    for (size_t i = 0; i < e.length && same; ++i) {
      // The mask applies to both sides, so value bits outside it are ignored: with mask 0xf0, the
      // value 0x4f matches the byte 0x41.
      guint8 m = e.has_mask ? e.mask[i] : 0xff;
      same = (p[i] & m) == (e.value[i] & m);
    }
    if (same) return true;
  }
  return false;
}

}  // namespace vorla::magic
