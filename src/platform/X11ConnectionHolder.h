#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tz::X11ConnectionHolder {

// A program that connects to the X server and then forks (xclip does) leaves
// its connection to the child, while the server keeps naming the parent, which
// is gone. This finds the process that holds such a connection now: among the
// local processes holding a Unix socket into the same X server as
// `ownConnection` (our own connection's file descriptor), those that are not
// themselves one of `connectedProcesses` (what the server names for its
// clients), the one started nearest after `goneProcess`. None when the
// connection is not a local socket, no such process can be seen, or the
// kernel does not tell sockets' peers. Any thread; reads /proc.
std::optional<uint32_t> find(int ownConnection, uint32_t goneProcess, const std::vector<uint32_t>& connectedProcesses);

}  // namespace tz::X11ConnectionHolder
