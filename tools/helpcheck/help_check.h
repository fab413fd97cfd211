// The help of an installation checked against what its users reach: the pages of every menu
// position, and the marked words of every page that the viewer's word search offers.
#pragma once

#include <string>
#include <vector>

namespace vantm::helpcheck {

// Checks the installation in `dir` (its PARAMET and MAEHEL, read as the shell reads them,
// through the shell's own viewer):
// - every menu position a user reaches with the cursor keys and Enter (the bar, each item of
//   the pull-downs, each row of every sub-menu and task list, the first row of an empty one)
//   and the help index have a page "0000" with text;
// - on every page of those topics (pages "0000" to "0099") and of the topics their marked
//   words lead to, each "|" stands where the word search reads it (columns 2 to 71 of a text
//   line), the marks pair up, the search offers the words as they are marked, each word has
//   a page "0000" with text, and no text lies past the 72 columns the viewer shows.
// Returns one line per fault, such as
//   FACTURAS page 0000, line 3, column 1: the word search does not read this column (it reads 2 to 71)
// and nothing when all holds. The current directory is the installation's while it runs.
std::vector<std::string> check(const std::string& dir);

}  // namespace vantm::helpcheck
