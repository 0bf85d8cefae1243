/*
 * Decides whether stored bytes show as UTF-8 or as Windows-1252, and converts between the two and
 * to QString. The choice is made for a text as a whole: one malformed sequence turns all of it to
 * Windows-1252, where every byte has a character, so decoding cannot fail. One table, kHigh,
 * serves both directions of that code page. FirstCharacterLacking answers the reverse question for
 * typed text, whether the chosen encoding can hold it.
 */
#include "gui/qt/TextEncoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

namespace vindrel {

bool IsValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    // A script is mostly ASCII: 32 bytes at a time, then eight, while none has its high bit set.
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    std::uint64_t words[4];
    // memcpy allows a read at any alignment, and byte order does not matter since the mask is the
    // same in each byte. A block with a high bit set is left to the smaller steps below.
    while (end - p >= 32 && (std::memcpy(words, p, sizeof words),
                             ((words[0] | words[1] | words[2] | words[3]) & kHighBits) == 0)) {
      p += 32;
    }
    while (end - p >= 8 && (std::memcpy(words, p, 8), (words[0] & kHighBits) == 0)) p += 8;
    // The fast loops may have used up the input, and the next line reads a byte.
    if (p == end) break;
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int more;
    char32_t min;
    char32_t code;
    // The lead byte gives the number of continuation bytes and the first bits of the code; min is
    // the smallest code that needs this length.
    if ((c & 0xE0) == 0xC0) {
      more = 1, min = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2, min = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3, min = 0x10000, code = c & 0x07;
    } else {
      return false;
    }
    // The lead byte and its continuation bytes need more + 1 bytes, so a character cut off at the
    // end makes the text invalid.
    if (end - p <= more) return false;
    for (int i = 1; i <= more; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i] & 0x3F);
    }
    // Refuses overlong forms (C0 80 gives 0, below 0x80), codes past Unicode's end, and surrogates
    // (ED A0 80 gives 0xD800).
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    p += more + 1;
  }
  return true;
}

namespace {

// 0x80..0x9F; the rest of the code page is Latin-1. The five bytes it leaves undefined map to
// the C1 controls of the same number.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Cp1252Char(unsigned char b) {
  return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b;
}

// The byte Windows-1252 has for a character, if any.
std::optional<char> Cp1252Byte(char32_t c) {
  // These have the same number in both. U+0080 to U+009F go to the table instead: U+0081 is found
  // there, U+0080 is not and has no byte.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == c) return char(0x80 + i);
  }
  return std::nullopt;
}

// Three bytes are enough for what Cp1252Char returns, at most 0x2122; the euro sign, 0x20AC,
// becomes E2 82 AC. A code above 0xFFFF must not be passed.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (const char ch : bytes) AppendUtf8(out, Cp1252Char(static_cast<unsigned char>(ch)));
  return out;
}

// Takes malformed input too: C3 A9 becomes E9, a valid character the code page lacks becomes '?',
// and a byte that starts no valid character is copied as it is.
std::string Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  while (p < end) {
    if (*p < 0x80) {
      out += char(*p++);
      continue;
    }
    // One character: as many bytes as its lead byte says, if they are all there.
    const int more = (*p & 0xE0) == 0xC0   ? 1
                     : (*p & 0xF0) == 0xE0 ? 2
                     : (*p & 0xF8) == 0xF0 ? 3
                                           : -1;
    // Only this character's bytes are checked, clipped to what is left, so a truncated one fails
    // here before the loop below could read past the end.
    if (more < 0 || !IsValidUtf8(std::string_view(reinterpret_cast<const char*>(p),
                                                  std::min<std::size_t>(more + 1, end - p)))) {
      out += char(*p++);
      continue;
    }
    // The mask keeps the lead byte's code bits: 0x1F, 0x0F or 0x07 for one, two or three further
    // bytes.
    char32_t c = *p & (0x3F >> more);
    for (int i = 1; i <= more; ++i) c = (c << 6) | (p[i] & 0x3F);
    p += more + 1;
    out += Cp1252Byte(c).value_or('?');
  }
  return out;
}

QString FromCp1252(std::string_view bytes) {
  // Each byte gives exactly one UTF-16 unit, so the size is known beforehand and the loop fills
  // all of the uninitialized text.
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    *out++ = QChar(char16_t(Cp1252Char(b)));
  }
  return text;
}

TShownEncoding ShownEncodingOf(std::string_view bytes) {
  return IsValidUtf8(bytes) ? TShownEncoding::kUtf8 : TShownEncoding::kWindows1252;
}

QString ShownText(std::string_view bytes, TShownEncoding encoding) {
  if (encoding == TShownEncoding::kUtf8) {
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
  }
  return FromCp1252(bytes);
}

QString DisplayText(std::string_view bytes) {
  return ShownText(bytes, ShownEncodingOf(bytes));
}

std::optional<char32_t> FirstCharacterLacking(QStringView text, TShownEncoding encoding) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar unit = text[i];
    char32_t c = unit.unicode();
    // A surrogate pair counts as one character, and the increment steps over its second half. A
    // lone surrogate is reported for either encoding, since neither can hold it.
    if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(unit, text[++i]);
    } else if (unit.isSurrogate()) {
      return c;
    }
    if (encoding == TShownEncoding::kWindows1252 && !Cp1252Byte(c)) return c;
  }
  return std::nullopt;
}

const char* EncodingName(TShownEncoding encoding) {
  return encoding == TShownEncoding::kUtf8 ? "UTF-8" : "Windows-1252";
}

}  // namespace vindrel
