// Joins the bookmark list of this run with the changes another running copy of the program
// saved to the same file since this run read it.
#pragma once

#include <QStringList>

// base: the entries this run read at start; theirs: the entries the file holds now; ours: this
// run's list; touched: the entries this run added or moved to the top (their stored text).
//
// Our list keeps its order. Entries the file gained since the read follow it, in the file's
// order, unless our list already holds one equal to it but for letter case (the bookmark
// command never lets such a pair in, so neither does the merge). Entries the file lost since
// the read leave our list too, unless this run added or moved them. Entries are compared as
// whole strings, letter case included, when telling what the file gained or lost, so duplicates
// a file may hold are counted one by one.
QStringList MergeBookmarks(const QStringList &base, const QStringList &theirs,
                           const QStringList &ours, const QStringList &touched);
