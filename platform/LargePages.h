// Large pages for the heap. An open project or an imported drawing of a few
// hundred megabytes is millions of small records; with 4 KB pages every
// first touch of fresh heap memory is a page fault, and on virtual machines
// those faults cost more than reading the file. The kernel backs memory with
// transparent huge pages where a program asks for them (madvise), so the
// program reserves one large heap region at start and asks for them there.
#pragma once

namespace plaquet {

/// Whether GLIBC_TUNABLES (`current`, null when unset) already says whether
/// glibc's heap uses large pages: whoever started us chose, and we keep it.
bool largePagesChosenByTunable(const char* current);

/// Call first thing in main(), before any thread exists. Reserves a heap
/// region of `kLargeHeapReserve` bytes (address space only: memory is taken as
/// it is touched) and advises the kernel to back it with transparent huge
/// pages; all threads allocate from that heap, large blocks included. Memory
/// freed at the heap's top is kept up to the reserve and returned beyond it.
/// Nothing happens without transparent huge pages, under a sanitizer, or when
/// the tunable already decides. The process is not restarted and nothing
/// reaches the processes it starts. `argv` is unused (kept for the callers).
void useLargeHeapPages(char** argv = nullptr);

inline constexpr unsigned long long kLargeHeapReserve = 1ull << 30;

/// Whether `useLargeHeapPages` set up the advised heap in this process.
bool largeHeapPagesActive();

} // namespace plaquet
