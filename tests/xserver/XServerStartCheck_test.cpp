// The harness's own start-up: a server that takes a client and never answers must
// fail the check within its deadline, saying what it waited for, rather than hold
// the test program until ctest ends it; listing the tests starts no server.
#include "XServer.h"
#include "tests/ScratchDir.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

enum class Fake { NothingListens, TakesAClientAndNeverAnswers, AnswersHalfTheSetup };

// A "server" on a unix socket that behaves as `kind` says.
class FakeServer {
public:
    FakeServer(const std::string& path, Fake kind)
    {
        if (kind == Fake::NothingListens)
            return;
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || listen(listener_, 4) != 0)
            throw std::runtime_error("cannot listen on " + path);
        // The kernel takes a client into the backlog: no one need accept it to leave it
        // waiting.
        if (kind == Fake::AnswersHalfTheSetup)
            answerer_ = std::thread([this] { AnswerHalf(); });
    }
    ~FakeServer()
    {
        stop_ = true;
        if (answerer_.joinable())
            answerer_.join();
        if (client_ >= 0)
            close(client_);
        if (listener_ >= 0)
            close(listener_);
    }
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

private:
    // A reply's head that promises the setup's data, and none of it.
    void AnswerHalf()
    {
        pollfd waiting{listener_, POLLIN, 0};
        while (!stop_ && poll(&waiting, 1, 50) == 0) {}
        if (stop_)
            return;
        client_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        const unsigned char head[8] = {1, 0, 11, 0, 0, 0, 100, 0};
        if (client_ >= 0)
            (void)!write(client_, head, sizeof head);
    }

    int listener_ = -1;
    int client_ = -1;
    std::atomic<bool> stop_{false};
    std::thread answerer_;
};

struct StartCheckCase {
    std::string name;
    Fake kind;
    std::string waitedFor; // in the message
};

void PrintTo(const StartCheckCase& c, std::ostream* out)
{
    *out << c.name;
}

class XServerStartCheck : public ::testing::TestWithParam<StartCheckCase> {};

TEST_P(XServerStartCheck, FailsWithinItsDeadlineSayingWhatItWaitedFor)
{
    constexpr int kSeconds = 2;
    // Past this the check would hang: the test fails instead of waiting for ctest.
    constexpr auto kWatchdog = std::chrono::seconds(kSeconds + 15);
    ScratchDir dir;
    const std::string socket = dir.File("X0");
    auto server = std::make_unique<FakeServer>(socket, GetParam().kind);

    struct Outcome {
        std::mutex mutex;
        std::condition_variable done;
        bool returned = false;
        bool answers = true;
        QString error;
    };
    const auto outcome = std::make_shared<Outcome>();
    std::thread check([outcome, socket] {
        QString error;
        const bool answers = XServerAnswers(socket, kSeconds, &error);
        const std::lock_guard<std::mutex> lock(outcome->mutex);
        outcome->answers = answers;
        outcome->error = error;
        outcome->returned = true;
        outcome->done.notify_all();
    });
    std::unique_lock<std::mutex> lock(outcome->mutex);
    if (!outcome->done.wait_for(lock, kWatchdog, [&] { return outcome->returned; })) {
        lock.unlock();
        ADD_FAILURE() << "the check did not return in " << kWatchdog.count() << " s";
        // Its server gone, the check's read ends; it only touches what it shares.
        server.reset();
        check.detach();
        return;
    }
    lock.unlock();
    check.join();
    EXPECT_FALSE(outcome->answers);
    const std::string error = outcome->error.toStdString();
    EXPECT_NE(error.find(socket), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().waitedFor), std::string::npos) << error;
    EXPECT_NE(error.find(std::to_string(kSeconds) + " s"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    FakeServers, XServerStartCheck,
    ::testing::Values(StartCheckCase{"NothingListens", Fake::NothingListens, "connection"},
                      StartCheckCase{"TakesAClientAndNeverAnswers", Fake::TakesAClientAndNeverAnswers, "setup"},
                      StartCheckCase{"AnswersHalfTheSetup", Fake::AnswersHalfTheSetup, "setup"}),
    [](const ::testing::TestParamInfo<StartCheckCase>& info) { return info.param.name; });

// ctest lists the tests at every run, on a machine as loaded as it is then: the
// listing starts no X server, whatever is installed.
TEST(XServerStartCheckListing, ListingTheTestsStartsNoServer)
{
    ScratchDir dir;
    const std::string started = dir.File("started");
    for (const char* tool : {"Xvfb", "xdotool"}) {
        const std::string path = dir.File(tool);
        std::ofstream(path) << "#!/bin/sh\necho \"$0\" >>'" << started << "'\nexit 1\n";
        chmod(path.c_str(), 0755);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"),
                       QString::fromStdString(dir.Dir()) + QLatin1Char(':')
                           + environment.value(QStringLiteral("PATH")));
    QProcess listing;
    listing.setProcessEnvironment(environment);
    listing.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_list_tests")});
    ASSERT_TRUE(listing.waitForFinished(60000)) << "the listing did not end in 60 s";
    EXPECT_EQ(listing.exitCode(), 0) << listing.readAllStandardError().toStdString();
    EXPECT_TRUE(listing.readAllStandardOutput().contains("ListingTheTestsStartsNoServer"));
    EXPECT_FALSE(std::ifstream(started).good()) << "the listing ran a tool of the X server";
}

} // namespace
