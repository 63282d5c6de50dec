#include "util/CodePageConversion.h"

#include "util/Utf8Text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <iterator>
#include <string>

namespace {

constexpr const char* kWin1251 = "WINDOWS-1251";
constexpr const char* kKoi8r = "KOI8-R";
constexpr const char* kUtf8 = "UTF-8";

// What one iconv call makes of a whole short text; nothing when iconv stops
// at a character (the target lacks it, or it is malformed or cut).
bool IconvWhole(std::string_view text, const char* to, const char* from, std::string& out)
{
    out.clear();
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    char buffer[64];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)
        && iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1))
        out.assign(buffer, outPtr);
    iconv_close(cd);
    return true;
}

// A single-byte source page converts byte by byte, so the conversion is a
// table of 256 outputs, each asked of iconv once.
class ByteTable {
public:
    // `via` set: from the source to `via` and from that to `to`, as two calls.
    ByteTable(const char* to, const char* from, const char* via = nullptr)
    {
        std::string step, out;
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            usable_ = usable_ && IconvWhole(byte, via ? via : to, from, step);
            if (via)
                usable_ = usable_ && IconvWhole(step, to, via, out);
            else
                out = step;
            if (out.size() > sizeof bytes_[0])
                usable_ = false;
            length_[b] = static_cast<unsigned char>(std::min(out.size(), sizeof bytes_[0]));
            std::memcpy(bytes_[b], out.data(), length_[b]);
        }
    }

    bool Usable() const { return usable_; }

    std::string_view Bytes(unsigned char c) const { return {bytes_[c], length_[c]}; }

    std::string Convert(std::string_view text) const
    {
        // Sized exactly first: a large text is not held four times over.
        size_t size = 0;
        for (unsigned char c : text)
            size += length_[c];
        std::string out(size + sizeof bytes_[0], '\0');
        char* to = out.data();
        for (unsigned char c : text) {
            std::memcpy(to, bytes_[c], sizeof bytes_[0]);
            to += length_[c];
        }
        out.resize(size);
        return out;
    }

private:
    bool usable_ = true;
    unsigned char length_[256] = {};
    char bytes_[256][4] = {};
};

// UTF-8 to a single-byte page. iconv decodes the UTF-8 to code points, alone:
// then a malformed sequence is met where the direct conversion meets it, and
// handled as it was (dropped, a lead byte with the continuation bytes after
// it). A character the page lacks costs nothing more than one that it has:
// the page's characters stand in a table, made once from iconv's own mapping
// of the page's 256 bytes.
class Utf8ToByteTable {
public:
    static_assert(sizeof(wchar_t) == 4, "iconv's WCHAR_T holds whole code points");

    explicit Utf8ToByteTable(const char* to)
    {
        std::string point, back;
        for (int b = 0x80; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            if (!IconvWhole(byte, "WCHAR_T", to, point)) {
                usable_ = false;
                return;
            }
            if (point.size() != sizeof(wchar_t))
                continue; // a byte without a character
            wchar_t cp = 0;
            std::memcpy(&cp, point.data(), sizeof cp);
            // Kept only where iconv maps the character back to this byte.
            IconvWhole(point, to, "WCHAR_T", back);
            if (cp >= 0x80 && static_cast<unsigned long>(cp) < std::size(byteOf_) && back == byte)
                byteOf_[cp] = static_cast<unsigned char>(b);
        }
        iconv_t cd = iconv_open("WCHAR_T", kUtf8);
        usable_ = cd != reinterpret_cast<iconv_t>(-1);
        if (usable_)
            iconv_close(cd);
    }

    bool Usable() const { return usable_; }

