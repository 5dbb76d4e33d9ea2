#pragma once

#include <initializer_list>

namespace tz {

class Store;

// Waits of the validation modes: the event loop keeps turning while they last,
// so results that the stores hand back to the GUI thread arrive.
namespace ValidationClock {

void sleepMs(int milliseconds);
// Sleeps, then waits until each store's queues are idle and their results delivered,
// so a loaded machine cannot turn a fixed wait into a false failure.
void settle(int milliseconds, std::initializer_list<Store*> stores);

}  // namespace ValidationClock
}  // namespace tz
