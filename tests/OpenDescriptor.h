// The descriptor this process has open on a file, found through /proc/self/fd,
// so a test can swap it for /dev/full and make the next write fail.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

// The descriptor open on `path`, or -1 when there is none.
inline int OpenDescriptorOf(const std::string& path)
{
    const std::filesystem::path file = std::filesystem::canonical(path);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(entry.path(), ec) == file)
            return std::stoi(entry.path().filename().string());
    }
    return -1;
}
