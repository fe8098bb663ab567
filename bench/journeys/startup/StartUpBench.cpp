// The IDE's start on a 3,000-line unit, against a bare Qt window that shows the same file. The start is to stay within
// 1.3 times the bare window's, and the memory held within 1.2 times a light editor's 41 MB. A start with 20 design
// packages that the package cache answers for (400 components on the palette, none of them loaded) is to be as quick
// as one with none.
//
// Measured again (release; 15 cores; load 6 to 7; from outside on a private X server, each start typing as soon as the
// title names the unit until a character is saved; this tree, the tree before the settings' two cuts below and the
// bare window in 40 interleaved rounds, medians): 57.0 ms against the tree before's 56.8 and the bare window's 39.7,
// 1.44 times; to the title 47.5, 47.3 and 36.3 (1.31 times; this program, which times to the title, 1.23 to 1.29 in
// three runs); the main thread's CPU to the saved character 46.6, 47.1 and 27.5 ms, its minor faults 4,009, 4,083 and
// 2,856. The limit is not reached. Counted (callgrind, release, the main thread from the launch to the saved
// character, warm settings): 167.6 million instructions against the bare window's 135.4, which lists the fonts (35.0)
// and reads the key compositions at its first key (17.0) on its main thread, where this program lists the fonts on a
// worker and reads the compositions only after the character is saved; the system's loader before main 27.4
// against 15.4; Qt's application 9.7 against 9.2; the core's start 51.5 (the packages' loads 12.1, 9.0 of it the
// loader's; the handlers of the main window's creation 17.5; the desktop with the unit 26.0, its layout 13.4 and the
// editor 11.8, of which its fonts 7.2); the event loop to the saved character 61.4 against 30.6, of it the paints 39.5
// against 11.3. Our libraries' own instructions are 25 million, comparing text without case 5.7 of them (54,000
// comparisons), no other function above 0.7. The settings: the file, 40 kB, was read and parsed on the main thread as
// the core started (3.1 million), and each look-up of a value walked its key's path name by name (519 look-ups, 1.45
// million): the file is read and parsed on a worker while the application is made, and taken where it is still the file
// read, and the key found last is kept for the next look-up of the same key; the core's start of the settings 3.5 ->
// 0.44 million, the look-ups 1.45 -> 0.44, main to the event loop 78.2 -> 75.0 million, a millisecond of the main
// thread's CPU, within the noise above.
//
// What the main thread still does before the first frame, counted (callgrind, release, the main thread alone, from the
// launch to the end of the first frame's flush, warm settings, on a private X server): 130.62 -> 129.71 million
// instructions, the system's loader 27.33 million of them either way, main 102.66 -> 101.75. A package's information
// looked for each unit of its table among all the units that its file names, 9,179 comparisons of names for the
// packages that load on the main thread: it keeps a set of them now, 1.04 -> 0.24 million (Tavrin's load 13.47 ->
// 12.58). From outside (15 cores; the tree before, this one and the bare window in the same runs, three runs of three
// starts each, at loads of 11.6, 11.8 and 10.5): ready 62.5, 66.2 and 63.7 ms before, 72.4, 65.8 and 69.8 after,
// against the bare window's 41.2, 43.1 and 45.0 (1.42 to 1.76 times); the main thread's CPU to the saved character 46.5
// to 51.8 ms before, 49.2 to 52.0 after, the bare window's 27.5 to 31.2; 48 to 49 MB at the peak: a million
// instructions is a third of a millisecond, well inside the noise of these loads. What the linker and loader offer is
// in the build already: relative relocations packed, functions bound within each library and no interposition of our
// own, the GNU hash alone, each function in a section of its own and laid out in the start's order, binding at load,
// identical code folded. Tried and dropped: dropping unused sections (--gc-sections) took 712 bytes off the interface
// library and dropped the reference that names the C library's version for packed relocations, so that no library would
// load (lld's -O1 is its default already); naming the nineteen libraries that Qt Gui and Qt Core need, EGL to zstd, in
// the program ahead of ours, so that Qt's look-ups into them would pass our five libraries no more: the loader 27.33 ->
// 28.49 million, as the 4,574 look-ups that find one of ours (Tavrin 2,172, base 1,177, the interface library 643, the
// controls 382, the plug-in interfaces 200; LD_DEBUG=bindings) then pass nineteen more libraries each, where only some
// 2,200 look into those; comparing text without case by folding eight ASCII bytes at a time and going straight to the
// first that differs: 92.6 -> 90.9 instructions a comparison (46,630 of them before the first frame, 3.5 million in
// all), as most differ in their first bytes; and for that reason holding the settings' names hashed in place of sorted:
// the comparisons 3.52 -> 2.27 million, but the hashing 1.43 more, and the settings' read 2.99 -> 3.15, as a hash reads
// each name whole. Of the rest, what is the IDE's own and not in the first frame is small: the pop-up menus, whose
// items' keys work before a menu first opens (the Object Inspector's 0.39 million, the Message View's 0.37), the check
// that a package's new toolbar has a name nothing else has (0.52 million for three), and the key map's keys given to
// the menus' 374 items (1.69), which the first key needs.
// The loader and the heap (callgrind, release, on a private X server, warm settings; from the launch until a typed
// character is saved, where the counts are dumped, the main thread alone): the system's loader 26.74 and 26.75 million
// instructions before (two starts), 24.47 to 24.58 after (five), and before main, in a start that ends before its
// application, 21.2 -> 19.2 million of 30.3 -> 28.3 in all. A start looks up 17,117 symbols before main (17,325 to its
// end, LD_DEBUG=statistics) and each look-up goes through the libraries in the order that the program names them: orvo
// named our four libraries first, so that the symbols of Qt and the system's libraries (15,206 of the look-ups: Qt
// Widgets' 1,568 in Qt Gui, the C++ runtime's 1,731 in itself, Tavrin's 943 in Qt Widgets; 1,948 find one of ours) were
// each looked for in our large symbol tables first. It names Qt and the system's libraries first now; none of ours
// defines a symbol that those define but for 15 copies of the same inline functions and type data. Peak memory after 40
// keys, paired starts: 45.67 against 45.65 MB (medians of 8 rounds); over 18 paired rounds 0.15 MB more on average,
// each between 0.5 less and 0.7 more. Tried and dropped: binding lazily (no -z now): the loader 22.4 to 23.7 million to
// the saved character, but 51 MB at the peak against 49 (one start of 40 keys each), as the first calls read the
// libraries' symbol tables again after the start gave them back; naming Tavrin first and Qt after it: 25.1 to 25.2
// million, but 47.4 MB at the peak against 45.7 (medians of 5). What the loader writes of Tavrin's read-only data, 1.32
// MB in 322 pages: 713 kB of construction vtables (1,836 of them, one for each base with virtual bases of its own in
// each class that derives from it: TStdContainer's in 16 classes 47 kB, TDialog's in 66 39 kB, IInterface's in 238 32
// kB), 398 kB of vtables, 69 kB of their tables for construction and 92 kB of type information; the construction
// vtables would go only with fewer virtual bases, which is the interfaces' design, so they are left. The heap: the main
// thread first writes 1,112 to 1,120 pages of it before the first paint (perf, page faults with their stacks; its 3,010
// to 3,263 faults in all then), spread thin: Qt's connections and the actions' private parts some 160, the window's
// creation 97 (48 of them its icon, drawn at four sizes for the window manager, 0.8 million instructions where its
// pictures come drawn from the cache), the unit read and opened 53, the key map 44, the settings 40, the start's
// services 37, the environment options 30, nothing else over 26. Tried and dropped: the allocator's tunables: the main
// thread's faults to the title with no fast bins 3,140 and a trim threshold of 8 MB 3,142 against 3,157, with no thread
// cache 3,969 (medians of 7; each start's faults lie near 3,100 or near 3,950, as the packages are mapped ahead or
// not), and a top pad of 1 MB or huge pages for the heap no fewer faults over the whole start (medians of 5); and the
// service registry's copy of all the services at each of the start's 99 offers, which took 69 fresh pages: 20 after,
// but the heap written before the paint stayed as it was (the pages are written by the next allocations instead), and
// its functions, out of the start's order of code, held 0.7 MB more at the peak.
// The first frame, counted (callgrind, release, the main thread from the paint's start to its flush, warm settings,
// on a private X server; the same start before and after): 21.19 -> 20.85 million instructions, the same pixels
// (screenshots of the settled window, before and after, differ in no pixel but the caret's 28, as two shots of one
// build 0.6 s apart do). The dock captions 1.34 -> 1.21 million: each of the five was elided, which shaped it, and
// shaped again to draw it; it is laid out once, drawn from that layout, and drawn again from it at the next paint
// (the Tool Palette's caption layout, which the captions now share). The toolbar buttons 2.01 -> 1.89 and the icons
// in them 1.20 -> 1.05: an icon's picture for the pixmap cache was looked up under a key that the text formatter made
// at each paint (3,000 instructions a key); the key is made plainly, and an icon keeps the pictures that it made, so
// that a paint after the first looks nothing up. What is left is chiefly the glyphs, each rendered once: FreeType
// loading and rendering some 290 glyphs 5.4 million (the editor's rows 4.3, the Tool Palette 3.1, the tabs 1.7, the
// scroll bars' gradients and rounded handles 2.1, all Qt's own drawing). Tried and dropped: the key joined of Qt's
// strings, number by number, which allocated at each join and cost what the formatter did.
// The start's looks at files and its service look-ups (the main thread, release): an icon's file was looked at twice
// or three times on the main thread, once as its look-up asked whether it was there and once more for each picture
// drawn from it, for its time and size, with a second look for a linked file (most of the theme's): 113 looks at the 51
// files of the icons of a start's first seconds, now 56 (strace; the looks at names that the theme lacks, asked before
// its listing is done, are as before: 3 or 93 from start to start, as the listing ends sooner or later). The services
// that the start offers one by one were each looked up anew after every offer, over all the services offered before:
// the service registry's look-ups 2.22 -> 1.73 million instructions before the event loop, main to the event loop
// 79.34 -> 79.09 (callgrind, on a private X server, warm settings; the packages' loads, which move between the main
// thread and the worker from start to start, make the whole differ by more). What is left of it is the first question
// for each interface, which goes over the services before the one that has it. Dropped unbuilt: having the icons'
// listing note each file's time and size, which would spare the look altogether but holds some 130 kB more for the
// life of the IDE against the memory limit. Still made before the window shows: the pop-up menus of the Message View,
// the Tool Palette, the Project Manager's sort button, the editor and the Object Inspector (some 2.1 million, none
// shown in the first frame), and the check that a package's new toolbar has a name nothing else has, which goes over
// the whole window and all its menus (0.52 million for three toolbars).
// The desktop before the window shows, counted again (callgrind, release, the main thread, warm settings, on a private
// X server): from main to the event loop 94.57 -> 92.31 million instructions where the main thread maps the packages
// itself, 81.71 -> 79.95 where the worker maps them ahead (the loads' share, 25.9 or 13.1 to 13.6 million, moves
// between the two from start to start); the first frame 23.47 -> 23.51. Of the 2.3 million: finding a menu item or a
// control by its name, 296 searches as the packages place their commands and toolbars, compared each name below the
// root letter by letter whatever its length (the menus' searches 3.22 -> 1.95 million, the controls' 1.50 -> 0.89), and
// the layout picker's size policy made the list that drops down as the toolbar was built (the picker 0.77 -> 0.11; its
// size, asked 16 times in the first frame, 63,000 instructions there). What is left is what the first frame draws. The
// main thread loads five faces before the first frame, each drawn in it: the editor's plain text, its bold reserved
// words and its italic comments (7.2 million: each face some 1.8 million of the system's font configuration matching it
// for its rendering, and some 0.5 its first letters, hinted), and the interface's plain and bold (the Tool Palette's
// category captions); none twice, and none in the first frame itself. The Object Inspector's 6.8 million at the core's
// start are the interface font's first height (2.2, its plain face loaded, which the next text measured would load) and
// its first text laid out (1.9, the hidden tab bar's placeholder, tried before), the list that the empty inspector
// shows as its white area (1.5), and its menu, commands and hidden panes (1.2). No style sheet is set, the interface's
// palette is set once, and no icon is drawn twice (they come back drawn from the user's cache); the icons' look-ups
// looked at each one's file twice on the main thread (mended since: the second paragraph). Tried and dropped: measuring
// the editor's bold and italic faces by the cell's letter in place of a wide one, and not measuring the plain face's:
// 7.20 -> 7.14 million, as a letter costs little beside loading its face.
// Again with the threads' cuts below (release; 15 cores; from outside, in interleaved rounds of one start each, typing
// until a character is saved; the machine's other work beside, the tree before this in the same rounds; medians of 40
// at a load of 7.6 to 8.8): 63.4 ms against the bare window's 42.9, 1.48 times, and the tree before 62.8 (1.46): the
// same within the noise. The main thread's CPU to the saved character 48.4 ms (quartiles 46.3 and 50.1) against the
// tree before's 49.5 (47.5 and 51.6) and the bare window's 29.5; 5,332 minor faults against 5,343 (the bare window's
// 2,853); 9 threads alive at the saved character against 12. 45.1 MB at the peak, the tree before 45.8 (the bare
// window's 33.5); 48 MB after 40 keys against 49. The limit is not reached.
// The main thread made 18 threads before the first frame: the font configuration, the last start's packages mapped
// ahead, Qt's event queue, the font list, the icon theme's listing, the drawn icons, the compiler's modes, the design
// packages' mapping, the session bus, the tables' sweeper, the parser, the session's watcher, the clipboard's
// question, the desktop's file types, and four of Qt's global pool, to which its raster engine hands a fill of 96 runs
// of pixels or more (the lines and edges of tall tool windows, a few hundred pixels each) and waits; and it gave the
// libraries' relocation and symbol tables back itself after the packages' loads (72 calls of madvise). It makes 9
// now: the short pieces go to threads kept for them, two of which serve the dozen of a start; the font list is read
// by the worker that read the configuration; the pool keeps one thread until the window is first idle; the tables go
// back on a kept worker. The main thread's instructions in giving them back 0.41 million -> 3,000, in pthread_create
// 54,000 -> 40,000 (callgrind, the same start). Profiled (cpu-clock at 20 kHz, 12 starts each in turns, to half a
// second after the title, load 8 to 9), the main thread's kernel time 29.9 -> 29.2 ms a start: the madvise's page
// zaps gone, the wake-ups and cross-processor calls that thread starts and the pool's bands bring 5.9 -> 4.8. Left as
// they are: the icon theme's listing and the drawn icons' reader, the parser's thread and the session's watcher, which
// keep threads of their own; Xlib's reading of ~/.Xdefaults twice for each of seven cursors, on a server without a
// resource database; the rest of the main thread's file calls before the first frame come once or twice each (its 388
// mmaps and 235 opens are mostly the loader's, of the libraries). The pages stay given back under the loader's lock
// (only the exception tables' files are read outside it): found under it and given back after, a library unloaded
// in between would leave its addresses to another mapping, whose pages would be zeroed.
// Main-thread instructions (callgrind, on a private X server, warm settings): from main to the event loop 82.1 million
// (the system's loader before main not counted); the first frame's paint 21.5 million, and the five frames after it, to
// the settled window, some 49 million, of which the Tool Palette's paints 7.2 -> 4.8 million, after the palette laid
// each caption out once and drew the laid-out glyphs again on its paints after, where each paint elided each caption,
// which shaped it, and shaped it again to draw it, and every load of a package at start that fills the palette anew had
// them all shaped again: the first paint 3.4 -> 3.1 million, each of the three after it 1.26 -> 0.55. From the first
// key that the editor gets to the file written, 21.0 million: the key 0.3, its repaint 1.6, Ctrl+S's save 0.33 (the
// bytes written at once by the thread that writes files aside, 21,000 instructions) and Qt's compose input method
// reading the locale's table of key compositions at the first key, 16.8 of it. Tried and dropped: reading that table a
// turn after the window's first activation, which names the unit in the title: the key's path 7.1 million, but no gain
// that showed from outside: from the title to the saved character 25.3 ms against the tree before's 14.3, where the
// palette's cut alone measured 22.3, 19.4 and 17.0 against 17.1, 15.5 and 23.1 (medians of 20, loads of 25 to 51), as
// the table's turn came just before the first key. What is left beyond the bare window, by where it falls: the system's
// loader's symbol look-ups before main (25,550 to the first frame, 11,200 of them for our libraries, found a mean of
// six libraries down the search); from main to the event loop, the desktop 26 million (the unit's editor 12.5, of it
// its fonts 7.3; the layout 13.3, of it the tool windows that it makes 9.6, the Project Manager 7.1 of those and its
// tree's bold header 3.9 of that, and arranging the docks 3.6), the core's start 9.0 (the Object Inspector 6.8 of it),
// the application 9.8 (Qt's own) and the packages' loads 13.5; after the first frame, in the turns that follow it: the
// default packages' load, which took 15.0 million instructions in the first idle moment's one turn (the personality's
// default options 8.5 of it, read from their files and their patterns compiled, and the first package 6.5), and now
// reads the options alone in that turn, 8.5 million, and leaves the packages to turns of their own on a timer, so that
// a key that came meanwhile is served before them: the first 7.1 million (the first package 6.9), the turns after it
// 1.1 between them (callgrind, release, the same start); the repaint that the window's activation brings, as the
// interface's palette differs when inactive (11.7 million: the menus, toolbars, tabs, scroll bars and tool windows
// drawn again, the editor not), and the folds' first parse, whose result repaints the whole editor twice (3.1 million
// each). The folds' result now repaints only the gutter of the rows whose marks it changes, and the text only where a
// fold opened or closed or lines were hidden or shown, in one step for the whole result: a parse that gives the same
// folds again repaints nothing, where each result repainted the whole editor. The editor's paints from the event loop's
// start to the settled window take 6.7 million instructions in place of 11.5, those after the first frame 2.4 in place
// of 6.8 (callgrind, release, a load of 22 to 31). The first idle moment's turn now only starts a worker that reads and
// parses the files that describe the options' tasks (5.0 million instructions there), and the default options are read
// in a turn of their own once it hands them over: that turn 2.75 million, of it making the tasks' options 1.7 (7.1
// before, of it the files' parse 2.4 and finding the option manager as a service for each option 1.5, which an option
// now finds directly): the main thread's share 8.46 -> 2.80 million, and the first idle turn's 8.46 -> 0.05. A question
// about options before the worker is done has the tasks read their files on the spot, as before. The first idle
// moment also checks the two files through which builds outside the IDE see its settings and variables, since a start
// may bring other variables (another shell, another session) or a package's new settings, which a file that holds
// them already is not written for: that check took 1.97 million instructions of the main thread, 1.61 of them filling
// the variables' file and laying it out to compare it with the disk; the thread that writes aside now does that part,
// and the main thread's share is 0.39 million (callgrind, release, the start of a 3,000-line unit on a private X
// server, warm settings, a load of 60 to 70). The activation's
// repaint: the interface's palette has the same colours in its active and inactive groups here, so the activation
// changes no colour, and the first frame, held until the activation, is painted once (Qt's own log of its paints: the
// whole window once, then only what the key changed). Tried and dropped: painting the first frame as the window is
// exposed, without waiting for the activation, so that the paint could come before the title: the activation then has
// the whole main window and the seven viewports of its trees and the editor painted again, though no colour changes,
// and from the title to the saved character took 14.7 to 22.5 ms against 8.6 to 10.9 (load 12 to 14, four runs of 11).
//
// Measured before that (release; a load of 31 to 37): 58 ms against the bare window's 38, 1.52 times, after the
// start mapped the IDE packages that the last start loaded on a worker while the application and the core start
// (63.4 ms, 1.66, without); 43.8 MB at the peak; main-thread instructions to the end of the first frame's flush
// 152 and 158 million against the bare window's 106. With twenty cached design packages, last measured 1.03, 1.37
// and 0.96 times the start with none at loads of 22 to 66.
//
// The system's loader before main, measured again (release; 15 cores; load 12 to 20): the main thread's loader takes
// 29.2 million instructions before main against the bare window's 15.4 (callgrind), and looks up 17,058 symbols against
// 10,692 (23,986 over the start): those of the libraries that orvo links, 6,379 of them ours (Tavrin 2,920, ui 1,075,
// controls 923, orvo 681, base 296, plugin-api 291, msbuild 114, edit-engine 77; 4,305 of them name Qt, the C++ runtime
// and the C library), which name 3,929 symbols, the rest named again by another of our libraries. A start that ends
// before its application takes 12.3 ms of CPU against 6.9 for a program that only links Qt Widgets (30 starts each,
// load 12). The packages mapped ahead bind theirs on the worker (6.0 million instructions of look-ups). The core's
// constructors asked the processor its features before main, 13 questions that each leave a virtual machine (4.1 us
// here): Find in Files now asks at its first search. Tried and dropped: loading the core, with the host and the
// platform's libraries that only it needs, as one library on that worker while the application is made. The main
// thread's loader took 18.5 million instructions before main and looked up 12,137 symbols there, but the worker's
// look-ups grew to 18.0 million, for a library loaded then comes after the system's 48 in the search, and each
// package's look-up into the core passes them all; the application, whose plug-ins wait for the worker's loads, took 21
// ms against 15 (medians of 30, load 19). Ready, in interleaved rounds at loads of 16 to 22: quicker by 1.0 ms (median
// of the rounds' differences) in 60 rounds, slower by 2.9 in 50, quicker by 8.4 in 20, slower by 14 in 20 while a build
// ran beside; the tree before and this one, 55 us apart, differed by 3.6 ms in 24 rounds, and one build by 1 MB at the
// peak from a copy of itself in another folder: no more than the noise.
//
// The mapping ahead was taken out once, as one start in about 130 under load ended before its window showed; 1,000
// starts under loads of 20 to 50 (300 offscreen, 700 on a screen) did not repeat it. The packages' static initializers
// (Pellam's 56, Drossel's 8, Jostrin's, Sarvik's and Pellory's few) make their own file's objects alone: strings, maps
// and locks made with new, the GUIDs of their pages, and the event slots that they share with the core, which the core
// made as it loaded; none makes a Qt object or registers anything. What the worker did that the loads do not was map a
// library without first reading its section table, which ends the file: one that a build was still writing was mapped,
// and the system's loader ends the process with a bus error on one cut short before its data. It now leaves such a
// library to its load, which reports it. Tried and dropped: starting the worker once the application is made, so that
// it maps beside the core's start alone and never holds the loader while Qt loads its plug-ins: the main thread's CPU
// 49.1 ms against 44.8 (load 16 to 19).
//
// Before that (release; 15 cores, journeys and builds running beside; one start each of the tree before, this one
// and the bare window in nine rounds of alternating order, each in a warm home of its own, medians): under a load of
// 12 to 25, 80 ms before and after against the bare window's 60 (1.33 times), and under 21 to 31, 120 and 130 against
// 80 (within the noise there); the tree before and this one alone, twelve rounds as the load fell from 30 to 7, 65 and
// 60 ms (this one's starts 0.06 s in ten of twelve, the one before in six). 47 MB at the ready either way (the bare
// window's 33 MB; 1.15 times the light editor's 41 MB). Earlier, under a load of 22: 88 ms against the bare window's
// 58, 1.51 times; with twenty cached design packages, 0.96 to 1.37 times the start with none.
//
// What changed, counted by callgrind (the main thread from the launch to the event loop, warm settings, on a private X
// server, which a load does not change): 138.9 -> 124.3 million instructions, the handlers of the main window's
// creation 38.4 -> 24.8, after
//   - the system's fonts were listed for Qt, and the fonts that stand in for the interface's font found, on a worker
//     while the packages load: the Object Inspector's first text height, where they fell, 11.5 -> 2.2 million (the
//     two faces of the interface's font that the main thread still loads for itself);
//   - the inspector's list kept its header hidden as its columns came, where it was shown for the first, measured
//     its captions in bold and was hidden again: the list 5.4 -> 1.5 million, the inspector in all 20.0 -> 6.8;
//   - the editor's font loaded only the faces that the colour table draws in (the plain text, the bold reserved
//     words and the italic comments; no default colour is bold and italic) and told an installed family from the
//     fonts' list, where it loaded a face of the family only to see its name: 12.1 -> 7.3 million, the faces loaded
//     on the main thread 9 -> 7;
//   - an action left the icon, hint and shortcuts that it lacks at Qt's defaults (316 actions 3.0 -> 2.6 million),
//     and the key map's keys given to the main menu left the items that never had one alone (1.75 -> 1.65).
//   - a tall scroll bar drawn a strip at a time drew its arrows, handle and pages on every strip and clipped them
//     away: each strip draws only the parts that cross it, 113,000 -> 92,000 instructions a strip (the first frame's
//     23 strips 2.6 -> 2.1 million, the same pixels).
// Measured and left as they are, for each would move its work into the first frame rather than save it:
//   - the Object Inspector's hidden tab bar laying out its placeholder tab (1.9 million) is the interface font's first
//     glyph advances: with the tab added as the bar first shows, the inspector took 1.86 million less and the main
//     toolbar's layout box as much more (the main thread to the event loop 124.28 -> 124.29 million);
//   - the Project Manager's header measures its captions in bold (3.9 of the Project Manager's 7.1 million): the bold
//     face it loads is the Tool Palette's category captions' too, and with the header hidden to see, the start took
//     1.8 million less and the first frame 1.3 more (the header shows, so it stays);
//   - the dock panels arranged six times (3.65 million): 3.44 of it is the panels' first show, which polishes their
//     forms once whichever arrange comes first; the five after it cost some 35,000 each;
//   - the four trees' models (Qt's own connections, 0.85 million a tree) and the Message View's tree (1.35 million):
//     each tree shows in the first frame, the Message View's empty.
// The first frame's paint (from the event loop to its first idle turn, which under valgrind holds one paint or two)
// is mostly text: FreeType loading and rendering 240 glyphs 5.5 million, laying them on 3.1, shaping 2.7; the editor's
// rows (7.4) and the Tool Palette (4.7) are chiefly that. The palette shapes each caption twice, to elide it and to
// draw it (0.4 million).
//
// Before these cuts (release; 15 cores; from outside, in interleaved rounds of one start each, typing until a character
// is saved, medians of 15 to 20): under a load of 14, 64 ms against the bare window's 43.5, 1.47 times (the title
// 54.5 against 36); under 12, 64 against 41 (1.56); under 17, 63 against 47 (1.34); under 26, 112 against 58 (1.92).
// 47 MB at the peak after 40 keys (the bare window's 33; 1.15 times the light editor's 41 MB). No start lost a key:
// the title names the unit once the editor has the focus, some 5 ms after the window manager focused the window under
// its bare title, and the first key and Ctrl+S sent then were served in every start. What is left is the main
// thread's own work: 50 ms of its CPU to the saved character against the bare window's 27 (load 14), and 162 million
// instructions to the first frame against 114, of them the system's loader 47.7 million against 15.0. The loader's
// part is its symbol look-ups, 25,550 to the first frame: a start binds 23,700 symbols, 11,200 of them for our
// libraries, each of which names the Qt, C++ runtime and C library symbols that it calls or puts in its vtables
// (Tavrin 2,918, Pellam 2,946), found a mean of six libraries down the search; what they name in themselves is bound
// within and packed already, and the packages' own registration takes 1.5 million instructions in all. With twenty
// cached design packages, last measured 1.03, 1.37 and 0.96 times the start with none at loads of 22 to 66.
//
// Last measured (release; 15 cores, journeys and builds running beside, load 30 to 45), after the main window no longer
// waited, as its first tab bar was made, for Qt's accessibility bridge to connect to the session's message bus (or to
// try to start one, where the session has none): the start connects on a worker once the application is made. The
// main thread's waits there in profiled starts, three each: 5.6, 7.9 and 9.3 ms before (up to 11 in others), none
// after. Tried and dropped: making the main window's backing store as it shows and bringing its pages in on the
// start's sweeper, where the first frame takes a page fault for each (the main thread's faults over a start went from
// 4,944 to 4,125, its first frame from 10.5 to 6.3 ms profiled); but bringing pages in holds the process's memory map,
// and on a loaded machine the sweeper was put off the processor while holding it, so that the main thread's
// allocations waited for the map 16 to 48 ms in three of six starts, in steps of 16 pages as in one.
//
// Before that (release; 15 cores, journeys and builds running beside), after the thread that writes files aside was
// made by a worker of the start, where the first save made it on the main thread: from outside as below, interleaved
// rounds of one start each, medians of 9 to 15, the main thread's CPU read from the kernel as the character lands:
//                  ready (title), median                  main thread's CPU at a load of 20   peak at the ready
//     bare window  50 ms (43) at a load of 11                                                 33 MB
//     before       88 (73) at 11; 162 (135) at 20 to 21   70 ms (quartiles 59 and 73)         44 MB
//     after        159 (139) at 20 to 21                  66 ms (61 and 73)                   44 MB
// so the same within the noise at these loads. Where the main thread goes to the first frame (profiled at 5 kHz with
// the stacks, five starts, load about 12; the figures are a profiled start's, some 1.2 times a plain one's): the
// system's loader as the program starts 13 ms (the bare window 7.5 of it); the application 7.5, all of it Qt's; the
// packages' loads 14, of it mapping them 6.8 and giving back the libraries' symbol and relocation tables after each
// 2.8; the main window 2, its creation announced 8 (the Object Inspector 2, the hidden component toolbar 1.7, of it
// 1.5 the first text laid out, which loads the interface's font wherever it first falls), its toolbars 1; the
// desktop 7.9 (the unit's editor 3.8, of it the editor's fonts 2, and the layout 3.6: the tool windows that it shows
// 1.8, arranging the dock panels 1.6); showing the window 2.4; the first frame 10.5, of it 3.6 the page faults of the
// fresh shared backing store and 1.2 the icons. Every tool window made before the first frame is one that frame
// shows. Giving the tables back only once, at the end of the start, in place of after each package: 1 to 4 ms sooner
// (within the noise) but 3 MB more at the peak, which the memory's limit has no room for, so it stays.
//
// Before that (release; 15 cores, journeys and builds running beside), after the start found the compiler on PATH by
// its exact name (a search that ignored case listed each folder before it), read the compiler's modes on a worker (the
// header of the opened unit read and parsed the compiler's message file), found a package's entry by the real paths
// kept for each (each load asked for the real path of every package so far) and found menu items by their other names
// from a table (a property of each item, looked up in its class first, on each of the dozens of look-ups as packages
// register): the main thread's CPU time from the launch to the saved character, read from the kernel as the
// character lands, in interleaved rounds of one start each, medians of 15: 85.9 and 86.9 ms before, 81.5 and 82.4 after
// (load 36 to 40); the main thread's instructions in the menu look-ups 9.9 million before, 3.7 after. From outside as
// below (7 starts each, load 16 to 27): before 0.11 s, after 0.10, the bare window 0.06, the light editor 0.21;
// 51 MB at the peak before and after (the bare window 33, the light editor 41). This program, load 18 to 36: 1.57 and
// 1.66 times the bare window (77 and 83 ms against 49 and 50), 50 MB settled; 0.96 times with the 20 cached packages.
//
// Before that (release; 15 cores under a load of 9 to 13, journeys and builds running beside), from outside as below,
// 7 starts each after a warm-up:
//                  ready    key to pixel (95 %)   memory at its peak, after the first start's 40 keys
//     bare window  0.06 s   1.1 ms (1.2)          33 MB
//     IDE          0.09 s   1.2 ms (1.4)          52 MB   (1.5 times the bare window, limit 1.3; 1.27 times the light
//                                                         editor's, limit 1.2)
//     light editor 0.22 s   2.4 ms (3.8)          41 MB
// Where the difference lies, from a profile of both (5 kHz, one start each, typing once the title shows): the bare
// window's main thread works some 48 ms in all, the IDE's some 100 ms up to its saved character, a third of that in
// the loader and the kernel's faults beneath it. Each library that a start loads, opened alone in a program that
// loads nothing else, in the order the start does (median of 9): Qt Widgets and what it needs 7.5 ms, which the bare
// window pays too; the plug-in interfaces with the platform's libraries below them 1.3, Tavrin 3.3, the compiler and
// debugger kernels 0.6 and 0.4, Pellam 2.9, Drossel 0.6, Jostrin 0.4, Sarvik 0.6, Pellory 0.3: 10.5 ms that are the
// IDE's own, most of it the symbols that the packages name in other libraries (24,600 looked up in all, 1,500 of them
// Pellam's in Tavrin, 940 Tavrin's in Qt Widgets) and the pages of their vtables that the relocations write. A pure
// virtual function's slot named the C++ runtime's handler, one lookup per slot (7,200 in Tavrin, 4,900 in Pellam);
// each library now has a handler of its own, which takes 0.3 ms off the 21 that the six packages of a start take to
// load (debug, 25 starts each in turns). The memory grows by some 2 MB between the title and the end of the keys: a
// worker's heap 0.85 MB (the arena that the icon listing makes and later workers take over; a trim of every heap
// gives back 0.3 MB of it, a single heap for all threads nothing), the symbol tables of the system's lazily bound
// libraries read back by their first calls, 0.6 to 1 MB (60 kB a library), and code of Tavrin that the first keys run,
// 0.2 MB. No step that is left before the first key takes more than a few milliseconds.
//
// Before that (debug, as only that tree was built; 15 cores under a load of 23 to 72, journeys and builds running
// beside), from outside as below, after each package's load read its file once (its information was read before
// its load and again after it, and the system's loader opened the file once more to say whether it was mapped
// ahead), the default key map was bound from the image read as the key engine started, the recovery folder was
// listed once, and the user's settings were read without copying each line, key path and quoted run apart:
//                  ready, 7 starts each                      memory at the window (settled)
//     bare window  72, 77 ms (load 23); 94, 60 (load 26)     33 MB
//     IDE          190, 217 ms (2.6, 2.8 times); 277, 157 (2.9, 2.6 times)   59 to 61 MB (64.3 to 64.7)
// and the start with 20 cached design packages against one with none, in turns: 1.33 (load 23), 1.02, 1.08 and
// 0.90 (load 60 to 72), 1.11, 1.05, 0.88 and 0.96 times (load 26), 58.4 to 60.2 MB either way: noise, as the main
// thread's work before the first frame shows (profiled at 4 kHz, offscreen, three starts each): 181 to 192 samples
// with none, 200 to 203 with the 20, the whole difference being the user's settings, which the packages' cache
// entries make 56 kB in place of 26 (13 samples against 36, most of it comparing the value names of the 400
// components, which share long beginnings). The parser alone, built optimized on the same files: 0.44 -> 0.25 ms for
// a 32 kB file, 0.97 -> 0.63 ms with the 20 packages' entries. What the packages add comes after the first frame, in
// the first idle turn's package loads: 37 to 45 samples with none, 157 to 172 with the 20, of it the palette's
// registration of their 400 items (the palette's own bench gives it); once a designer has shown, the cache also
// holds three icons of each item, which that turn no longer decodes before they are painted.
// Files that a start reads more than once, as it stands: a design package that the cache cannot answer for has its
// symbol names read three times (whether it is a Pascal package, whether it links the form designer, and whether it
// is a Pascal package again as it loads), a Pascal design package's registering unit twice, and the environment
// options' project file twice at the first idle moment.
//
// Last measured (release; 15 cores under a load of 12 to 34, journeys and builds running beside), from outside as
// below, in interleaved rounds of one start each (the bare window, the tree before and the tree after), each start
// typing until a character is saved, before and after the icons of the first frame came from a copy of the drawn
// icons' folder that a thread reads while the window is built (the first paint looked at the disk some five times for
// each of its 60 icons):
//                  ready, median (title)                  icons of the first frame, main thread
//     bare window  65 ms (57), load 12 to 16; 97 (80), load 26 to 34
//     before       109 ms (89); 165 (137)                 3.2 to 4.3 ms (load 15, 8 starts)
//     after        111 ms (93); 157 (145)                 1.7 to 2.2 ms
// and once an icon's file was found with one look in the theme's listing, where each of its 45 folders was named and
// looked up (load 17, eight starts each, in turns): 1.2 to 1.8 ms against 1.6 to 2.0, and 2.5 to 3.2 before either.
// so 1.6 to 1.7 times the bare window either way, within the noise; a key to its pixel once the window is up, 1.5 to
// 3.0 ms against the bare window's 2.0 (load 18 to 24). Where the main thread goes now, from marks at each step (steady
// clock, load about 20, from the launch): main 16 to 18 ms, the application 30 to 37; Tavrin's units and the packages
// that they load 55 to 58 (Tavrin's own units 5 ms, of it the settings 1.3, the environment options 1.1 and the key map
// 0.4; then Pellam 7, Drossel 1.6, Jostrin 1.1, Sarvik 1.7, Pellory 1.1); the main window made, 5 to 9 more, most of it
// the work area's first tab bar, whose accessible name waits for the session bus that the accessibility bridge asks for
// (the bare window waits for it too, as it shows); its creation announced, 9 to 10 more, the component toolbar 3 to 5
// of it and the Object Inspector 2.5 to 3.5, whichever measures text first bringing in the fonts: with no component
// toolbar at all the announcement took as long (9 to 18 ms against 10 to 16, six starts each); shown, 4 to 10; the file
// opened, 8 to 9 (showing the dock panels 4 of it); the event loop at 83 to 95, the activation 1.5 ms later and the
// title with it; then the first frame, 14 to 17 ms, a quarter of it filling backgrounds (the first touch of the fresh
// backing store), before which the first key is not read; the key and its Ctrl+S take 1.5 ms after it. So the 1.3 times
// (some 80 ms to the saved character at a load of 12) would need some 30 ms fewer of the work before the event loop,
// where no step left takes more than 7 ms.
//
// Before that (release; 15 cores under a load of 21 to 45, journeys and builds running beside), from outside as
// below, in interleaved rounds of one start each, each start typing until a character is saved, before and after the
// code templates were read only when a Tab first asks for one (they were read on the first key typed) and a key's
// result was left to the window's next paint (the key's handler painted it, and with it every widget that waited for
// a paint, before the next key was read):
//                  ready, median, in runs of 8 rounds                          title to saved, median
//     before       0.142 s (load 21); 0.265, 0.237 (30); 0.390, 0.376, 0.445 (42 to 45)   71, 87, 92 ms (42 to 45)
//     after        0.118 s;           0.238, 0.243;      0.359, 0.321, 0.419              59, 64, 85 ms
// and a key to its pixel once the window is up, median, 2.9 against 1.4 ms at a load of 21, within the noise above.
// Then the main window's first paint held back until its activation, which the window manager gives it some 65 ms
// after it is shown, so that it paints once, active, in place of once inactive and again as every view takes the
// active colours (load 39 to 41, runs of 8 rounds, against the tree as above):
//     as above     ready 0.387, 0.369, 0.261 s   title to saved 74, 44, 50 ms
//     held         ready 0.275, 0.349, 0.236 s   title to saved 43, 39, 34 ms
//
// Before that (release; 15 cores under a load of 17 to 33), from outside as above, interleaved rounds of one start
// each, each start typing until a character is saved; the time to the title and the tries of the typing kept apart:
//                  ready, median               title     typing tries   memory
//     bare window  0.057 s                     0.050 s   1              33 MB
//     IDE          0.099 to 0.111 s            0.076 s   1 or 2         46 MB   (1.7 to 1.9 times; 0.121 against
//                                                                               0.065 at a load of 26)
//     its editor's packages alone (the Pascal personality and projects; no debugger, component toolbar or design
//     package)     0.111 s                                              45.5 MB (as all of them)
//     Tavrin alone 0.080 to 0.092 s            0.059 s   1              43 MB   (1.45 to 1.6 times)
// So no order of the packages' loads reaches 1.3 times: the IDE without any of them is some 30 ms above the bare
// window. Where the main thread goes from main (marks at each event, a load of 17): the application 11 ms; the main
// window and its tool windows and toolbars made 26 to 48; the file's editor 48; its title 52; the first paint 57 to
// 66, whose first 2 to 3 ms fill the main window's fresh shared-memory backing store (a page fault a page) and the rest
// paint its widgets; the window's activation 66, after that paint, so that every view that it holds (the structure,
// inspector, project, messages and palette trees and the editor) paints itself again as the palette's inactive colours
// give way to the active ones, 70 to 75; the first key 75 (sent as the title showed); the typed character
// saved 5 to 12 ms after its key (the bare window: 1 to 2). Before this, the start's package loads and the default
// project options that they read ran in the turn after the first paint, 66 to 70, ahead of the keys that had come
// meanwhile; they now wait for the first idle moment, and whoever asks for a component class before it has them loaded
// at once. In three runs of 8 rounds each way (load 21 to 24) and three more (28 to 33, journeys running beside): 157,
// 157 and 171 ms, and 171, 216 and 196, against 156, 157 and 160, and 182, 248 and 177, within the noise; the memory at
// the window 47.1 to 47.6 MB against 45.7 to 45.9.
// What would reach the limit is what the bare window does not do before its first key: a first frame that is
// painted once, when the window is active, rather than once inactive and again at its activation (some 5 to 9 ms),
// fewer widgets in the first frame, and a typed character saved nearer the bare window's 1 to 2 ms after its key.
//
// Before that (release; 15 cores under a load of 22 to 31), from outside, 30 rounds of one start each, each round in
// another order, each start typing until a character is saved (this program, with the two started in turns, gives
// 2.11 times the bare window to the title, at 179 against 85 ms):
//                  ready, median (quartiles)      memory
//     bare window  0.087 s (0.077 to 0.099)        33 MB
//     IDE          0.183 s (0.167 to 0.215)        47 MB, 49 to 50 at its peak after 40 keys (2.1 times the bare
//                                                  window's time, limit 1.3; the light editor's 41 MB times 1.2 is
//                                                  49.2)
//     the same without the font configuration read ahead
//                  0.188 s (0.172 to 0.215)        47 MB   (so reading it ahead gains 5 ms at most, within the noise)
// Bound lazily rather than as they load, the executable's libraries look up 12,750 symbols before main instead of
// 16,873 (22,368 instead of 24,359 once the packages are in), but start no quicker side by side (0.24 and 0.28 s
// against 0.18 and 0.32 s) and hold 1 to 2 MB more at the peak, so they stay bound at load. Before main the loader
// takes 9 to 14 million cycles against the bare window's 3.7 (LD_DEBUG=statistics), some 4 ms: most of the start is not
// the loader's. From a profile of the main thread (2 kHz), loading the IDE's packages is some 20 ms, half of it
// relocating them (Tavrin and Pellam name a symbol 34,606 and some 24,000 times in their vtables and tables, 16,029 of
// Tavrin's being QWidget's virtual functions in the vtables of its 425 widget classes), opening the file some 10, and
// painting the first frame some 18.
// Linked with --gc-sections, Tavrin's code shrinks by 5 kB of its 10.9 MB, Pellam's by 1 kB: every function is
// exported, so nearly all stay (and the reference that names the C library's version for packed relocations must then
// be kept by hand). At its window the IDE has 90 libraries mapped against the bare window's 70: its own 14, the
// debugger's (Zydis, dw, elf, bz2), utf8proc and pugixml. A main window narrower than its toolbars maps 6 more: the
// style's icon of a toolbar's extension button is read from a file whose kind Qt asks of every image plugin, which
// loads them all (gif, ico, jpeg with its library, svg with Qt's SVG module; 0.35 MB).
// With the 20 cached packages, in five runs of 7 starts, the one or the other first in turns: 0.91, 1.04, 1.08, 1.11
// and 1.20 times the start with none (163 to 190 ms), 42.2 to 42.5 MB as with none. The main thread works some 40 ms
// more in the first 0.8 s of each start (profiled), in the palette's look-ups of its 400 items, name comparisons,
// dynamic casts and painting.
// Since the packages that the cache answers for join one turn of the start's package loads as one change of the
// palette (they took a turn each, and each turn's change rebuilt the Tool Palette over all the items so far), in
// runs of 7 starts (load 17 to 36): 0.89 to 1.34 times, median 1.13, over 14 runs (1.05 to 1.21 in 3 runs before,
// load 25), 42.3 to 46.2 MB as with none. The figure is noise at this load: profiled at 4 kHz, one start each, the
// main thread does as much before the event loop with the packages as without (355 and 534 samples against 390),
// and what they add comes after the first paint, in the package turns: 22 to 31 ms before and 19 after, of it the
// Tool Palette's reloads 3 to 5 ms before and 1 after; the rest is their items' registration (the settings that
// each item reads back, 3 ms), the package objects and their cache entries, and reading from each file whether it is
// a Pascal package, which is now read once in place of twice.
//
// Before that (debug, as the release tree was behind; 15 cores under a load of 41 to 53, journeys running beside),
// from outside, side by side in three runs of 3 starts each, each run in another order, each start by a script that
// first clears the recovery folder that the killed start before it left; before and after the first idle work waited
// for the main window's first frame and the font configuration was read on a worker from the start of main:
//                  3,000 lines
//                  ready               key to pixel (95 %)            memory
//     bare window  0.19, 0.35, 0.49 s  8.3, 4.2, 14.8 ms (35, 33, 36)  33 MB
//     before       0.66, 0.81, 1.17 s  11.9, 18.4, 33.3 ms (31, 34, 75) 66, 68, 68 MB
//     after        0.49, 1.03, 1.02 s  13.5, 17.3, 20.3 ms (24, 47, 43) 66, 66, 68 MB
// At that load the difference is within the noise: the figure wants a quieter machine and the release tree. What is
// certain, from the system calls of an offscreen start: the main thread made 130 of the opens of the configuration's
// files and the font caches before, and 2 after; the worker makes the rest, and is done some 120 ms before the main
// thread opens its first font (under the tracer, which slows both).
//
// Before that (release; 15 cores under a load of 13 to 28), from outside, side by side in three runs, each in another
// order, 3 starts each after a warm-up; each start is killed, so each was started by a script that first clears the
// recovery folder that the kill leaves. The tree as it stands, after the tool windows went back to being made with the
// main window:
//                  3,000 lines                   1,000,000 lines
//                  ready              memory     ready              key to pixel (95 %)           memory
//     bare window  0.09, 0.09, 0.14 s  33 MB      5.56, 5.40, 5.10 s  3.5, 1.6, 5.7 ms (16, 9, 16)  566 MB
//     IDE          0.20, 0.19, 0.29 s  48 MB      0.60, 0.50, 0.72 s  7.4, 4.9, 5.3 ms (26, 16, 24) 116, 116, 117 MB
//     light editor 0.34, 0.29, 0.42 s  41 MB      5.89, 5.30, 5.45 s  14.0, 14.7, 15.6 ms           289 MB
// (limits: 3,000 lines 1.3 times the bare window's ready time, missed at 2.1 to 2.2 times, and 49.2 MB, met; 1,000,000
// lines 0.39 s, 4.2 ms and 101 MB from the heavy editor's recorded 1.3 s and 7 ms and the light editor's memory: all
// missed. The light editor leaves some keys of the large unit unpainted for over 2 s, its 95th percentile.)
// Where a start's main thread goes, from marks in the start and the event loop's turns over 2 ms (steady clock, four
// starts at a load of 13 to 16, keys typed once the title shows):
//     launch to the IDE's own code      45 ms  the loader (15 million cycles, the bare window's 4.4) and the
//                                              application's connection to the display, as the bare window's
//     Tavrin and the IDE's packages     26-32  their units' start and registration
//     the main window                   8
//     its creation announced            25-30  the component toolbar's handler 15-25 of it: its line edit is the first
//                                              widget to measure text and brings in the font database, which the next
//                                              widget would bring in otherwise
//     toolbars, experts, documents      2-4
//     shown                             8-13
//     the file opened                   13-18  the title is set here and reaches the screen as the event loop starts
//     first frame                       24-40  the paint of the whole window
//     then, before the first key        10-20  the start's posted calls (4-5 ms, a design package's notice of its load
//                                              among them), a repaint of what they changed in the main window (2-6),
//                                              at times the first idle work (2-3, which comes before the first frame
//                                              too, as its timer was started before the event loop was)
// The debugger's packages and the tool windows are not what keeps the figure up. Side by side in two runs, the second
// in the reverse order (load 22 to 25): as it stands 0.23 and 0.33 s, 48 MB; with Drossel, Jostrin and Sarvik disabled
// 0.24 and 0.39 s, 46 MB; with a layout that hides every tool window 0.27 and 0.33 s, 46 to 47 MB. Started 3 times each
// by a script that types once the title shows (load 13 to 16), the component toolbar's package disabled made 0.164 to
// 0.188 s against 0.175 to 0.196 s. So neither loading those packages after the first key nor making the tool windows
// in later turns can reach the limit: what stands above the bare window is some 100 ms of the start's own work spread
// over all of it, and 1.3 times the bare window would leave the IDE some 30 ms up to its first frame.
//
// Before that (release; 15 cores under a load of 14 to 27), from outside, side by side in four runs, two of them in
// the reverse order, 5 or 7 starts each, before and after a start that the package cache cannot answer for left the
// design packages that link the form designer unloaded until they are needed or the IDE has been left alone for five
// seconds, and the icons of the first paint were read back from the cache folder instead of being drawn from their SVG
// files:
//                  ready                     peak memory
//     bare window  0.10, 0.08, 0.04, 0.04 s   33 MB
//     before       0.26, 0.14, 0.10, 0.13 s   73, 73, 71, 73 MB
//     after        0.24, 0.13, 0.10, 0.14 s   62, 60, 60, 60 MB   (1.5 times the light editor's memory, limit 1.2;
//                                                                1.6 to 3.5 times the bare window's time, limit 1.3)
//     light editor 0.37, 0.38, 0.20, 0.24 s   41 MB
// The warm-up start is killed before it is idle, so every start it measures is one without the cache: before,
// each loaded Quenmar, Fennick, Tamsel, Caddow, the form designer, the design runtime and Qt Qml after its first
// paint. Resident five seconds after a warm start, 57 MB against the bare window's 33: Tavrin 6.1 and Pellam 3.1 MB
// of code and data, the heap 5.3 (its peak 8.7, 3.2 of it the compiled units' declarations read at idle), other
// anonymous memory 4.6 (the workers' arenas), the larger window's backing store 1.1 more. The icons drawn from SVG
// took some 7 ms of the main thread under the profiler, and 2.5 when read back; the rest of the time is spread thin
// (the loader's work for the IDE's packages, the paint, the editor's view and fonts, the clipboard's round trip).
//
// Before that (release; 15 cores under a load of 10 to 20), from outside, side by side in two runs, the second in
// the reverse order, 7 starts each, before and after the libraries' relocations were given back once a package has
// loaded and what a start runs was linked side by side in each library (cmake/startup-functions.sh). Each editor's
// warm-up start was left to settle for 4 s: one that is killed at once leaves the design packages that a first start
// loads one after another out of the package cache, so the measured start loaded them too (83 to 86 MB):
//                  ready            peak memory
//     bare window  0.09, 0.04 s     33, 33 MB
//     before       0.24, 0.15 s     73, 73 MB
//     relocations  0.14 s           66 MB         (first run only)
//     after        0.13, 0.09 s     60, 60 MB     (2.3 times the bare window's time, limit 1.3; 1.46 times the light
//                                                  editor's memory, limit 1.2)
//     light editor 0.21, 0.22 s     41, 41 MB
// Resident offscreen six seconds after the start, 75.0 -> 67.9 MB: Tavrin's code 5.92 -> 1.8 to 1.9 MB and Pellam's
// 2.84 -> 1.22 MB, as the kernel maps a library's code 128 kB at a time and the start called into nearly every one of
// them; Tavrin's read-only data 6.0 -> 3.5 MB, its 2.4 MB of relocations given back (6 MB with Pellam's and Qt's).
// What is left above the bare window: the workers' malloc arenas, 9.8 MB of live data (the compiled units that the
// file names, read ahead once the window is up), the heap, the packages' symbol tables, which each later package's
// load looks up, and Qt's own code that the IDE's widgets use. The time is mostly the loader's symbol lookups (below)
// and the font database, which only hidden symbols and fewer relocations would cut.
//
// Measured again (release; 15 cores under a load of 13 to 41), from outside, side by side in two runs, 5 starts each,
// before and after fpc's help index was read only when help is first asked and code insight's declarations kept
// their rarely written texts out of line and their file names once:
//                  ready    peak memory
//     bare window  0.08, 0.11 s   33, 33 MB
//     before       0.20, 0.28 s   74, 75 MB
//     after        0.19, 0.24 s   74, 73 MB   (2.2 to 2.4 times the bare window's time, limit 1.3; 1.8 times the
//                                             light editor's memory, limit 1.2)
//     light editor 0.30, 0.43 s   41, 41 MB
// The peak is that of the first start after a killed one: that start loads the design packages that the killed one
// left out of the package cache (Qt Qml, Quenmar, the form designer and their data, some 16 MB) and dumps the
// compiled units afresh. Settled, nine seconds after a warm start without typing, the IDE holds 64.4 -> 57.6 MB: the
// help index held 4.5 MB, the compiled units' declarations about 3.4 -> 2.7 MB, the icon theme's listing 0.7 -> 0.06
// MB.
// The loader's lookups before main are about 1 ms (LD_DEBUG=statistics: 29,282 symbols looked up, 89,129 from its
// cache); the libraries already link with -fno-semantic-interposition, -Bsymbolic-functions and --as-needed.
//
// Measured earlier (release; 15 cores under a load of 11 to 20, so times vary), before and after the IDE's libraries
// bound the typeinfo and vtables that they define within themselves (cmake/weak-data-list.sh):
//   from outside, side by side in two runs (launch until a typed character is saved, 7 starts each, the second run
//   in the reverse order; each start is killed, so the recovery folder that the kill leaves is removed before the
//   next):
//                  ready            peak memory
//     bare window  0.07, 0.06 s     33, 33 MB
//     before       0.14, 0.16 s     75, 75 MB     (2.0 to 2.7 times the bare window; limit 1.3)
//     after        0.13, 0.15 s     74, 75 MB     (1.8 times a light editor's memory; limit 1.2)
//     light editor 0.28, 0.25 s     41, 41 MB
//     heavy editor 0.61, 0.60 s     130, 129 MB
//   instructions of the main thread up to the main window (callgrind, offscreen, warm settings): 211.7 -> 197.0
//   million, against the bare window's 107.5 million for its whole run; of them the loader's symbol lookups 42.6 ->
//   34.5, and loading the IDE's own packages 31.9 -> 24.5. A start looks up 27,750 symbols and takes 88,206 more
//   from the loader's one-entry cache, against 32,402 and 102,874 before; Tavrin's relocations that name a symbol
//   went from 51,037 to 41,144 and those that fill its global offset table from 2,422 to 1,267. Binding weak data
//   within each library too (mold does so with the list) made 193.2 million, but gave each library its own copy of
//   an inline variable: the native debugger registered with a copy of the debugger manager's services that the
//   manager never saw.
// Where the main thread's instructions go: the loader, 15 % before main and 12 % loading packages (16 and 14 % before),
// most of the lookups left being of Qt's functions that our vtables name (16,030 slots of Tavrin's alone); the font
// database, 25 %, 34 million of it in reading the system's font configuration, which the bare window also pays and
// which the component toolbar's line edit, the first, brings in, and 12 million in the editor's fonts of each style;
// opening the file's view, 11 %. Resident at the window (offscreen, three seconds after the start, 67.4 to 68.0 MB, and
// 68.2 before; 63.6 MB when the file names no unit, so that no compiled unit is read ahead): Tavrin's text 5.8 MB,
// which is all of it, and its read-only data 5.8 (the dynamic symbols 1.6, the relocations 2.4, the vtables that they
// fill 1.2); Pellam's 2.7 and 3.6; Qt's text 9.1 and data 5.2; the heap 4.6 and other anonymous memory 7.8, 5.3 MB of
// it the malloc arenas of the workers that parse the file and read compiled units. A library's text is resident whole
// even when its pages are dropped from the cache before the start, so only smaller libraries at start cut it, not
// ordering what start-up touches (grouping the static initializers, -z keep-text-section-prefix, left it as it was).
// Packed relative relocations would cut our relocation sections 6.24 -> 3.72 MB and settled memory by 4 MB, but mold,
// and the lld that links our libraries, write them without naming the C library's version that reads them (the loader
// refuses them), and linked by the system linker 8 of the 32 design package journeys failed. Hidden visibility by
// default would shrink the dynamic symbols and let unused code go, but the tests reach each library's own classes. The
// executable's libraries keep lazy binding, which binds only the functions that a start calls; the packages load with
// every function bound, so that one built against another Tavrin is refused with a message rather than ending the IDE
// at its first call.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "base/DateTime.h"
#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Settings.h"
#include "bench/support/PackageCache.h"
#include "bench/support/Screen.h"

