#pragma once
// The editor's pictures: a square badge, the title banner, the device's front panel and the
// program icon. They are drawn by tools/ArtworkDrawing.cpp into the PNG files in
// app/artwork/, which the resources hold as they are.

#include <QIcon>
#include <QPixmap>

namespace Artwork {

QPixmap SquarePicture(); // 121 x 121
QPixmap Banner();        // 417 x 81
QPixmap FrontPanel();    // 417 x 41
QPixmap IconPicture();   // the icon at 128 x 128, for the About box
QIcon ProgramIcon();     // the icon in the sizes 16 to 128, and 256 at ratio 2
// The window pictures and the About box's icon come with twice the pixels on screens of
// device pixel ratio above 1 (their devicePixelRatio is then 2).

} // namespace Artwork
