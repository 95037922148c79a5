// Strict decoding of one multi-byte UTF-8 sequence, shared by the readers
// that scan UTF-8 bytes where they lie (sheets, the draft).
#pragma once

namespace Utf8 {

// The sequence of two to four bytes starting at p (before end) as a code
// point. ASCII, stray continuation bytes, overlong forms, surrogates and
// values past U+10FFFF are refused. On success moves p past the sequence.
inline bool decodeSequence(const char *&p, const char *end, char32_t &out)
{
    const auto lead = static_cast<unsigned char>(*p);
    int length = 0;
    char32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        return false;
    }
    if (end - p < length)
        return false;
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(p[k]);
        if ((next & 0xC0) != 0x80)
            return false;
        c = c << 6 | (next & 0x3F);
    }
    constexpr char32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < lowest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    p += length;
    out = c;
    return true;
}

} // namespace Utf8
