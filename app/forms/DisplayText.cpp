#include "app/forms/DisplayText.h"

#include <iconv.h>

#include <array>

namespace {

// The upper half of windows-1251 as UTF-16, taken once from iconv so the
// published mapping is used; a byte without a character (0x98) shows as U+FFFD.
const std::array<char16_t, 128>& UpperHalf1251()
{
    static const std::array<char16_t, 128> table = [] {
        std::array<char16_t, 128> t{};
        t.fill(u'\uFFFD');
        iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1251");
        if (cd == reinterpret_cast<iconv_t>(-1))
            cd = iconv_open("UTF-16LE", "CP1251");
        if (cd == reinterpret_cast<iconv_t>(-1))
            return t;
        for (int i = 0; i < 128; ++i) {
            char in = static_cast<char>(0x80 + i);
            unsigned char out[4] = {};
            char* inPtr = &in;
            size_t inLeft = 1;
            char* outPtr = reinterpret_cast<char*>(out);
            size_t outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && outLeft == 2)
                t[i] = static_cast<char16_t>(out[0] | (out[1] << 8));
        }
        iconv_close(cd);
        return t;
    }();
    return table;
}

} // namespace

bool IsValidUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        char32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = p[k];
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

QString Windows1251ToQString(std::string_view bytes)
{
    const auto& upper = UpperHalf1251();
    QString result(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = result.data();
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        *out++ = QChar(c < 0x80 ? char16_t(c) : upper[c - 0x80]);
    }
    return result;
}

QString DefaultDisplayText(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return Windows1251ToQString(bytes);
}
