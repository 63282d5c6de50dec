#include "app/forms/DisplayText.h"

#include "app/core/StoredText.h"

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
    return IsUtf8Text(bytes);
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
