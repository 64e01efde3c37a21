#pragma once

#include "shell/screen_model.h"

namespace netmeridian {

// The fewest rows a terminal may have to run the program: one less than the
// screen's, as the BBS clients leave of an 80x25 window while they show
// their status line (SyncTERM's default), and as many hosts' caller
// settings give.
inline constexpr int kFewestRows = ScreenModel::kRows - 1;

// A terminal of 24 rows shows 24 of the screen's 25: rows 1 to 24 (offset
// 0) or rows 2 to 25 (offset 1). The cursor is always in view: on row 25 it
// gives rows 2 to 25 (a field or prompt there, a listing that has scrolled
// up to the bottom row), on row 1 rows 1 to 24. Elsewhere rows 2 to 25 are
// shown while row 25 holds text (a question asked there), since the prompts
// stand at the bottom and row 1 is blank on most screens; rows 1 to 24
// while row 25 holds nothing.
int ShortViewOffset(const ScreenModel& screen);
// The screen's rows from 1 + `offset` on, moved up by `offset`, with the
// cursor; the rows below them blank.
ScreenModel ShiftedView(const ScreenModel& screen, int offset);

}  // namespace netmeridian
