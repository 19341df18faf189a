#pragma once
// The condensed text font of the application's data views: DejaVu Sans
// Condensed in its book face (ultra-light, regular and medium) or its bold
// face (semibold, bold and heavy). Any other weight, or a system without the
// condensed faces, gives the system's fixed-pitch font of the size and
// weight (its digits are of one width).

#include <QFont>

namespace Corvale {

QFont condensedFont(qreal pointSize, QFont::Weight weight);

} // namespace Corvale
