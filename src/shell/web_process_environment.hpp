#pragma once
// What the web process inherits from the program's environment.
//
// The web view decodes a dropped file's audio in its own process, through buffers that together
// hold the decoded samples three times over (some 85 MB each for four minutes of stereo): the
// decoder's output, the web view's bus and the script's audio buffer. Filling fresh memory costs
// a page fault per 4 KiB page, which is most of the decoder's time on a virtual machine; a
// transparent huge page takes one fault per 2 MiB. glibc's allocator backs its main heap and its
// large blocks with transparent huge pages when its glibc.malloc.hugetlb tunable asks it to, but
// not the heaps it makes for further threads, and the web view's own allocator none at all. So
// the web process is started with:
//   - glibc.malloc.hugetlb=1, the huge pages;
//   - glibc.malloc.arena_max=1, every thread on the main heap, so that the decoder's thread
//     fills huge pages too;
//   - Malloc=1, which makes the web view's engine allocate through the system allocator (and
//     leaves out its separate heap for script buffers), so that the bus and the script's
//     buffers are glibc's large blocks.
// A setting of the user's own for any of them is kept. Nothing but where the memory lies
// changes: the decoded samples stay the same.

#include <string>
#include <string_view>

namespace lumoq::shell {

// GLIBC_TUNABLES text (colon-separated name=value pairs) with glibc.malloc.hugetlb=1 and
// glibc.malloc.arena_max=1 added, each unless the text already sets it.
std::string web_process_tunables(std::string_view tunables);

// Sets GLIBC_TUNABLES and Malloc for the web processes started from now on. Call before GTK
// starts its threads: the environment is changed in place.
void prepare_web_process_environment();

}  // namespace lumoq::shell
