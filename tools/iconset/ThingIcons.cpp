/*
 * Paints the icons of objects, plants, weather and food, each on its own blank canvas, and returns
 * them with their numbers and names. Pictures come from key maps, from overlapping ellipses, or
 * from both, with later strokes covering earlier ones. Symmetric ones map the left half, mirror
 * it, and only then add whatever differs between the sides. Outline normally closes the picture;
 * details painted after it stay without a border.
 */
#include "IconDrawing.h"
#include "UserIcon.h"

// Pictures are rows of colour keys laid out as they look; keep the formatter off them.
// clang-format off

namespace {

PixelCanvas Blank()
{
    return PixelCanvas(kIconWidth, kIconHeight);
}

// Symmetric things are drawn as their left half (columns 0 to 15) and mirrored.

PixelCanvas Heart()
{
    PixelCanvas c = Blank();
    c.Map(0, 1, {
        ".........RRR....",
        "........RrrrR...",
        ".......RrwwrrR.R",
        ".......RrwrrrrRr",
        ".......Rrrrrrrrr",
        ".......Rrrrrrrrr",
        "........Rrrrrrrr",
        ".........Rrrrrrr",
        "..........Rrrrrr",
        "...........Rrrrr",
        "............Rrrr",
        ".............Rrr",
        "..............Rr",
    });
    c.MirrorLeftToRight();
    // The dark rim of the map is turned into body colour so that ShadeEdges can darken just the
    // right and lower edges. Shading before the mirroring would put dark edges on both sides, and
    // after Outline no body pixel would have a clear neighbour left.
    c.Replace('R', 'r');
    c.ShadeEdges('r', 'R');
    c.Outline('k');
    return c;
}

PixelCanvas Star()
{
    PixelCanvas c = Blank();
    c.Map(0, 0, {
        "..............yy",
        ".............yyy",
        ".............yuy",
        "............yyuy",
        "......yyyyyyyuyy",
        ".......yyyyyyyyy",
        "........yyyyyyyy",
        ".........yyyyyyy",
        "..........yyyyyy",
        "..........yyyyyy",
        ".........yyyyyyy",
        ".........yyyyYYY",
        "........yyyY....",
        "........yY......",
    });
    c.MirrorLeftToRight();
    // Two passes give two rings: the second sees the gold pixels as drawn and puts the dark line
    // around them. The star ends in row 13, which leaves rows 14 and 15 for the rings.
    c.Outline('Y');
    c.Outline('k');
    return c;
}

PixelCanvas Moon()
{
    PixelCanvas c = Blank();
    c.Ellipse(15, 8, 7, 7, 'y');
    // The bite that makes the crescent. Ellipse stores '_' as an ordinary key, since only Map
    // reads it as "clear", so Replace must turn it into '.' before Outline, or the bite would
    // count as drawn.
    c.Ellipse(19, 6.5, 5.6, 6, '_');
    c.Replace('_', '.');
    c.Map(10, 5, {"u", "u", "u"});
    // The small star overlaps the area of the bite, so it has to be painted after it.
    c.Map(22, 1, {".y.", "yuy", ".y."});
    c.Set(26, 6, 'u');
    c.Set(24, 12, 'u');
    c.Outline('k');
    return c;
}

PixelCanvas Sun()
{
    PixelCanvas c = Blank();
    // Rays first; the disc covers their inner ends.
    c.Rect(15, 0, 16, 1, 'o');
    c.Rect(15, 14, 16, 15, 'o');
    c.Rect(6, 7, 8, 8, 'o');
    c.Rect(23, 7, 25, 8, 'o');
    c.Line(9, 1, 10, 2, 'o');
    c.Line(22, 1, 21, 2, 'o');
    c.Line(9, 14, 10, 13, 'o');
    c.Line(22, 14, 21, 13, 'o');
    // The disc fills columns 11 to 20 and rows 3 to 12. The straight rays stop at columns 8 and 23
    // and rows 1 and 14, so the one or two clear pixels between them and the disc become outline.
    Ball(c, 16, 8, 5.2, 5.2, 'y', 'o', 'u');
    c.Outline('k');
    return c;
}

PixelCanvas Storm()
{
    PixelCanvas c = Blank();
    c.Ellipse(12, 7, 4.5, 4, 'h');
    c.Ellipse(17.5, 5.5, 5.5, 4.5, 'h');
    c.Ellipse(22, 8, 4, 3.5, 'h');
    // Joins the three round lobes into one cloud with a flat base in row 10.
    c.Rect(9, 8, 24, 10, 'h');
    c.Ellipse(11.5, 6.5, 3.5, 3, 'w');
    c.Ellipse(17, 5, 4.5, 3.5, 'w');
    c.Rect(9, 10, 24, 10, 'e');
    // The bolt starts in row 9, over the cloud's base, and hangs down to row 13. It comes before
    // Outline to get a border.
    c.Map(15, 9, {
        "..yy",
        ".yy.",
        "yyyy",
        "..y.",
        ".y..",
    });
    c.Outline('k');
    // The raindrops follow Outline and so stay bare pixels. They start in row 12, just below the
    // cloud's outline in row 11.
    c.Map(10, 12, {"c", ".", "c"});
    c.Map(22, 12, {"c", ".", "c"});
    return c;
}

PixelCanvas Music()
{
    PixelCanvas c = Blank();
    c.Map(9, 1, {
        "......vvvvvvvv",
        "......vvvvvvvv",
        "......v......v",
        "......v......v",
        "......v......v",
        "......v......v",
        "......v......v",
        "......v......v",
        "...vvvv...vvvv",
        "..vvvvv..vvvvv",
        "..vvvvv..vvvvv",
        "...vvv....vvv.",
    });
    // Darkens the left side of both note heads with the same two-pixel slant, seven columns apart.
    c.Map(11, 10, {".V", "V"});
    c.Map(18, 10, {".V", "V"});
    c.Outline('k');
    return c;
}

PixelCanvas Coffee()
{
    PixelCanvas c = Blank();
    c.Map(11, 0, {"..h..h", ".h..h.", "..h..h"});
    // The two clear keys inside the handle, in two rows, form a 2 by 2 hole. Each of its pixels
    // touches the handle or the cup, so Outline fills the hole completely.
    c.Map(8, 4, {
        "wwwwwwwwwwwww",
        "hNNNNNNNNNNNh",
        "wwwwwwwwwwwwhhhh",
        "wwrwrwwwwwwwh..h",
        "wrrrrrwwwwwwh..h",
        "wwrrrwwwwwwwhhhh",
        "wwwrwwwwwwwhh",
        ".wwwwwwwwwhh",
        "..hhhhhhhhh",
        "hhhhhhhhhhhhhhh",
    });
    c.Outline('k');
    return c;
}

PixelCanvas Computer()
{
    PixelCanvas c = Blank();
    // The picture starts in row 0, so it has no outline above; its last row is 14, and the outline
    // below takes row 15.
    c.Map(7, 0, {
        "hhhhhhhhhhhhhhhhh",
        "hBBBBBBBBBBBBBBBe",
        "hBcbbbbbbbbbbbbBe",
        "hBbwwbbbbbbbbbbBe",
        "hBbbbbbbbbbbbbbBe",
        "hBbwwwwwbbbbbbbBe",
        "hBbbbbbbbbbbbbbBe",
        "hBbwwwbbbbbbbbbBe",
        "hBBBBBBBBBBBBBBBe",
        "heeeeeeeeeeeegeee",
        "eeeeeeeeeeeeeeeee",
        "......eeeee",
        "...hhhhhhhhhhh",
        "..hhehehehehehh",
        "..eeeeeeeeeeeee",
    });
    c.Outline('k');
    return c;
}

PixelCanvas Floppy()
{
    PixelCanvas c = Blank();
    // The short first row leaves the upper right corner clear, which gives the disk its cut corner
    // once Outline follows the edge.
    c.Map(9, 1, {
        "bbbhhhhhhhbbbb",
        "bbbhhhEEhhbbbbb",
        "bbbhhhEEhhbbbbbb",
        "bbbhhhhhhhbbbbbb",
        "bbbbbbbbbbbbbbbb",
        "bbbbbbbbbbbbbbbb",
        "bbwwwwwwwwwwwwbb",
        "bbwwwwwwwwwwwwbb",
        "bbwhhhhhhhhhhwbb",
        "bbwwwwwwwwwwwwbb",
        "bbwhhhhhhhhhhwbb",
        "bbwwwwwwwwwwwwbb",
        "BBBBBBBBBBBBBBBB",
    });
    c.Set(10, 2, 'B');
    c.Outline('k');
    return c;
}

PixelCanvas Lightbulb()
{
    PixelCanvas c = Blank();
    Ball(c, 16, 6, 5.5, 5.5, 'y', 'Y', 'w');
    // The neck overlaps the ball's last row, 10, so that glass and neck form one shape; the next
    // line shades its right side.
    c.Rect(13, 10, 18, 11, 'y');
    c.Rect(17, 10, 18, 11, 'Y');
    c.Map(13, 12, {"eeeeee", "hhhhhh", "eeeeee"});
    c.Map(14, 15, {"EEEE"});
    c.Map(14, 5, {"o..o", ".oo.", ".o.o"});
    c.Outline('k');
    // The rays are added after Outline and remain plain yellow. Left and right columns add up to
    // 31, for example 5 and 26, which keeps them symmetric without mirroring.
    c.Map(5, 4, {"y"});
    c.Map(4, 7, {"yy"});
    c.Map(6, 1, {"y"});
    c.Map(26, 4, {"y"});
    c.Map(26, 7, {"yy"});
    c.Map(25, 1, {"y"});
    return c;
}

PixelCanvas Key()
{
    PixelCanvas c = Blank();
    // The clear keys in the bow, columns 6 and 7 of rows 6 and 7, are the key's hole. Outline does
    // not tell inside from outside, so it darkens all four pixels.
    c.Map(3, 3, {
        "..YYYYYY",
        ".YyyyyyyY",
        "YyyuuyyyyY",
        "Yyu..uyyyyYYYYYYYYYYYYYYYYY",
        "Yyu..uyyyyyyyyyyyyyyyyyyyyyY",
        "YyyuuyyyyYYYYYYYYYYYYYYyyyY",
        ".YyyyyyyY.............YyyY",
        "..YYYYYY..............YyY",
        "......................YyY",
        ".......................Y",
    });
    c.Map(23, 9, {"yy", "y"});
    // Adds a short tooth under the shaft. The 'y' at (20, 8) opens the shaft's dark lower edge, so
    // the light fill runs into the tooth.
    c.Map(19, 8, {"YyY", "YY"});
    c.Outline('k');
    return c;
}

PixelCanvas Apple()
{
    PixelCanvas c = Blank();
    c.Map(15, 0, {".N.gg", ".Ngggl", "..Ngg"});
    c.Ellipse(13, 9, 5.5, 5.8, 'R');
    c.Ellipse(19, 9, 5.5, 5.8, 'R');
    // Both light halves come after both dark ones. The ellipses overlap in the middle, and the
    // second dark half would otherwise cut into the first light one.
    c.Ellipse(12.6, 8.6, 4.9, 5.1, 'r');
    c.Ellipse(18.6, 8.6, 4.9, 5.1, 'r');
    c.Map(15, 3, {"RR"});
    c.Map(10, 5, {".w", "ww", "w"});
    c.Outline('k');
    return c;
}

PixelCanvas Mushroom()
{
    PixelCanvas c = Blank();
    // Keeps only the upper part of the cap, rows 0 to 8; the stem needs the rows below.
    c.SetClip(0, 0, 31, 8);
    c.Ellipse(16, 8.5, 8.5, 8, 'R');
    c.Ellipse(15.5, 8, 8, 7.5, 'r');
    c.ClearClip();
    c.Map(8, 1, {"....ww..........", "...wwww.....ww..", "....ww.....wwww.", ".w..........ww..", "ww.....ww.......", "w.....wwww....w.", ".......ww....www", "ww...........ww."});
    c.Map(11, 9, {"sssssssss", ".ssssssSs", ".sKsssKSs", ".sssssSSs", ".ssssSSSs", "..sssSSS"});
    // The rim of the cap is painted over the stem's first row, so the stem seems to come out from
    // beneath it.
    c.Map(8, 9, {"RRRRRRRRRRRRRRRR"});
    c.Outline('k');
    return c;
}

PixelCanvas Tree()
{
    PixelCanvas c = Blank();
    c.Ellipse(16, 6.5, 7.5, 6, 'G');
    c.Ellipse(15.4, 5.8, 6.6, 5.2, 'g');
    c.Ellipse(13.5, 4, 2.5, 2, 'l');
    c.Ellipse(18.5, 7.5, 1.5, 1.2, 'l');
    c.Rect(14, 11, 17, 15, 'N');
    // The trunk is first filled dark, then its left two columns are lightened, so the light
    // appears to come from the left. The foot on the next line covers both in row 15.
    c.Rect(14, 11, 15, 15, 'n');
    c.Rect(13, 15, 18, 15, 'N');
    c.Map(12, 6, {"r"});
    c.Map(19, 4, {"r"});
    c.Map(16, 9, {"r"});
    c.Map(10, 9, {"G"});
    c.Outline('k');
    return c;
}

PixelCanvas Flower()
{
    PixelCanvas c = Blank();
    // The stem starts in row 8, but the lower petal covers it down to row 11. Starting it behind
    // the petals avoids a gap between them.
    c.Rect(15, 8, 16, 15, 'g');
    c.Map(9, 10, {".ll", "lggl", "lgggg..", ".llggg"});
    c.Map(17, 9, {"...ll", "..lggl", "gggggl", "ggl.."});
    c.Ellipse(16, 3, 3, 2.6, 'p');
    c.Ellipse(16, 9, 3, 2.6, 'p');
    c.Ellipse(12.5, 6, 3, 2.6, 'p');
    c.Ellipse(19.5, 6, 3, 2.6, 'p');
    // The centre comes after all four petals because it covers their inner ends.
    c.Ellipse(16, 6, 2.2, 2.2, 'y');
    c.Set(15, 5, 'u');
    c.Set(17, 7, 'Y');
    c.Outline('k');
    return c;
}

PixelCanvas Rocket()
{
    PixelCanvas c = Blank();
    // The flame begins in column 0, so there is no room for an outline on its left.
    c.Map(0, 2, {
        ".........rr..",
        "..........rrr",
        ".......hhhhhhhhhhhhhhhhhh",
        ".yo...hwwwwwwwwwwwwwwwwwwhhh",
        "oyyoo.hwwwwwwhhhwwwwwwwwwwrrr",
        "yyuyyoEhwwwwhcbhwwwwwwwwwwrrrrr",
        "oyyoo.hwwwwwwhhhwwwwwwwwwwrrr",
        ".yo...hhhhhhhhhhhhhhhhhhhhh",
        ".......EEEEEEEEEEEEEEEEEEE",
        ".........rr",
        "........rrr",
    });
    c.Outline('k');
    return c;
}

PixelCanvas Car()
{
    PixelCanvas c = Blank();
    c.Map(1, 1, {
        "........rrrrrrrrrr",
        ".......rcccrrcccccr",
        "......rcwccrrccccccr",
        ".....rcwcccrrcccccccr",
        "..rrrrrrrrrrrrrrrrrrrrrrrr",
        ".rrrrrrrrrrrrrrrrrrrrrrrrrrr",
        "yrrrrrrrrrrRrrrrrrrrrrrRrrrry",
        "yrrrrrrrrrrRrrrrrrrrrrrRrrrry",
        "rrrrRRRRRRRRRRRRRRRRRRRRRRrrr",
        "RRR.......RRRRRRRR.......RRR",
    });
    // The gaps in the body's last row are the wheel arches. A wheel centred at 7 with radius 3
    // covers columns 4 to 9 and rows 9 to 14, so it overlaps the body and must follow it.
    c.Ellipse(7, 12, 3, 3, 'E');
    c.Ellipse(23, 12, 3, 3, 'E');
    c.Ellipse(7, 12, 1.5, 1.5, 'h');
    c.Ellipse(23, 12, 1.5, 1.5, 'h');
    c.Outline('k');
    return c;
}

PixelCanvas Gift()
{
    PixelCanvas c = Blank();
    // Column 15 holds the ribbon; mirrored into column 16 it becomes two pixels wide. The lid
    // starts one column further left than the box and so overhangs it on both sides.
    c.Map(0, 0, {
        "..........yyy...",
        ".........yuuYy..",
        "..........yyyYy.",
        "............yYyy",
        "........bbbbbbby",
        "........bcccbbby",
        "........BBBBBBBy",
        ".........bbbbbby",
        ".........bcbbbby",
        ".........bbbbbby",
        ".........bbbbbby",
        ".........bbbbbby",
        ".........bbbbbby",
        ".........BBBBBBY",
    });
    c.MirrorLeftToRight();
    c.Outline('k');
    return c;
}

PixelCanvas Book()
{
    PixelCanvas c = Blank();
    c.Map(5, 1, {
        ".hhhhhhh.......hhhhhhh",
        "hwwwwwwwhh...hhwwwwwwwh",
        "hwEEEEEwwwhhhwwwEEEEEwh",
        "hwwwwwwwwwwhwwwwwwwwwwh",
        "hwEEEEEEEwwhwwEEEEEEEwh",
        "hwwwwwwwwwwhwwwwwwwwwwh",
        "hwEEEEEEwwwhwwEEEEEEwwh",
        "hwwwwwwwwwwhwwwwwwwwwwh",
        "hwEEEEEEEwwhwwEEEEEwwwh",
        "hwwwwwwwwwwhwwwwwwwwwwh",
        "hwwwwwwwwwwhwwwwwwwwwwh",
        "nnnnnnnnnnnhnnnnnnnnnnn",
        "NNNNNNNNNNNnNNNNNNNNNNN",
    });
    // The bookmark runs down column 15, next to the spine in column 16. In its last row '.' keeps
    // the spine visible between the two ends of the ribbon.
    c.Map(15, 9, {"r", "r", "r", "r", "R.R" });
    c.Outline('k');
    return c;
}

PixelCanvas Snowman()
{
    PixelCanvas c = Blank();
    Ball(c, 16, 11.5, 4.5, 4, 'w', 'h', '.');
    // The head is painted over the top of the body. Both balls have pixels in row 8, which leaves
    // no gap between them.
    Ball(c, 16, 5.5, 3.5, 3.3, 'w', 'h', '.');
    c.Map(13, 0, {".KKKK.", ".KKKK.", "KKKKKK"});
    c.Map(14, 4, {"K.K"});
    c.Map(16, 6, {"oo"});
    // The scarf covers columns 13 to 18 in row 8, exactly the width of the body there, and so
    // hides the seam below the head.
    c.Map(13, 8, {"rrrrrr", "...rR"});
    c.Map(16, 11, {"K", ".", "K"});
    c.Map(6, 6, {"N...", ".N..", "..NN"});
    c.Map(22, 8, {"NN", "..N", "...N"});
    c.Outline('k');
    return c;
}

PixelCanvas Crown()
{
    PixelCanvas c = Blank();
    c.Map(0, 1, {
        ".........r......",
        "........rrr.....",
        ".........Y.....b",
        "........YY....bb",
        "........YyY...YY",
        "........YyyY.YyY",
        "........YyyyYyyy",
        "........Yyyyyyyy",
        "........Yyyyyyyy",
        "........YrryybbY",
        "........Yrryybby",
        "........YYYYYYYY",
        "........Yuuuuuuu",
        "........YYYYYYYY",
    });
    c.MirrorLeftToRight();
    // The tip of the middle jewel spans the centre line on its own, so it can be added after the
    // mirroring.
    c.Map(15, 1, {"bb"});
    c.Outline('k');
    return c;
}

PixelCanvas Gem()
{
    PixelCanvas c = Blank();
    c.Map(0, 1, {
        "...........ccccc",
        "..........cwccbb",
        ".........cwwcbbb",
        "........ccccBBBB",
        ".........cbbbbbb",
        "..........cbbbbb",
        "...........cbbbb",
        "............cbbb",
        ".............cbb",
        "..............cb",
        "...............c",
    });
    c.MirrorLeftToRight();
    // Mirroring gives both sides the same light edge. Replace writes through Set and obeys the
    // clip, so only columns 16 and up turn dark, as if lit from the left.
    c.SetClip(16, 0, 31, 15);
    c.Replace('c', 'B');
    c.ClearClip();
    // Lightens the top edge again. Before Replace these keys would have been darkened with the
    // rest of the right half.
    c.Map(16, 1, {"cccc"});
    c.Outline('k');
    return c;
}

PixelCanvas Dice()
{
    PixelCanvas c = Blank();
    c.Map(3, 1, {
        "..hhhhhhhhh",
        ".hwwwwwwwwwh",
        "hwwKKwwwwwwwh",
        "hwwKKwwwwwwwh",
        "hwwwwwwwwwwwh",
        "hwwwwwKKwwwwh",
        "hwwwwwKKwwwwh",
        "hwwwwwwwwwwwh",
        "hwwwwwwwwKKwh",
        "hwwwwwwwwKKwh",
        ".hwwwwwwwwwhh",
        "..hhhhhhhhhh",
    });
    // The white die ends in column 15 and this one starts in column 17, so their outlines share
    // column 16.
    c.Map(17, 3, {
        "..rrrrrrrrr",
        ".rRRRRRRRRRr",
        "rRwwRRRRwwRRr",
        "rRwwRRRRwwRRr",
        "rRRRRRRRRRRRr",
        "rRRRRRRRRRRRr",
        "rRwwRRRRwwRRr",
        "rRwwRRRRwwRRr",
        ".rRRRRRRRRRRr",
        "..rrrrrrrrrr",
    });
    // Makes the red die one flat colour before the next map adds a dark edge at its right and
    // bottom. Replace covers the whole canvas, which is harmless to the white die because it has
    // no 'R'.
    c.Replace('R', 'r');
    c.Map(17, 3, {
        "...........",
        "..........R",
        "...........R",
        "............R",
        "............R",
        "............R",
        "............R",
        "............R",
        "............R",
        "..RRRRRRRRRR",
    });
    c.Outline('k');
    return c;
}

PixelCanvas Umbrella()
{
    PixelCanvas c = Blank();
    // The ellipse reaches below row 7, so the clip cuts it straight there and leaves row 8 for the
    // scalloped edge.
    c.SetClip(0, 0, 31, 7);
    c.Ellipse(16, 8.5, 9, 7.5, 'v');
    c.ClearClip();
    c.Map(7, 0, {
        "........V........",
        "......vvVvv......",
        "....vvvvVvvvv....",
        "...vvvvvVvvvvv...",
        "..vvvpvvVvvpvvv..",
        ".vvvvpvvVvvpvvvv.",
        "vvvvvpvvVvvpvvvvv",
        "vvvvvpvvVvvpvvvvv",
        "v..vv..vvv..vv..v",
    });
    c.Map(7, 8, {"_v__vv__vvv__vv__v"});
    // Together with the line above this settles row 8: '_' cleared pixels, and 'v' fills some of
    // them again. Columns 9, 13, 18 and 22 stay clear and separate the scallops.
    c.Map(7, 8, {"v..vv..vvv..vv..v"});
    c.Rect(15, 8, 15, 13, 'E');
    // Bends the handle to the left: the shaft ends at (15, 13), and the hook runs through row 14
    // and back up to (12, 13).
    c.Map(12, 13, {"E..E", ".EE"});
    c.Outline('k');
    return c;
}

PixelCanvas Camera()
{
    PixelCanvas c = Blank();
    c.Map(6, 1, {
        "....EEEEE........",
        "...EEEEEEE...rr..",
        "EEEEEEEEEEEEEEEEEEEE",
        "EhhhhhhhhhhhhhhhhhhE",
        "EhhhhhhhhhhhhhhhhhhE",
        "EEEEEEEEEEEEEEEEEEEE",
        "EeeeeeeeeeeeeeeeeeeE",
        "EeeeeeeeeeeeeeeeeeeE",
        "EeeeeeeeeeeeeeeeeeeE",
        "EEEEEEEEEEEEEEEEEEEE",
        "EhhhhhhhhhhhhhhhhhhE",
        "EEEEEEEEEEEEEEEEEEEE",
    });
    // The lens is a stack of discs, largest first, so each smaller one leaves a ring of the one
    // before. The small light one sits up and to the left as a reflection.
    c.Ellipse(16, 8, 4.5, 4.5, 'E');
    c.Ellipse(16, 8, 3.5, 3.5, 'K');
    c.Ellipse(16, 8, 2.4, 2.4, 'B');
    c.Ellipse(15.4, 7.4, 1, 1, 'c');
    c.Outline('k');
    return c;
}

PixelCanvas Gamepad()
{
    PixelCanvas c = Blank();
    c.Map(3, 3, {
        "....eeeeeeeeeeeeeeeeee",
        "..eeeeeeeeeeeeeeeeeeeeee",
        ".eeeeKeeeeeeeeeeeeeeeRee",
        "eeeeKKKeeeeeeeeeeeegeeRee",
        "eeeKKKKKeeEEeeEEeeggeeeee",
        "eeeeKKKeeeeeeeeeeeeeebeeee",
        "eeeeeKeeeeeeeeeeeeebbeeee",
        "eeeeeeeeeeeeeeeeeeeeeeeee",
        ".eeeeeeeEEEEEEEEEEeeeeee",
        "..eeeeeE..........Eeeee",
        "...eeeE............Eee",
    });
    // The patches go over the buttons already in the map; the '.' leaves the pad's grey beside the
    // upper red pixel.
    c.Map(24, 5, {"r.", "rr"});
    c.Map(21, 6, {"gg"});
    c.Map(22, 9, {"bb"});
    c.Outline('k');
    return c;
}

PixelCanvas Headphones()
{
    PixelCanvas c = Blank();
    c.Map(0, 1, {
        "..........EEEEEE",
        "........EEeeeeee",
        ".......Eeehh....",
        "......Eeh.......",
        "......Ee........",
        "......Ee........",
        ".....EEe........",
        "....rrrEE.......",
        "...rrrrrE.......",
        "...rrprrE.......",
        "...rrprrE.......",
        "...rrrrrE.......",
        "....rrrEE.......",
    });
    // Copies the left ear cup and half of the band, including the pink gleam, so both cups shine
    // on their outer and inner sides alike.
    c.MirrorLeftToRight();
    c.Outline('k');
    return c;
}

PixelCanvas Globe()
{
    PixelCanvas c = Blank();
    Ball(c, 16, 8, 7, 7, 'c', 'b', '.');
    // Map does not test for the ball: each key lands where it stands. Outline therefore runs after
    // the land and follows the combined shape. The empty last row draws nothing.
    c.Map(9, 1, {
        "....gg..g",
        "...ggggggg.",
        "..ggggggg....g",
        ".ggggggg....ggg",
        "..gggggg...gggg",
        "...ggggg..ggggg",
        "....ggg....ggg",
        "....ggg.....gg",
        ".....ggg...gg",
        "......gg..g",
        ".......g",
        "......l..",
        ".....lll",
        "",
    });
    c.Map(10, 3, {"w"});
    c.Map(11, 2, {"w"});
    c.Outline('k');
    return c;
}

PixelCanvas Pumpkin()
{
    PixelCanvas c = Blank();
    c.Map(15, 0, {"Gg", ".Gg"});
    c.Ellipse(16, 8.5, 8.5, 6.5, 'O');
    // Three lighter ribs over the dark ellipse leave creases near the top and bottom: in row 2,
    // columns 13, 14, 17 and 18 stay dark.
    c.Ellipse(12.5, 8.5, 4, 6, 'o');
    c.Ellipse(19.5, 8.5, 4, 6, 'o');
    c.Ellipse(16, 8.5, 2.5, 6.2, 'o');
    c.Map(11, 5, {".K....K.", "KKK..KKK"});
    c.Map(15, 8, {"KK"});
    c.Map(10, 10, {"KK.KKKK.KK", ".KKKKKKKK.", "...K..K..."});
    // Fills the two gaps in the mouth's first row, columns 12 and 17, with yellow, as if light
    // came through.
    c.Map(10, 10, {"..y....y.."});
    c.Outline('k');
    return c;
}

PixelCanvas Cake()
{
    PixelCanvas c = Blank();
    // Everything is stacked without spare rows: flames in rows 0 to 2, candles in 3 to 5, the cake
    // in 6 to 13 and the plate in 14 and 15. The plate thus has no outline below it.
    c.Map(9, 0, {"..y...y...y", ".yo..yo..yo", ".yo..yo..yo"});
    c.Map(10, 3, {"h...h...h", "p...p...p", "P...P...P"});
    c.Map(8, 6, {
        "wwwwwwwwwwwwwww",
        "wwPwwwwPwwwwPww",
        "ppPppppPppppPpp",
        "ppppppppppppppp",
        "rrrrrrrrrrrrrrr",
        "ppppppppppppppp",
        "ppppppppppppppp",
        "PPPPPPPPPPPPPPP",
    });
    c.Map(8, 6, {"..w...w...w...w", "..w.......w"});
    c.Map(6, 14, {"hhhhhhhhhhhhhhhhhhh", ".eeeeeeeeeeeeeeeee"});
    c.Outline('k');
    return c;
}

PixelCanvas Pizza()
{
    PixelCanvas c = Blank();
    // The rows narrow down to a single key, the tip of the slice, while the wide crust stays at
    // the top.
    c.Map(5, 1, {
        "TTTTTTTTTTTTTTTTTTTTT",
        "TTNNNNNNNNNNNNNNNNNTT",
        ".TyyyyyyyyyyyyyyyyyT",
        "..yyrryyyyyyyyryy.y",
        "..yrrrryyyGyyrrryy",
        "...yrryyyGyyyyryy",
        "....yyyyyyyyyyyy",
        ".....yyyyyrryyy",
        "......yyyrrrry",
        ".......yyyrry",
        "........yyyyy",
        ".........yyy",
        "..........y",
    });
    c.Map(16, 5, {"Y"});
    c.Map(22, 4, {"Y", "Y"});

    c.Outline('k');
    return c;
}

PixelCanvas Guitar()
{
    PixelCanvas c = Blank();
    c.Map(0, 2, {
        "......OOOOO",
        "....OOoooooOO",
        "...OoooooooooO......OOOO",
        "..OooooooooooooOOOOOooooO",
        ".OooooooNNNooooooooooooooO",
        ".OoooooNKKKNhhhhhhhhhhhhhhhNNN",
        ".OoooooNKKKNhhhhhhhhhhhhhhhNNNN",
        ".OooNNooNNNooooooooooooooO....",
        "..OoooooooooooooOOOOOooooO",
        "...OoooooooooO......OOOO",
        "....OOoooooOO",
        "......OOOOO",
    });
    c.Outline('k');
    // The tuning pegs follow Outline, so they overwrite whatever is there, border included, and
    // get none of their own. The middle row of dots only skips a row.
    c.Map(27, 6, {"E.E", ".....", "E.E"});
    return c;
}

}  // namespace

