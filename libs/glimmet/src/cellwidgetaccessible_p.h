#pragma once

namespace glimmet_private {

// Installs the accessibility factory that puts the widgets a table shows in its cells
// (QTableWidget::setCellWidget, QAbstractItemView::setIndexWidget, open editors) on the bus.
// Qt's interface of a table lists only its cells, so a combo box or spin box in a cell could
// neither be read nor found by a screen reader. The table keeps Qt's interface for everything
// else; the shown cell widgets follow its cells as further children, top to bottom.
void installCellWidgetAccessibility();

} // namespace glimmet_private
