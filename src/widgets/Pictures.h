#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The program's own pictures, drawn as SVG and compiled into the program, looked up by name.
// Use them from the GUI thread only (QPixmap and QIcon belong there).
//
// Toolbar and menu pictures, drawn on a 24 x 24 grid ("BMP:SENDMESSAGE" and "BMP:INVITATION"
// on 32 x 32, as their windows show them larger):
//   "BMP:CONNECT"      plug in its socket           "BMP:DISCONNECT"  plug pulled out
//   "BMP:MESSAGE"      envelope                     "BMP:PRVCHAT"     two speech bubbles
//   "BMP:NEWS"         newspaper                    "BMP:FOLDER"      folder
//   "BMP:TRANS"        up and down arrows           "BMP:TRACKER"     globe (server lists)
//   "BMP:INFO"         "i" in a circle              "BMP:KICK"        user and an arrow out
//   "BMP:BAN"          user and a no-entry sign     "BMP:UPLOAD"      arrow up out of a tray
//   "BMP:DOWNLOAD"     arrow down into a tray       "BMP:REFRESH"     two circling arrows
//   "BMP:TRASH"        waste bin                    "BMP:PARENT"      arrow up out of a folder
//   "BMP:BUNDLE"       tied stack of news sheets    "BMP:POST"        sheet and pencil
//   "BMP:REPLY"        sheet and a reply arrow      "BMP:TOPIC"       speech bubble with a "T"
//   "BMP:INVITATION"   chat card out of an envelope "BMP:SENDMESSAGE" envelope and a send arrow
//   "BMP:BARBERPOLE"   busy stripes, 12 x 6 (see Pixmap)
//
// File kinds, drawn on a 16 x 16 grid, one per icon of the file list's type-code table:
//   "FILE:FOLDER"     folder                 "fldr"
//   "FILE:TEXT"       page with lines        "TEXT"
//   "FILE:PARTIAL"    page, arrow, half bar  "HTft" (partial download)
//   "FILE:BINARY"     program window         "DEXE", "APPL"
//   "FILE:ARCHIVE"    page with a zipper     starts with "ZIP"
//   "FILE:SIT"        strapped parcel        "SITD"
//   "FILE:MOVIE"      film frame             "MooV", "MPEG"
//   "FILE:IMAGE"      landscape              "PNGf", starts with "BMP", "GIFf", "PICT"
//   "FILE:SOUND"      page with notes        starts with "MP3", "WAVE"
//   "FILE:DISKIMAGE"  disc                   "rohd"
//   "FILE:BOOKMARK"   page with a ribbon     "HTbm"
//   "FILE:UNKNOWN"    page with a "?"        anything else
//
// The application icon: "APP:KOBALTRINE" (a crystal in a speech bubble).
class Pictures {
public:
    // An icon that scales to any size, with the disabled look generated from it. With
    // SetPreferTheme(true), a desktop theme icon of the same meaning replaces ours where the
    // theme has one. An unknown name gives a null icon.
    static QIcon Icon(const char* name);

    // The picture rendered at `size` logical pixels high (the width keeps the picture's
    // proportions), sharp on high-density screens. Always ours, never the theme's, so that
    // code drawing pixel patterns gets what it expects: "BMP:BARBERPOLE" at size 6 is 12 x 6
    // pixels holding two periods of stripes that repeat every 6 pixels across and down, so it
    // can be tiled with a horizontal offset of 0 to 5 for the busy animation. An unknown name
    // or a size below 1 gives a null pixmap.
    static QPixmap Pixmap(const char* name, int size);

    static bool Has(const char* name);
    // Every name above, toolbar pictures first, then file kinds, then the application icon.
    static QStringList Names();
    // The Qt resource path of the SVG behind a name, empty for an unknown name.
    static QString ResourcePath(const char* name);

    // Off by default: our own set looks the same everywhere and its pictures match each other.
    static void SetPreferTheme(bool prefer);
    static bool PreferTheme();
};
