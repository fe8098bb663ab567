#pragma once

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
/// them for the life of the IDE; call it when such a burst is over. It takes about a millisecond, so not in a loop.
void GiveBackFreedMemory();

}  // namespace tessel