namespace {

using bench::TScreen;
using TClock = std::chrono::steady_clock;
using TSeconds = std::chrono::duration<double>;

TScreen& Screen() {
    static TScreen screen;
    return screen;
}

/// About `lines` lines of Pascal, 3,000 by default.
std::string SampleUnit(int lines = 3'000) {
    std::string text = "unit Sample;\ninterface\nimplementation\nuses SysUtils;\n";
    for (int index = 0; index < lines / 6; ++index)
        text += Format(
            "function F%d(A: Integer): string;\nbegin\n  // step %d\n  Result := 'value ' + IntToStr(A * "
            "%d);\nend;\n\n",
            index, index, index);
    return text + "end.\n";
}

/// One program that edits a file, started again and again with the same home, so that its settings are warm.
/// `prepare` is given the home before the first start.
class TEditor {
public:
    explicit TEditor(TStrings command, const std::function<void(const std::string&)>& prepare = {}, int lines = 3'000)
        : FCommand(std::move(command)) {
        if (prepare)
            prepare(FHome.Path());
        WriteFile(FHome / "Sample.pas", SampleUnit(lines));
        FCommand.push_back(FHome / "Sample.pas");
        SecondsToShow();
    }

    /// From the start of the program until its main window shows with the file's name in its title. With `settle`,
    /// the program is left running a while longer, for what it reads behind once its window is up. With `insight`,
    /// it is then asked for completion at the caret, and its peak is read once its main thread, where the editor's
    /// code insight makes its model of the unit on that first question, has been idle for a second.
    double SecondsToShow(bool settle = false, bool insight = false) {
        const auto start = TClock::now();
        TChildProcess editor(
            {.Arguments = FCommand, .Environment = Screen().Environment(EnvironmentBlock(), FHome.Path())});
        Screen().WaitFor([&] { return Screen().ShowsTitle("Sample") || editor.Wait(TMilliseconds(0)); },
                         "the window of " + FCommand.front());
        const double seconds = TSeconds(TClock::now() - start).count();
        if (const auto exitCode = editor.Wait(TMilliseconds(0)))
            throw Exception(Format("%s ended with %d", FCommand.front(), *exitCode));
        if (insight)
            FInsightSeconds = AskForCompletion(editor);
        FPeakMegabytes = PeakMegabytes(editor.Id());
        FMappedFiles = ReadFile(Format("/proc/%d/maps", editor.Id()));
        if (settle) {
            std::this_thread::sleep_for(std::chrono::seconds(3));
            FSettledMegabytes = Megabytes(editor.Id(), "VmRSS:");
        }
        editor.Kill();
        editor.Wait();
        Screen().WaitFor([] { return !Screen().ShowsTitle("Sample"); }, "the window's end");
        return seconds;
    }

    /// The most memory that the program held, up to the last time its window showed.
    double PeakMegabytes() const { return FPeakMegabytes; }
    /// From the question for completion until the main thread was idle, the last time it was asked.
    double InsightSeconds() const { return FInsightSeconds; }
    /// The longest that the main thread was busy without a break meanwhile, to the sampling's 50 ms.
    double LongestBusySeconds() const { return FLongestBusySeconds; }
    /// The memory that it held a few seconds after its window showed, the last time it was left to settle.
    double SettledMegabytes() const { return FSettledMegabytes; }
    /// Whether the program had a file of that name mapped when its window showed, the last time.
    bool Mapped(std::string_view fileName) const { return FMappedFiles.find(fileName) != std::string::npos; }

private:
    static double Megabytes(int process, std::string_view field) {
        for (const std::string& line : Split(ReadFile(Format("/proc/%d/status", process)), "\n"))
            if (line.starts_with(field))
                return std::stod(line.substr(field.size())) / 1024;
        throw Exception("The kernel does not say how much memory the program held");
    }
    static double PeakMegabytes(int process) { return Megabytes(process, "VmHWM:"); }

    /// The processor time that the main thread has used, in clock ticks.
    static long MainThreadTicks(int process) {
        const std::string stat = ReadFile(Format("/proc/%d/task/%d/stat", process, process));
        // The command's name, in parentheses, may hold spaces; the fields after it do not.
        const TStrings fields = Split(stat.substr(stat.rfind(')') + 2), " ");
        return std::stol(fields.at(11)) + std::stol(fields.at(12));  // utime and stime
    }

    /// Presses Ctrl+Space in the program's window once its keys reach the editor, and waits until its main thread
    /// has used no processor time for a second; answers the seconds from the key to the last tick used. Meanwhile
    /// it keeps the longest stretch over which the main thread was busy without a break, the window held as long.
    double AskForCompletion(TChildProcess& editor) {
        std::this_thread::sleep_for(std::chrono::seconds(1));  // Keys sent before the editor has the focus are lost.
        TChildProcess key({.Arguments = {"xdotool", "key", "ctrl+space"},
                           .Environment = Screen().Environment(EnvironmentBlock(), FHome.Path())});
        key.Wait();
        const auto start = TClock::now();
        auto lastBusy = start;
        FLongestBusySeconds = 0;
        const double tick = 1.0 / double(sysconf(_SC_CLK_TCK));
        double busy = 0;
        for (long ticks = MainThreadTicks(editor.Id()); TClock::now() - lastBusy < std::chrono::seconds(1);) {
            const auto before = TClock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const double slept = TSeconds(TClock::now() - before).count();
            const long now = MainThreadTicks(editor.Id());
            // A sample over which the main thread ran most of the time counts to the stretch; one with a break ends it.
            busy = double(now - ticks) * tick >= slept * 0.8 ? busy + slept : 0;
            FLongestBusySeconds = std::max(FLongestBusySeconds, busy);
            if (now != ticks) {
                ticks = now;
                lastBusy = TClock::now();
            }
            if (TClock::now() - start > std::chrono::seconds(120))
                throw Exception("The main thread was still busy two minutes after Ctrl+Space");
        }
        if (lastBusy == start)
            throw Exception("Ctrl+Space had the main thread do nothing: the key did not reach the editor");
        return TSeconds(lastBusy - start).count();
    }

    TTempDirectory FHome;
    TStrings FCommand;
    double FPeakMegabytes = 0, FSettledMegabytes = 0, FInsightSeconds = 0, FLongestBusySeconds = 0;
    std::string FMappedFiles;
};

/// Starts the two once each, the one or the other first by the round, so that neither always starts right after the
/// other's end (the second of two starts tends to be the quicker); answers their times in the order given.
std::pair<double, double> StartInTurns(TEditor& one, TEditor& other, int round) {
    if (round % 2 == 0) {
        const double first = one.SecondsToShow();
        return {first, other.SecondsToShow()};
    }
    const double second = other.SecondsToShow();
    return {one.SecondsToShow(), second};
}

/// Starts the two in turns once an iteration, which takes the time of the start of `other`; answers the seconds that
/// the starts of each took in all, in the order given.
std::pair<double, double> TimeInTurns(benchmark::State& state, TEditor& one, TEditor& other) {
    double oneSeconds = 0, otherSeconds = 0;
    int round = 0;
    for (auto _ : state) {
        const auto [oneTime, otherTime] = StartInTurns(one, other, round++);
        oneSeconds += oneTime;
        otherSeconds += otherTime;
        state.SetIterationTime(otherTime);
    }
    return {oneSeconds, otherSeconds};
}

std::string BuildFile(std::string_view name) {
    return ExtractFilePath(ExtractFileDir(ExecutablePath())) + std::string(name);
}

/// The time to the IDE's main window, against that to a bare Qt window, which the counter "times" relates them by;
/// "memory_times" relates the memory that each held when its window showed.
void ShowTheMainWindow(benchmark::State& state, TStrings switches) {
    TEditor bare({BuildFile("bench/bare-window")});
    switches.insert(switches.begin(), BuildFile("bin/orvo"));
    TEditor ide(switches);
    const auto [bareSeconds, ideSeconds] = TimeInTurns(state, bare, ide);
    state.counters["bare_ms"] = benchmark::Counter(1000 * bareSeconds / state.iterations());
    state.counters["times"] = benchmark::Counter(ideSeconds / bareSeconds);
    state.counters["bare_mb"] = benchmark::Counter(bare.PeakMegabytes());
    state.counters["mb"] = benchmark::Counter(ide.PeakMegabytes());
    state.counters["memory_times"] = benchmark::Counter(ide.PeakMegabytes() / bare.PeakMegabytes());
    // Once more, left to settle: what the IDE reads behind after its window shows (the compiled units that the file
    // needs, the packages that load later) counts here, and not in the time to the window.
    bare.SecondsToShow(true);
    ide.SecondsToShow(true);
    state.counters["settled_mb"] = benchmark::Counter(ide.SettledMegabytes());
    state.counters["settled_times"] = benchmark::Counter(ide.SettledMegabytes() / bare.SettledMegabytes());
}

constexpr int CachedPackageCount = 20, CachedComponentCount = 20;

/// Twenty copies of a design package installed in the IDE's settings under `home`, each with a package cache entry
/// that says that it registers twenty components of its own, so that a start puts 400 components on the palette
/// without loading any of them.
void InstallCachedPackages(const std::string& home) {
    TSettingsStore store(JoinPath(home, ".config/Olvanta/settings.ini"));
    store.Load();
    TRegistryIniFile settings("Software\\Olvanta\\Orvo\\8.0", store);
    for (int package = 0; package < CachedPackageCount; ++package) {
        const std::string file = JoinPath(home, Format("Packages/Gauges%d.qpl", package));
        ForceDirectories(ExtractFileDir(file));
        CopyFile(BuildFile("tests/DesignGauges.qpl"), file);
        settings.WriteString("Known Packages", file, Format("Gauges %d", package));
        bench::WriteCachedPackage(settings, file, package, CachedComponentCount);
    }
    store.Flush();
}

/// The time to the IDE's main window with twenty cached design packages, against the same start with none, started
/// in turns; "times" relates the two, and is to stay at about 1.
///
/// Last measured (release; 15 cores under a load of 11 to 15; two runs of seven starts each, the build of before in
/// turn): 1.06 and 0.94 times the start with none, which took 74 and 79 ms; before, 1.04 and 0.98 times.
/// Again (release; 15 cores under a load of 11, 19 and 27; three runs of seven starts each): 1.16, 1.06 and 0.88
/// times the start with none, which took 99, 90 and 104 ms; 41 to 45 MB at their peaks with or without the packages.
void ShowTheMainWindowWithCachedPackages(benchmark::State& state) {
    const TStrings command{BuildFile("bin/orvo"), "-NS"};
    TEditor none(command), cached(command, InstallCachedPackages);
    const auto [noneSeconds, cachedSeconds] = TimeInTurns(state, none, cached);
    // The cache answers for them until a form needs their components.
    if (cached.Mapped("/Packages/Gauges"))
        state.SkipWithError("The start loaded a cached design package");
    state.counters["none_ms"] = benchmark::Counter(1000 * noneSeconds / state.iterations());
    state.counters["times"] = benchmark::Counter(cachedSeconds / noneSeconds);
    state.counters["none_mb"] = benchmark::Counter(none.PeakMegabytes());
    state.counters["mb"] = benchmark::Counter(cached.PeakMegabytes());
}

/// The IDE on a unit of a million lines: "mb" is its peak when its window shows, as it is for the smaller unit,
/// "insight_mb" its peak once code insight has made its model of the unit, which it does when first asked, here by
/// Ctrl+Space after the window shows, "insight_s" the time until the main thread was idle after it, and "busy_s" the
/// longest stretch of it over which the main thread ran without a break, which holds the window as long.
///
/// Last measured (release; 15 cores under a load of 36 to 40; three runs): 62.7, 63.6 and 65.2 MB at the window,
/// 104 MB in each once insight had read the unit, in 0.61 to 0.65 s of the main thread. Since the unit is read
/// behind (load 28 to 30, two runs each): "busy_s" 0 and 0, where it was 0.55 and 0.30 while the main thread read it;
/// "insight_s" 0.60 and 0.10 against 0.60 and 0.60, and 104 MB at the peak as before.
void ShowALargeUnitAndAskForCompletion(benchmark::State& state) {
    TEditor ide({BuildFile("bin/orvo"), "-NS"}, {}, 1'000'000);
    for (auto _ : state)
        state.SetIterationTime(ide.SecondsToShow());
    state.counters["mb"] = benchmark::Counter(ide.PeakMegabytes());
    ide.SecondsToShow(false, true);
    state.counters["insight_mb"] = benchmark::Counter(ide.PeakMegabytes());
    state.counters["insight_s"] = benchmark::Counter(ide.InsightSeconds());
    state.counters["busy_s"] = benchmark::Counter(ide.LongestBusySeconds());
}

BENCHMARK_CAPTURE(ShowTheMainWindow, WithSplash, TStrings{})
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowTheMainWindow, WithoutSplash, TStrings{"-NS"})
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ShowTheMainWindowWithCachedPackages)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ShowALargeUnitAndAskForCompletion)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
