#pragma once

namespace tz {

// The "--self-test" mode: a synchronous catalogue run before the event loop,
// then integration checks that wait for the stores' background work.
namespace SelfTests {

void run();
void integration();

}  // namespace SelfTests
}  // namespace tz