std::vector<UserIcon> DrawThingIcons()
{
    // The numbers run from 169 to 200 without a gap, and none may be used by another set, because
    // the generator refuses duplicates. Lightbulb is stored under the name Idea.
    return {
        {169, "Heart", Heart()},
        {170, "Star", Star()},
        {171, "Moon", Moon()},
        {172, "Sun", Sun()},
        {173, "Storm", Storm()},
        {174, "Music", Music()},
        {175, "Coffee", Coffee()},
        {176, "Computer", Computer()},
        {177, "Floppy", Floppy()},
        {178, "Idea", Lightbulb()},
        {179, "Key", Key()},
        {180, "Apple", Apple()},
        {181, "Mushroom", Mushroom()},
        {182, "Tree", Tree()},
        {183, "Flower", Flower()},
        {184, "Rocket", Rocket()},
        {185, "Car", Car()},
        {186, "Gift", Gift()},
        {187, "Book", Book()},
        {188, "Snowman", Snowman()},
        {189, "Crown", Crown()},
        {190, "Gem", Gem()},
        {191, "Dice", Dice()},
        {192, "Umbrella", Umbrella()},
        {193, "Camera", Camera()},
        {194, "Gamepad", Gamepad()},
        {195, "Headphones", Headphones()},
        {196, "Globe", Globe()},
        {197, "Pumpkin", Pumpkin()},
        {198, "Cake", Cake()},
        {199, "Pizza", Pizza()},
        {200, "Guitar", Guitar()},
    };
}
