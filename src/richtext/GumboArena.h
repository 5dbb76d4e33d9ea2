#pragma once

#include <QByteArrayView>

#include <gumbo.h>

#include <chrono>
#include <csetjmp>
#include <ctime>
#include <cstddef>

namespace tz {

// Runs libgumbo within a memory and time budget. Gumbo's tree building is
// quadratic on deeply nested or formatting-heavy tag soup, and it has no way
// to stop or to report an allocation failure; so every allocation of a parse
// goes through this arena, which abandons the parse (longjmp out of gumbo's C
// code, which holds no other resources) once the budget is spent, and frees
// the whole tree at once instead of gumbo's recursive destroy.
class GumboArena {
public:
    GumboArena(std::size_t memoryBudget, std::chrono::milliseconds timeBudget);
    ~GumboArena();
    GumboArena(const GumboArena&) = delete;
    GumboArena& operator=(const GumboArena&) = delete;

    // The parse of UTF-8 `html`, valid while the arena lives; none when the
    // budget ran out. One parse per arena. Time is the calling thread's CPU
    // time, so a busy machine that leaves the thread waiting does not cut a
    // parse short.
    const GumboOutput* parse(QByteArrayView html);

private:
    struct Block;

    static void* allocate(void* arena, std::size_t size);
    static void deallocate(void* arena, void* pointer);
    static std::chrono::nanoseconds threadTime();
    const GumboOutput* guardedParse(const GumboOptions* options, QByteArrayView html);
    void releaseAll();

    Block* m_blocks = nullptr;
    std::size_t m_live = 0;
    std::size_t m_budget;
    std::chrono::nanoseconds m_deadline{0};
    std::chrono::milliseconds m_timeBudget;
    unsigned m_calls = 0;
    std::jmp_buf m_escape;
};

}  // namespace tz
