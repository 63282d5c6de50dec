// A private Xvfb server for the tests that need a real X server, and the
// xdotool commands that give it real key and mouse input.
#pragma once

#include <string>
#include <vector>

// Why the display tests cannot run here (Xvfb or xdotool missing); empty when they can.
const std::string& DisplayMissing();
void SetDisplayMissing(const std::string& why);

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts the server on a display it picks itself, so that servers of tests
    // run side by side never race for one; its key repeat is on.
    bool Start(std::string* error);
    // ":<n>".
    const std::string& Display() const { return display_; }

private:
    int pid_ = -1;
    std::string display_;
};

// True when `program` is found on PATH.
bool OnPath(const std::string& program);

// Runs xdotool with `args` on the display in DISPLAY and waits for it; true
// when it succeeded.
bool Xdotool(const std::vector<std::string>& args);
