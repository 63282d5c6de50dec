/*
 * Reads and writes small text and ini files through the line and ini helpers, catching exceptions
 * in most functions so that a failure becomes false, 0 or an unchanged list. Several functions
 * test a file's first line for the ";Tessvane" marker. WriteVersionHeader replaces a marked line
 * with a stamped header, DeleteFileWithoutMarker removes unmarked files, and DeleteStaleFileCopy
 * compares two copies' header stamps through headerStamp. Directories and file names are joined by
 * plain concatenation.
 */
#include "util/DataFiles.h"

#include "util/Case.h"
#include "util/Dates.h"
#include "util/Extraction.h"
#include "util/FileReplace.h"
#include "util/IniFile.h"
#include "util/Searching.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

// The marker may sit anywhere in the first line, since every check uses find, not a test of the
// line's start.
const std::string HeaderMarker = ";Tessvane";

bool firstLineOf(const std::string& name, std::string& line)
{
    try {
        const auto lines = ReadTextFileLines(name);
        if (lines.empty())
            return false;
        line = std::string(lines.front());
        return true;
    } catch (const std::exception&) {
        return false; // unreadable counts as no first line
    }
}

// The header stamp of a marked first line that names `headerText`.
bool headerStamp(const std::string& name, const std::string& headerText, bool& converts, double& stamp)
{
    std::string line;
    // False when the file has no readable first line, headerText is empty, or the marker or
    // headerText is absent; past this point it returns true even when the stamp does not convert,
    // and converts tells the two cases apart.
    if (!firstLineOf(name, line) || headerText.empty() || line.find(HeaderMarker) == std::string::npos
        || line.find(headerText) == std::string::npos)
        return false;
    // The stamp is the text between parentheses, where WriteVersionHeader leaves its day number: a
    // line ending in "(45000.5)" gives 45000.5.
    converts = TryStrToFloat(CopyBetweenCharsBack(line, '(', ')'), stamp);
    return true;
}

void removeQuietly(const std::string& name)
{
    std::error_code ec;
    // The error_code overload reports failure in ec instead of throwing, and ec is ignored, so a
    // file that cannot be removed simply stays.
    fs::remove(fs::path(name), ec);
}

// The helpers' ini file, a repeated section standing apart; nothing when the file
// cannot be read.
std::optional<IniFile> readIni(const std::string& fileName)
{
    IniFile ini(IniRepeatedSection::StandApart);
    if (!ini.Load(fileName))
        return std::nullopt;
    return ini;
}

} // namespace

bool CreateTextFileIfMissing(const std::string& fileName, const std::string& text)
{
    if (!FileExists(fileName)) {
        try {
            // A failed write is swallowed; the existence check below alone decides the result.
            WriteTextFileLines(fileName, {text});
        } catch (const std::exception&) {
        }
    }
    return FileExists(fileName);
}

