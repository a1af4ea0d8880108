#pragma once

class QWidget;

namespace nb {

// Gives a widget the place and size of a form description, which are in twips.
void placeTwips(QWidget* widget, int left, int top, int width, int height);

} // namespace nb
