#pragma once
// For the drop benchmark: the test build answers each line "measures" on its stdin with one
// line on stdout, the JSON array of the page's User Timing measures ([name, milliseconds] in
// the order they were taken). The page marks the steps of its web-view fingerprint that way.

namespace lumoq::e2e {

// Watches stdin from the default main context, which the shell's main loop runs; a closed or
// unused stdin (the end-to-end tests) is simply let go.
void answer_measure_requests();

}  // namespace lumoq::e2e
