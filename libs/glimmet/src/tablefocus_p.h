#pragma once

namespace glimmet_private {

// Makes Tab leave an item view for the next control and Shift+Tab for the previous one, from
// the view itself, an open editor (committed on the way out) or a widget in a cell. Qt's
// tables move from cell to cell on Tab and start again at the first, so the keyboard never
// got out of them; the arrow keys still move between cells.
void installTableTabNavigation();

} // namespace glimmet_private
