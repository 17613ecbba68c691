#pragma once
// What the web process inherits from the program's environment.
//
// The web view decodes a dropped file's audio in its own process, through buffers that together
// hold the decoded samples three times over (some 85 MB each for four minutes of stereo): the
// decoder's output, the web view's bus and the script's audio buffer. Filling them costs a page
// fault per 4 KiB page, which is most of the decoder's time on a virtual machine. glibc's
// allocator backs large heaps with transparent huge pages when its glibc.malloc.hugetlb
// tunable asks it to, and the web process reads its tunables from the environment it is
// started with. Nothing but where the memory lies changes: the decoded samples stay the same.

#include <string>
#include <string_view>

namespace lumoq::shell {

// GLIBC_TUNABLES text (colon-separated name=value pairs) with glibc.malloc.hugetlb=1 added,
// unless it already sets glibc.malloc.hugetlb: a setting of the user's own is kept.
std::string tunables_with_huge_pages(std::string_view tunables);

// Sets GLIBC_TUNABLES for the web processes started from now on. Call before GTK starts its
// threads: the environment is changed in place.
void prepare_web_process_environment();

}  // namespace lumoq::shell
