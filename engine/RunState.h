#pragma once

// The one reset of the run-state record: the window's repair pass, its
// close, the tool, the benchmarks, the fuzz targets and the tests all start
// from here.
namespace runstate {

// Whether the drivers may run once the record is reset.
enum class Pass { Idle, Running };

// Puts the record back as a repair pass finds it at its start: no stop asked
// for, no conflict answer standing, thumbnails wanted, no result, result
// name, write failure or invalid file counted, no source's lists, file or
// read error left, nothing in progress. The paths stay: a caller may have
// set the source's before.
void reset(Pass pass);

} // namespace runstate