bool WriteVersionHeader(const std::string& fileName, const std::string& firstText, const std::string& secondText)
{
    try {
        // For firstText "App" and secondText "1.2" the header reads "App, 1.2 (45000.5)", the
        // bracketed part being the current day number.
        const std::string header = firstText + ", " + secondText + " (" + CurrentDayNumberText() + ")";
        TTextLines lines;
        if (FileExists(fileName)) {
            lines = ReadTextFileLines(fileName);
            if (!lines.empty() && lines.front().find(HeaderMarker) != std::string::npos)
                lines.Set(0, header);
        } else {
            lines.push_back(header);
        }
        WriteTextFileLines(fileName, lines);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void ReadIniSections(const std::string& iniFileName, std::vector<std::string>& list)
{
    if (!FileExists(iniFileName))
        return;
    try {
        if (const auto ini = readIni(iniFileName))
            list = ini->ReadSections();
    } catch (const std::exception&) {
    }
}

void MergeIniSectionValues(const std::string& iniFileName, const std::string& key, std::vector<std::string>& list)
{
    if (!FileExists(iniFileName))
        return;
    try {
        const auto ini = readIni(iniFileName);
        if (!ini)
            return;
        // Each value with its lower-case form, the sort key.
        std::vector<std::pair<std::string, std::string>> values;
        for (const std::string& section : ini->ReadSections()) {
            std::string value = ini->ReadString(section, key, "");
            if (!value.empty())
                values.emplace_back(LowerCaseRu(value), std::move(value));
        }
        // Bytes compare as unsigned, so bytes from 0x80 up sort after ASCII; stable_sort keeps
        // values with equal lower-case forms in section order.
        std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) {
            return std::lexicographical_compare(
                a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
                [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
        });
        // Only a repeat of the list's current last item is skipped, including an item present
        // before the call: sections holding "b", "a", "a" append "a", "b", while "A" and "a" both
        // stay because they differ exactly.
        for (auto& value : values)
            if (list.empty() || list.back() != value.second)
                list.push_back(std::move(value.second));
    } catch (const std::exception&) {
    }
}

std::string ReadIniDateTimeStr(const std::string& iniFileName, const std::string& section, const std::string& key)
{
    double value = 37622.00002; // 1 January 2003, just after midnight
    if (FileExists(iniFileName)) {
        try {
            double stored = 0;
            // Stored as a day number; a value that does not convert leaves the default.
            const auto ini = readIni(iniFileName);
            // The 2.9e6 bound keeps the stored value inside DecodeDateTime's 3.0e6 range check.
            if (ini && TryStrToFloat(ini->ReadString(section, key, ""), stored) && std::fabs(stored) < 2.9e6)
                value = stored;
        } catch (const std::exception&) {
        }
    }
    return DateTimeToStr(value);
}

void DeleteFileWithoutMarker(const std::string& directory, const std::string& fileName)
{
    const std::string name = directory + fileName;
    std::string line;
    if (FileExists(name) && firstLineOf(name, line) && line.find(HeaderMarker) == std::string::npos)
        removeQuietly(name);
}

void DeleteStaleFileCopy(const std::string& firstDirectory, const std::string& secondDirectory,
                         const std::string& fileName, const std::string& headerText)
{
    const std::string first = firstDirectory + fileName;
    if (!FileExists(first))
        return;
    bool firstConverts = false;
    double firstStamp = 0;
    // A first copy without the marker, without headerText or with a stamp that does not convert is
    // removed at once, whether or not a second copy exists.
    if (!headerStamp(first, headerText, firstConverts, firstStamp) || !firstConverts) {
        removeQuietly(first);
        return;
    }
    const std::string second = secondDirectory + fileName;
    if (!FileExists(second))
        return;
    bool secondConverts = false;
    double secondStamp = 0;
    // Without a usable stamp in the second copy nothing can be compared, and the first copy stays.
    if (!headerStamp(second, headerText, secondConverts, secondStamp) || !secondConverts)
        return;
    // Equal stamps also remove the first copy: a first stamp of 45000.5 against a second of
    // 45000.5 or 45001 deletes it, against 44999 keeps it.
    if (secondStamp >= firstStamp)
        removeQuietly(first);
}

std::int64_t FileSizeOf(const std::string& fileName)
{
    std::error_code ec;
    if (!FileExists(fileName))
        return 0;
    const auto size = fs::file_size(fs::path(fileName), ec);
    return ec ? 0 : static_cast<std::int64_t>(size);
}

bool RotateFileBySize(const std::string& directory, const std::string& fileName, int maxSize,
                      std::uint8_t counterWidth)
{
    try {
        const std::string path = directory + fileName;
        if (!FileExists(path) || FileSizeOf(path) <= maxSize)
            return false;
        // For "log.old.txt" the base is "log" and the extension "txt", so the middle part is
        // dropped from the new name.
        const auto firstDot = fileName.find('.');
        const auto lastDot = fileName.rfind('.');
        const std::string base = firstDot == std::string::npos ? fileName : fileName.substr(0, firstDot);
        const std::string ext = lastDot == std::string::npos ? fileName : fileName.substr(lastDot + 1);
        // Counter texts longer than the width are cut to three characters, so past a
        // bound every name repeats one already tried: give up there.
        long long bound = 1000;
        if (counterWidth > 3) {
            bound = 1;
            // The bound is 10 to the power counterWidth + 1, capped at the int maximum so the cast
            // of n below stays in range: width 4 gives 100000 candidates.
            for (int i = 0; i <= counterWidth && bound < 2147483647LL; ++i)
                bound *= 10;
            bound = std::min(bound, 2147483647LL);
        }
        for (long long n = 0; n < bound; ++n) {
            const std::string candidate = base + PadIntStr(static_cast<int>(n), counterWidth, false) + "." + ext;
            // Any existing entry, not only a regular file, makes the name taken.
            if (PathExists(directory + candidate))
                continue;
            std::error_code ec;
            fs::rename(fs::path(path), fs::path(directory + candidate), ec);
            // A failed rename returns false at once; later counters are not tried.
            return !ec;
        }
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

bool IsAudioFileName(const std::string& fileName)
{
    const std::string name = LowerCaseRu(fileName);
    for (const char* ext : {".mp3", ".wav"})
        if (name.find(ext) != std::string::npos)
            return true;
    return false;
}

bool IsVideoFileName(const std::string& fileName)
{
    const std::string name = LowerCaseRu(fileName);
    for (const char* ext : {".avi", ".mp4", ".mpg", ".mpe", ".div", ".xvid"})
        if (name.find(ext) != std::string::npos)
            return true;
    return false;
}
