// The help window and what it shows of a page: the frame, the legends on line 24, the page
// record's layout, and the one-character waits of the viewer, the index and the save.
#pragma once

#include <cstddef>
#include <cstdint>

#include "context.h"

namespace vantm {

// The help file's records are 490 characters: the prefix (1-3), the topic (4-51), the page
// (52-55), five text lines of 78 characters from 56 (the viewer shows and edits the first
// 72), three characters cleared with the lines (446-448) and 42 carried unchanged. Offsets
// here count from 0.
inline constexpr std::size_t kHelpTopicAt = 3;
inline constexpr std::size_t kHelpTopicLength = 48;
inline constexpr std::size_t kHelpPageAt = 51;
inline constexpr std::size_t kHelpLinesAt = 55;
inline constexpr std::size_t kHelpLineWidth = 78;
inline constexpr std::size_t kHelpLinesAndExtra = 5 * kHelpLineWidth + 3;  // characters 56-448

inline constexpr std::uint8_t kHelpWindowAttr = 0x07;
inline constexpr std::uint8_t kHelpHeadAttr = 0xC7;

// Topic and page into an area of the record's layout.
void putHelpKey(char* area, const Text<48>& topic, const Digits<4>& page);

// Line 24 cleared over its first n columns.
void clearLine24(Shell& sh, std::size_t n);

// HELP-WINDOW: the frame over lines 14-20 with its title and its shadow; line 24 cleared.
void showHelpWindow(Shell& sh);
// HELP-LEGEND, and the legend of a marked word.
void showHelpLegend(Shell& sh);
void showWordLegend(Shell& sh);
// HELP-HEAD-SHOWN and HELP-LINES-SHOWN filled from HELP-WORK and displayed.
void showHelpPage(Shell& sh);

// A one-character entry of ANSWER that starts blank; the cell keeps what the screen shows
// there until a key is typed, so the text under it stays. The viewer's entries have no
// time-out.
void answerWait(Shell& sh, int line, int col);
// A key wait with HELP-TOPIC set: keys other than the terminator are evaluated, and the
// wait runs again while the verdict is "V".
void evaluatedWait(Shell& sh, const char* topic, int line, int col);
// "No actualiza" on line 24 until a key is pressed.
void notUpdated(Shell& sh);

}  // namespace vantm
