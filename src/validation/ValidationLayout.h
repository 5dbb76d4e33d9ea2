#pragma once

class QWidget;

namespace tz::ValidationLayout {

// What laying out a window's view tree does before it is shown: layouts take
// effect and every view learns its size. The validation modes never show a window.
void layOut(QWidget* root);

}  // namespace tz::ValidationLayout