    std::string Convert(std::string_view text) const
    {
        // One decoder per thread, opened on first use.
        thread_local struct Decoder {
            iconv_t cd = iconv_open("WCHAR_T", kUtf8);
            ~Decoder()
            {
                if (cd != reinterpret_cast<iconv_t>(-1))
                    iconv_close(cd);
            }
        } decoder;
        if (decoder.cd == reinterpret_cast<iconv_t>(-1))
            return std::string(text);
        iconv(decoder.cd, nullptr, nullptr, nullptr, nullptr);
        std::string out(text.size(), '\0');
        char* to = out.data();
        wchar_t points[4096];
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        while (inLeft > 0) {
            char* pointsEnd = reinterpret_cast<char*>(points);
            size_t pointsLeft = sizeof points;
            const size_t r = iconv(decoder.cd, &in, &inLeft, &pointsEnd, &pointsLeft);
            const int error = r == static_cast<size_t>(-1) ? errno : 0;
            for (const wchar_t* p = points; p != reinterpret_cast<wchar_t*>(pointsEnd); ++p) {
                const unsigned long cp = static_cast<unsigned long>(*p);
                if (cp < 0x80)
                    *to++ = static_cast<char>(cp);
                else if (cp < std::size(byteOf_) && byteOf_[cp] != 0)
                    *to++ = static_cast<char>(byteOf_[cp]);
            }
            if (error == E2BIG)
                continue;
            if (error != EILSEQ)
                break; // done, or a sequence cut at the end: dropped
            ++in;
            --inLeft;
            while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80) {
                ++in;
                --inLeft;
            }
        }
        out.resize(static_cast<size_t>(to - out.data()));
        return out;
    }

private:
    bool usable_ = true;
    unsigned char byteOf_[0x10000] = {}; // code point -> byte; 0 where the page lacks it
};

const ByteTable& Win1251ToUtf8()
{
    static const ByteTable table(kUtf8, kWin1251);
    return table;
}

template <class Table>
std::string ConvertBy(std::string_view text, const Table& table)
{
    // Every one of these code pages keeps bytes below 128 as they are.
    if (IsAsciiText(text) || !table.Usable())
        return std::string(text);
    return table.Convert(text);
}

} // namespace

std::string ConvertCodePage(std::string_view text, TCodePage from, TCodePage to)
{
    using P = TCodePage;
    if (from == P::Windows1251 && to == P::Utf8)
        return ConvertBy(text, Win1251ToUtf8());
    if (from == P::Koi8r && to == P::Utf8) {
        static const ByteTable table(kUtf8, kKoi8r);
        return ConvertBy(text, table);
    }
    if (from == P::Windows1251 && to == P::Koi8r) {
        static const ByteTable table(kKoi8r, kWin1251, kUtf8);
        return ConvertBy(text, table);
    }
    if (from == P::Koi8r && to == P::Windows1251) {
        static const ByteTable table(kWin1251, kKoi8r, kUtf8);
        return ConvertBy(text, table);
    }
    if (from == P::Utf8 && to == P::Koi8r) {
        static const Utf8ToByteTable table(kKoi8r);
        return ConvertBy(text, table);
    }
    if (from == P::Utf8 && to == P::Windows1251) {
        static const Utf8ToByteTable table(kWin1251);
        return ConvertBy(text, table);
    }
    return std::string(text);
}

std::string_view Windows1251CharUtf8(unsigned char byte)
{
    return Win1251ToUtf8().Bytes(byte);
}

const std::array<char16_t, 256>& Windows1251Utf16Table()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const std::string_view u = Win1251ToUtf8().Bytes(static_cast<unsigned char>(b));
            const auto at = [&](std::size_t i) { return static_cast<unsigned char>(u[i]); };
            if (u.size() == 1)
                t[b] = at(0);
            else if (u.size() == 2)
                t[b] = static_cast<char16_t>(((at(0) & 0x1F) << 6) | (at(1) & 0x3F));
            else if (u.size() == 3)
                t[b] = static_cast<char16_t>(((at(0) & 0x0F) << 12) | ((at(1) & 0x3F) << 6) | (at(2) & 0x3F));
            else
                t[b] = u'\uFFFD';
        }
        return t;
    }();
    return table;
}
