// Helper threads that test the pieces of a scan ahead of the thread that hands them out,
// piece by piece in order. The calling thread tests a piece itself when no helper took it
// yet, so the scan goes on with fewer helpers, or none.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TPieceWorkers {
public:
    // Tests piece i; true when no piece after i will be needed.
    using Tester = std::function<bool(std::size_t piece)>;
    // Each thread tests with a tester of its own (a tester may remember answers). A helper
    // whose tester cannot be made takes no piece.
    using TesterMaker = std::function<Tester()>;

    TPieceWorkers(std::size_t pieceCount, unsigned helpers, TesterMaker makeTester);
    ~TPieceWorkers();
    TPieceWorkers(const TPieceWorkers&) = delete;
    TPieceWorkers& operator=(const TPieceWorkers&) = delete;

    // Returns once piece i is tested: waits for its helper, or tests it here. An error
    // of the piece's test is thrown here, whichever thread tested it.
    void Get(std::size_t i);
    // No piece after `last` will be handed out.
    void NeedNoMoreThan(std::int64_t last);

    // One fewer than the processors, at least one, at most four.
    static unsigned DefaultHelpers();

private:
    void Work();

    std::size_t count_;
    TesterMaker makeTester_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<char> done_; // per piece, under mutex_
    // A helper's test that threw, per piece, under mutex_: an error escaping a thread would
    // end the process.
    std::vector<std::exception_ptr> errors_;
    std::size_t taken_ = 0; // pieces handed to a thread, from the first
    std::atomic<std::int64_t> needed_{INT64_MAX};
};
