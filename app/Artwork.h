#pragma once
// The editor's pictures, drawn in code so they stay sharp and need no image files.

#include <QIcon>
#include <QPixmap>

namespace Artwork {

// A square badge: a stylised jack socket with a patch cable, 121 x 121.
QPixmap SquarePicture();
// The title banner, 417 x 81.
QPixmap Banner();
// The device's front panel with its nineteen ports, 417 x 41.
QPixmap FrontPanel();
// The program icon, in several sizes.
QIcon ProgramIcon();
QPixmap IconPicture(int size);

} // namespace Artwork
