// Large pages for the heap. An open project or an imported drawing of a few
// hundred megabytes is millions of small records; with 4 KB pages every
// first touch of fresh heap memory is a page fault, and on virtual machines
// those faults cost more than reading the file. glibc backs its heap with
// transparent huge pages when its tunable "glibc.malloc.hugetlb" is 1, but
// reads tunables only when a process starts, so a program that wants them
// starts itself once more with the tunable added.
#pragma once

#include <string>

namespace plaquet {

/// The GLIBC_TUNABLES value asking for large heap pages, given the current
/// value (null when unset); empty when `current` already decides the matter
/// (a setting made by whoever started us is kept as it is).
std::string tunablesWithLargePages(const char* current);

/// Call first thing in main(), before any thread or window exists. Restarts
/// the program with the same arguments when the tunable is not yet set and
/// the kernel offers transparent huge pages; when the restart is impossible
/// the program simply goes on with small pages.
void useLargeHeapPages(char** argv);

} // namespace plaquet
