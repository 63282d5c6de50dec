#include "app/core/PieceWorkers.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <system_error>

TPieceWorkers::TPieceWorkers(std::size_t pieceCount, unsigned helpers, TesterMaker makeTester)
    : count_(pieceCount),
      makeTester_(std::move(makeTester)),
      done_(pieceCount, 0),
      errors_(pieceCount)
{
    for (unsigned i = 0; i < helpers; ++i) {
        try {
            threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            break; // fewer helpers; the calling thread tests what none took
        }
    }
}

TPieceWorkers::~TPieceWorkers()
{
    needed_.store(-1);
    for (std::thread& t : threads_)
        t.join();
}

void TPieceWorkers::Get(std::size_t i)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!done_[i] && (threads_.empty() || i >= taken_)) {
        // Only the calling thread is left, or no helper reached this piece yet.
        std::optional<Tester> test;
        while (taken_ <= i) {
            const std::size_t mine = taken_++;
            lock.unlock();
            if (!test)
                test.emplace(makeTester_());
            const bool last = (*test)(mine);
            lock.lock();
            done_[mine] = 1;
            if (last)
                NeedNoMoreThan(static_cast<std::int64_t>(mine));
        }
    }
    ready_.wait(lock, [this, i] { return done_[i] != 0; });
    if (errors_[i])
        std::rethrow_exception(errors_[i]);
}

void TPieceWorkers::NeedNoMoreThan(std::int64_t last)
{
    // Helpers lower it at once: a bound only ever goes down, whoever writes last.
    std::int64_t now = needed_.load();
    while (last < now && !needed_.compare_exchange_weak(now, last)) {}
}

void TPieceWorkers::Work()
{
    std::optional<Tester> test;
    try {
        test.emplace(makeTester_());
    } catch (...) {
        return; // this helper takes no piece; the others and the calling thread do
    }
    for (;;) {
        std::size_t i;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (taken_ >= count_ || static_cast<std::int64_t>(taken_) > needed_.load())
                return;
            i = taken_++;
        }
        std::exception_ptr error;
        try {
            if ((*test)(i))
                NeedNoMoreThan(static_cast<std::int64_t>(i));
        } catch (...) {
            error = std::current_exception();
            NeedNoMoreThan(static_cast<std::int64_t>(i)); // the scan ends at this piece
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_[i] = 1;
            errors_[i] = error;
        }
        ready_.notify_all();
    }
}

unsigned TPieceWorkers::DefaultHelpers()
{
    const unsigned processors = std::thread::hardware_concurrency();
    return std::clamp(processors > 1 ? processors - 1 : 1u, 1u, 4u);
}
