#pragma once

#include <chrono>
#include <thread>

namespace tz {

// Spins until `done`, for at most a generous bound on a loaded machine; false when
// it never came.
template<typename Done>
bool eventually(Done&& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace tz
