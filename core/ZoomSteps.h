// The zoom levels a page steps through with Ctrl+plus, Ctrl+minus and Ctrl+wheel: the
// familiar browser ladder from a quarter to five times.
#pragma once

#include <span>

// Every level, ascending; 1.0 is the page's own size.
std::span<const double> ZoomLevels();

// The next level above factor (the top level stays); a factor between levels goes to the
// nearest level above it.
double ZoomIn(double factor);
// The next level below factor (the bottom level stays).
double ZoomOut(double factor);
