// The Tolvane grid file format as the help pages of the grid export (which writes it) and the grid
// import (which reads it) describe it, so both describe the one format alike.
#pragma once

namespace kelb {

/// The file's six header lines, then a blank line (each page words the node lines after them its
/// own way).
inline constexpr const char* kTolvaneFormatHelpLines[] = {
    "A Tolvane grid (.GRD) file has the following format:",
    "Line 1 is the lower left Y coordinate",
    "Line 2 is the lower left X coordinate",
    "Line 3 is the upper right Y coordinate",
    "Line 4 is the upper right X coordinate",
    "Line 5 is the X direction grid resolution",
    "Line 6 is the Y direction grid resolution",
    "",
};

/// The annotated example file.
inline constexpr const char* kTolvaneExampleHelpLines[] = {
    "Annotated Example of Tolvane Grid",
    "",
    "337906.7268  (ymin)",
    "1028543.4120 (xmin)",
    "339086.7268 (ymax)",
    "1030663.4120 (xmax)",
    "106.0 (nx=number of cells along x; there are nx+1 points for nx cells)",
    "59.0 (ny=number of cells along y; there are ny+1 points for ny cells)",
    "2289.887 (elevation of first point; points are listed row by row, left to right and from the bottom up)",
    "2292.6615 (elevation of second point)",
    "2292.0317",
    "2292.4631",
    "2293.0986",
    "2293.7345",
    "2294.3707",
    "2295.0187",
    "2295.6584",
    "2295.5815",
    "2292.8789",
    "2277.6045",
    "...",
    "...",
    "...",
};

} // namespace kelb
