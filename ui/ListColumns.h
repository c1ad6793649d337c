#pragma once

// The columns of the window's two lists, named once for every file that
// reads or writes a row. Each list carries its rows' check boxes in its
// first column, the file's name.

namespace filelist {

// The file page's list; the four bookkeeping columns are hidden.
enum Column {
    Name,
    Path,
    Size,
    FileId,
    ParentId,
    Status,
    TemporaryPath,
    Modified,
    Created,
    ColumnCount
};

} // namespace filelist

namespace repairlist {

// The repair page's list: one row per source, its thumbnails as child rows.
// The source path is hidden (empty in thumbnail rows); the resolution stays
// empty until the pass has taken the file up.
enum Column { Name, Type, SourcePath, Resolution, ColumnCount };

} // namespace repairlist

namespace listcolumns {

// Where both lists keep their rows' check boxes.
constexpr int kChecked = 0;

} // namespace listcolumns
