/*
 * Implements the allocator that gumbo uses for one parse. Each allocation is a malloc'd Block
 * header plus payload, linked into a doubly linked list so that deallocate can unlink a block in
 * constant time and releaseAll can free every block. When the memory or time budget runs out,
 * allocate longjmps to the setjmp in guardedParse; parse then returns null and frees whatever the
 * abandoned parse left behind.
 */
#include "GumboArena.h"

#include <cstdlib>

namespace tz {

// Each allocation is preceded by its block header; the size keeps the payload
// aligned for any type.
struct alignas(std::max_align_t) GumboArena::Block {
    Block* previous;
    Block* next;
    std::size_t size;
};

GumboArena::GumboArena(std::size_t memoryBudget, std::chrono::milliseconds timeBudget)
    : m_budget(memoryBudget), m_timeBudget(timeBudget)
{
}

GumboArena::~GumboArena() { releaseAll(); }

void* GumboArena::allocate(void* userdata, std::size_t size)
{
    auto* arena = static_cast<GumboArena*>(userdata);
    // Checking the clock costs little next to gumbo's work between allocations.
    const bool late = (++arena->m_calls & 63) == 0 && threadTime() > arena->m_deadline;
    // m_live never exceeds m_budget, since each allocation is admitted only when it fits, so the
    // subtraction cannot wrap. Comparing against the remaining budget also avoids overflowing live
    // + size for a huge request. The clock is read only on every 64th call.
    if (late || size > arena->m_budget - arena->m_live)
        std::longjmp(arena->m_escape, 1);
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
    if (!block)
        std::longjmp(arena->m_escape, 1);
    block->previous = nullptr;
    block->next = arena->m_blocks;
    block->size = size;
    if (arena->m_blocks)
        arena->m_blocks->previous = block;
    arena->m_blocks = block;
    arena->m_live += size;
    // The payload starts just past the header; the header's alignment makes its size a multiple of
    // max_align_t.
    return block + 1;
}

std::chrono::nanoseconds GumboArena::threadTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void GumboArena::deallocate(void* userdata, void* pointer)
{
    if (!pointer)
        return;
    auto* arena = static_cast<GumboArena*>(userdata);
    // Steps back over the header that allocate placed before the payload.
    Block* block = static_cast<Block*>(pointer) - 1;
    if (block->previous)
        block->previous->next = block->next;
    else
        arena->m_blocks = block->next;
    if (block->next)
        block->next->previous = block->previous;
    arena->m_live -= block->size;
    std::free(block);
}

void GumboArena::releaseAll()
{
    while (m_blocks) {
        Block* next = m_blocks->next;
        std::free(m_blocks);
        m_blocks = next;
    }
    m_live = 0;
}

// Holds nothing with a destructor, so the longjmp back here skips none.
__attribute__((noinline)) const GumboOutput* GumboArena::guardedParse(const GumboOptions* options, QByteArrayView html)
{
    // A nonzero return means allocate jumped here; gumbo's partial tree is dropped, and parse
    // frees its blocks.
    if (setjmp(m_escape) != 0)
        return nullptr;
    return gumbo_parse_with_options(options, html.data(), std::size_t(html.size()));
}

const GumboOutput* GumboArena::parse(QByteArrayView html)
{
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &GumboArena::allocate;
    options.deallocator = &GumboArena::deallocate;
    options.userdata = this;
    options.max_errors = 0;  // each recorded error copies the stack of open elements
    // The deadline is fixed before parsing starts, so time spent before this call does not count
    // against the budget.
    m_deadline = threadTime() + m_timeBudget;
    const GumboOutput* output = guardedParse(&options, html);
    if (!output)
        releaseAll();
    return output;
}

}  // namespace tz
