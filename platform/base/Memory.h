#pragma once

#include <cstddef>
#include <functional>

inline namespace tessel {

/// Makes every block of a megabyte or more a mapping of its own, given back to the system as soon as it is freed.
/// The C library otherwise raises that bound to the size of the largest such block freed so far, after which large
/// blocks (the copies of a large unit's text, its list of tokens) come from the heap, whose freed memory stays with
/// the process until something else reuses it: a unit of a million lines, opened and saved, peaked 20 MB higher. A
/// block that size costs a mapping and its first touch of each page, small beside filling it. Call it once, before
/// anything large is allocated.
void GiveBackLargeBlocksWhenFreed();

/// Grows the heap a megabyte beyond each need and gives its top back only when two lie free there. By default the C
/// library grows it by 128 kB at a time and gives back its top as soon as 128 kB lie free there, so a block of a few
/// hundred kB made and freed again and again trims and grows the heap each time; each growth and trim takes the
/// process's memory map, which another thread's mapping or reading in of a file can hold for hundreds of milliseconds
/// under load. A start's main thread moved the heap's top 16 times, 4 times with these bounds. Pages of a step that
/// nothing touches are not resident. Call it once, before anything is allocated on other threads.
void GrowTheHeapInLargeSteps();

/// Lets the threads share four arenas of the C library. By default each thread that meets another in the allocator
/// gets an arena of its own, up to eight a processor, and keeps the pages it freed there: the dozen workers that a
/// start runs (the parser, the compiled units, recovery, the writes aside, Qt's pool) held 3 MB more than four arenas
/// for them all, when each uses little. Find in Files, whose threads allocate most, is as fast with four. Call it
/// once, before any thread starts.
void ShareFewArenas();

/// The C library's memory options as the IDE has them, the three above, set first thing in the IDE's main; the test
/// programs and the benches set them the same way, so that what they measure of the IDE is what the IDE does. Call it
/// once, before anything is allocated on other threads and before any thread starts.
void UseTheIDEsMemoryOptions();

/// Gives the system back the whole pages that freed blocks hold, in every thread's arena. A worker that has made and
/// freed a great many small blocks leaves them in an arena of its own, which no other thread reuses and which keeps
/// them for the life of the IDE; call it when such a burst is over, on any thread.
/// The C library has no way to give back one arena's pages: it walks every arena in turn under the arena's lock, the
/// main thread's too, for up to some 17 ms on a busy machine, and the main thread's allocations wait meanwhile. So
/// once SetGiveBackWhenIdle is set (the IDE's application sets it), the call only asks: the pages go back on a worker
/// at the main thread's next idle moment, once for all that asked until then. Without it, they go back at once, on
/// the calling thread.
void GiveBackFreedMemory();
/// Sets how a give-back waits for the main thread's idle moment: `whenIdle` is called on the main thread and calls the
/// function it is given once the main thread has nothing to do. Null gives back at once again; a give-back that waited
/// for an earlier `whenIdle` is forgotten.
void SetGiveBackWhenIdle(std::function<void(std::function<void()> givingBack)> whenIdle);
/// How many times freed memory has gone back to the system so far.
size_t FreedMemoryGivenBack();

}  // namespace tessel
