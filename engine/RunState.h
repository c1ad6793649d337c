#pragma once

// The named states of the run-state record, each set in one place: the
// window's repair pass, its stop and close, the save, the per-source step,
// the tool, the benchmarks, the fuzz targets and the tests all call these.
namespace runstate {

// Whether the drivers may run once the record is reset.
enum class Pass { Idle, Running };

// Puts the record back as a repair pass finds it at its start: no stop asked
// for, no conflict answer standing, thumbnails wanted, no result counted and
// no results held (clearResults), no output name taken, no source's lists,
// file or read error left, nothing in progress. The paths stay: a caller may have set the
// source's before.
void reset(Pass pass);

// Before one source is repaired: its result names and invalid count start
// empty. The result list and the write failures go on collecting for the
// save.
void beforeSource();

// No results held: the result list freed, and the result names, the write
// failures and the invalid count emptied.
void clearResults();

// A stop asked for (the user's confirmed Stop, or the close once the
// update's installer has started): the pass leaves at its next stop point,
// and no file counts as in progress. Nothing else is written, as the worker
// may still be reading the record; afterStop follows once it has ended.
void requestStop();

// As the pass leaves the record at its end: nothing in progress, no pass
// running, no matched DHT segment.
void afterPass();

// As a confirmed stop leaves the record once the worker has ended: no pass
// running, no conflict answer standing, and the last source's engine state,
// paths and names gone (sourcesteps::endSource).
void afterStop();

// Nothing running and nothing of a source left: reset to idle, and the last
// source's engine state, paths and names gone (sourcesteps::endSource). The
// work folder stays. Tests and the fuzz targets leave the record so.
void idle();

// As the window's close leaves the record: idle, with the work folder
// emptied as well.
void afterClose();

// As a save starts: no conflict answer of an earlier save or pass stands and
// nothing is counted saved. The folder's "Overwrite" answer is already 0:
// every save clears it at its end (afterSave).
void beforeSave();

// As a save leaves the record: the folder's "Overwrite" answer back at 0.
void afterSave();

} // namespace runstate
