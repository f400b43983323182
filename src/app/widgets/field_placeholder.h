#pragma once

class QWidget;

// A field whose style sheet sets its text colour gets its placeholder in that colour at half
// opacity, which reads at under 3:1 on a light fill. This keeps the placeholder of `field` (a
// line or text edit) in the secondary ink readable on the field's own fill, through restyles
// and theme changes.
namespace FieldPlaceholder {

void keepReadable(QWidget *field);

}  // namespace FieldPlaceholder
