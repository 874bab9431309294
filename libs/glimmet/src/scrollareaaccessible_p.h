#pragma once

namespace glimmet_private {

// Installs the accessibility factory for plain scroll areas (QAbstractScrollArea, QScrollArea
// and subclasses Qt has no interface of its own for). Qt's interface of these classes looks a
// child up without checking its index; a screen reader that asks for a scroll bar that has just
// gone (the contents shrank between its two calls) crashes the program. Ours checks the index.
void installScrollAreaAccessibility();

} // namespace glimmet_private
