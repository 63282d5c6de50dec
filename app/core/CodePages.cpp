#include "app/core/CodePages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kWin1251 = "WINDOWS-1251";
constexpr const char* kKoi8r = "KOI8-R";
constexpr const char* kUtf8 = "UTF-8";

// One descriptor per direction and thread, opened on first use.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts the whole text; an input sequence the target cannot take (or
    // a malformed one) is skipped and conversion goes on after it.
    std::string Run(std::string_view text, bool sourceIsUtf8)
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return std::string(text);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        out.resize(text.size() * 2 + 16);
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        size_t used = 0;
        while (inLeft > 0) {
            char* outPtr = out.data() + used;
            size_t outLeft = out.size() - used;
            size_t r = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            used = out.size() - outLeft;
            if (r != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
            } else if (errno == EILSEQ) {
                // Drop one character: a single byte, or a UTF-8 lead byte with
                // its continuation bytes.
                ++in;
                --inLeft;
                if (sourceIsUtf8)
                    while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80) {
                        ++in;
                        --inLeft;
                    }
            } else {
                break; // an incomplete sequence at the end: dropped
            }
        }
        out.resize(used);
        return out;
    }

private:
    iconv_t cd_;
};

std::string Convert(std::string_view text, const char* to, const char* from)
{
    // Every one of these code pages keeps bytes below 128 as they are.
    bool ascii = true;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return std::string(text);

    thread_local Converter win1251ToUtf8(kUtf8, kWin1251);
    thread_local Converter koi8rToUtf8(kUtf8, kKoi8r);
    thread_local Converter utf8ToWin1251(kWin1251, kUtf8);
    thread_local Converter utf8ToKoi8r(kKoi8r, kUtf8);
    const bool fromUtf8 = std::strcmp(from, kUtf8) == 0;
    Converter* c = nullptr;
    if (std::strcmp(to, kUtf8) == 0)
        c = std::strcmp(from, kWin1251) == 0 ? &win1251ToUtf8 : &koi8rToUtf8;
    else
        c = std::strcmp(to, kWin1251) == 0 ? &utf8ToWin1251 : &utf8ToKoi8r;
    return c->Run(text, fromUtf8);
}

} // namespace

std::string ConvertCoding(std::string_view text, int mode)
{
    switch (mode) {
    case cmWin1251ToUtf8:
    case cmDefaultInterface:
        return Convert(text, kUtf8, kWin1251);
    case cmKoi8rToUtf8:
        return Convert(text, kUtf8, kKoi8r);
    case cmWin1251ToKoi8r:
        return Convert(Convert(text, kUtf8, kWin1251), kKoi8r, kUtf8);
    case cmKoi8rToWin1251:
        return Convert(Convert(text, kUtf8, kKoi8r), kWin1251, kUtf8);
    case cmUtf8ToKoi8r:
        return Convert(text, kKoi8r, kUtf8);
    case cmUtf8ToWin1251:
        return Convert(text, kWin1251, kUtf8);
    default:
        return std::string(text);
    }
}

std::string GetConvertedLine(const std::vector<std::string>* list, int index, int mode)
{
    if (!list || index < 0 || static_cast<size_t>(index) >= list->size())
        return {};
    return ConvertCoding((*list)[static_cast<size_t>(index)], mode);
}

int InverseCodingMode(int mode)
{
    switch (mode) {
    case cmWin1251ToUtf8:
    case cmDefaultInterface:
        return cmUtf8ToWin1251;
    case cmKoi8rToUtf8:
        return cmUtf8ToKoi8r;
    case cmWin1251ToKoi8r:
        return cmKoi8rToWin1251;
    case cmKoi8rToWin1251:
        return cmWin1251ToKoi8r;
    case cmUtf8ToKoi8r:
        return cmKoi8rToUtf8;
    case cmUtf8ToWin1251:
        return cmWin1251ToUtf8;
    default:
        return cmNone;
    }
}

bool DeleteFileByName(const std::string& name)
{
    return !name.empty() && ::unlink(name.c_str()) == 0;
}

bool ReadFileBytes(const std::string& path, std::string& bytes)
{
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Read straight into the text, sized by the file; a file that grows meanwhile is read on.
    struct stat st {};
    size_t capacity = 65536;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        capacity = static_cast<size_t>(st.st_size) + 1;
    size_t used = 0;
    bytes.resize(capacity);
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            bytes.clear();
            return false;
        }
        if (n == 0)
            break;
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(used);
    return true;
}

std::vector<std::string> SplitTextLines(std::string_view text)
{
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines)
{
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return false;
    lines = SplitTextLines(bytes);
    return true;
}

bool WriteTextLines(const std::string& path, const std::vector<std::string>& lines, std::string* reason)
{
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
        bytes += '\n';
    }
    return WriteFileAtomically(path, bytes, reason);
}
