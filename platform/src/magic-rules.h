// The rules of the MIME-magic file, one line at a time, without any file
// system access: a line becomes a VorlaMagicEntry or the reason it is not
// one, and a record read back from a compiled file is checked before use.
//
// Every field is bounded where it is read: offsets and ranges by the
// header's limits, values and masks by the record's 32 bytes, the MIME
// type by its 40 bytes with the NUL, so no line can make a record that
// matching would read past.
#ifndef VORLA_MAGIC_RULES_H
#define VORLA_MAGIC_RULES_H

#include <string>
#include <string_view>

#include "vorla-magic.h"

namespace vorla::magic {

enum class LineKind { kRule, kSkip, kBad };

// Reads one line (without its line end). kRule fills *entry; kSkip is a
// blank or comment line; kBad says why in *reason.
LineKind parse_line(std::string_view line, VorlaMagicEntry *entry, std::string *reason);

// Whether a record (as read from a compiled file) keeps the bounds that
// parse_line gives every record.
bool record_is_sound(const VorlaMagicEntry &entry);

// Whether the record matches data (the first len bytes of a file).
bool matches(const VorlaMagicEntry &entry, const guint8 *data, size_t len);

}  // namespace vorla::magic

#endif
