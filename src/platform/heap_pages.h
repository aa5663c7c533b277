#pragma once

namespace tessaro::platform {

// A whole-site document is read into a hundred thousand small records, and faulting in their
// fresh heap one 4 KB page at a time took a third of the time to open one. The C library can
// back its heap with the system's huge pages, but only when a process starts with its tunable
// set. So, where both are available and the user has not set the tunable either way, the
// program starts itself once more with it set; `argv` as main received it. Returns when it
// did not (elsewhere, or the restart failed); the program then runs as it is.
void StartWithHugeHeapPages(char* argv[]);

}  // namespace tessaro::platform
