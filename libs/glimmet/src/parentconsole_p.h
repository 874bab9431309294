#pragma once

namespace glimmet_private {

// Lets a GUI program started from a console write to that console. Only Windows separates the
// two; elsewhere the standard streams already are the parent's, so this does nothing.
void attachParentConsole();

} // namespace glimmet_private
