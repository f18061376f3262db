/*
 * Paints the face icons, each on its own blank canvas, and hands them back with their numbers and
 * names. A picture is built from back to front because later strokes overwrite earlier ones: a
 * ball or head, then hair, hats or glasses, then small features. Head puts eyes and mouth at fixed
 * pixels, so pictures built on it line up their additions with those positions. Outline comes last
 * because it only fills clear pixels beside drawn ones.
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

// A round yellow face centred in the picture (columns 9 to 22, rows 1 to 14).
void Smiley(PixelCanvas& c)
{
    Ball(c, 16, 8, 7, 7, 'y', 'Y', 'u');
}

void Eyes(PixelCanvas& c, int y, char colour = 'K')
{
    // Columns 13 and 18 add up to 31, so the pair sits evenly about the centre line x = 16.
    c.Rect(13, y, 13, y + 1, colour);
    c.Rect(18, y, 18, y + 1, colour);
}

void Smile(PixelCanvas& c, int y, char colour = 'k')
{
    // The mouth is three rows deep: with y = 8 the corners are in row 8 and the flat bottom in row
    // 10.
    c.Set(11, y, colour);
    c.Set(20, y, colour);
    c.Set(12, y + 1, colour);
    c.Set(19, y + 1, colour);
    c.Rect(13, y + 2, 18, y + 2, colour);
}

// A person's head: skin with a shaded right side, ears, eyes and a small smile.
void Head(PixelCanvas& c, char skin, char shade)
{
    c.Set(9, 8, shade);
    c.Set(22, 8, shade);
    c.Rect(9, 9, 9, 9, shade);
    c.Rect(22, 9, 22, 9, shade);
    // The head reaches columns 10 and 21 only in rows 7 to 9, so the ears at columns 9 and 22
    // touch it. The '.' makes Ball skip the glint.
    Ball(c, 16, 8.5, 5.6, 6.1, skin, shade, '.');
    c.Rect(13, 8, 13, 9, 'K');
    c.Rect(18, 8, 18, 9, 'K');
    c.Set(14, 12, 'R');
    c.Set(15, 12, 'R');
    c.Set(16, 12, 'R');
    c.Set(17, 12, 'R');
    c.Set(13, 11, 'R');
    c.Set(18, 11, 'R');
}

PixelCanvas User()
{
    PixelCanvas c = Blank();
    // The centre lies below row 15, so just the upper part shows, as shoulders that start in row
    // 10 under the head.
    c.Ellipse(16, 16.5, 8.5, 6.5, 'E');
    c.Ellipse(15.5, 16.5, 7.5, 5.8, 'e');
    Ball(c, 16, 5.5, 4.5, 4.5, 'e', 'E', 'h');
    c.Rect(14, 10, 17, 10, 'E');
    c.Outline('k');
    return c;
}

PixelCanvas Smile()
{
    PixelCanvas c = Blank();
    Smiley(c);
    Eyes(c, 5);
    // The arguments select the overload that draws a mouth, not this function.
    Smile(c, 8);
    c.Outline('k');
    return c;
}

PixelCanvas Wink()
{
    PixelCanvas c = Blank();
    Smiley(c);
    c.Rect(13, 5, 13, 6, 'K');
    c.Rect(17, 6, 19, 6, 'K');
    Smile(c, 8);
    // The tongue hangs in row 11, directly under the mouth's bottom row 10.
    c.Set(17, 11, 'r');
    c.Set(18, 11, 'r');
    c.Outline('k');
    return c;
}

PixelCanvas Cool()
{
    PixelCanvas c = Blank();
    Smiley(c);
    c.Rect(10, 5, 21, 5, 'K');
    c.Rect(11, 6, 14, 7, 'K');
    c.Rect(17, 6, 20, 7, 'K');
    c.Set(12, 6, 'E');
    c.Set(18, 6, 'E');
    c.Rect(13, 10, 18, 10, 'k');
    // A single raised pixel on the right turns the straight mouth into a smirk.
    c.Set(19, 9, 'k');
    c.Outline('k');
    return c;
}

PixelCanvas Laugh()
{
    PixelCanvas c = Blank();
    Smiley(c);
    // Each eye is an arch: one key above, two below and to the sides, with '.' keeping the yellow
    // between them.
    c.Map(11, 4, {"..K....K..", ".K.K..K.K."});
    c.Map(10, 8, {
        "kkkkkkkkkkkk",
        ".kwwwwwwwwk.",
        ".kRRRRRRRRk.",
        "..kRRrrRRk..",
        "...kkkkkk...",
    });
    c.Outline('k');
    return c;
}

PixelCanvas Sad()
{
    PixelCanvas c = Blank();
    // Same ball as Smiley, but light blue with a cobalt shade and a white glint.
    Ball(c, 16, 8, 7, 7, 'c', 'b', 'w');
    c.Map(11, 4, {"KK....KK", "..K..K.."});
    Eyes(c, 6);
    c.Map(12, 10, {"..kkkk..", ".k....k.", "k......k"});
    c.Set(12, 8, 'w');
    c.Set(12, 9, 'c');
    c.Outline('k');
    return c;
}

PixelCanvas Surprised()
{
    PixelCanvas c = Blank();
    Smiley(c);
    c.Map(11, 2, {".kk..kk.", "k......k"});
    // The eyes go on after the ball, so their white replaces the yellow, while '.' at the corners
    // rounds them off.
    c.Map(11, 4, {".ww..ww.", "wwKwwKww", "wwKwwKww", ".ww..ww."});
    c.Map(14, 9, {".kk.", "kRRk", "kRRk", ".kk."});
    c.Outline('k');
    return c;
}

PixelCanvas Sleepy()
{
    PixelCanvas c = Blank();
    // Smaller and moved left and down, covering columns 8 to 19, to leave room for the letters at
    // the upper right.
    Ball(c, 14, 9, 6.5, 6.5, 'y', 'Y', 'u');
    c.Rect(10, 8, 12, 8, 'k');
    c.Rect(15, 8, 17, 8, 'k');
    c.Rect(12, 11, 14, 11, 'k');
    c.Map(23, 0, {
        "kkkkkkk",
        "kwwwwwk",
        "kkkkwkk",
        ".kkwkk.",
        "kkwkkkk",
        "kwwwwwk",
        "kkkkkkk",
    });
    // Starts at column 19, over the face's right edge, so it has to follow the ball to appear in
    // front.
    c.Map(19, 8, {"kkkkkk", "kwwwwk", "kkkwkk", "kkwkk.", "kwwwwk", "kkkkkk"});
    c.Outline('k');
    return c;
}

PixelCanvas Angry()
{
    PixelCanvas c = Blank();
    Ball(c, 16, 8, 7, 7, 'r', 'R', 'p');
    // The brows fall towards the nose and end in row 6, beside the tops of the eyes.
    c.Map(11, 4, {"K......K", ".KK..KK.", "..K..K.."});
    c.Rect(13, 6, 13, 7, 'K');
    c.Rect(18, 6, 18, 7, 'K');
    c.Map(12, 10, {"..kkkk..", ".kwwwwk.", "..kkkk.."});
    c.Outline('k');
    return c;
}

// The default icon: a friendly face in a knitted cobalt cap.
PixelCanvas Kobalt()
{
    PixelCanvas c = Blank();
    Head(c, 's', 'S');
    // Without this clip the cap's ellipses would run down to row 12 and cover the face.
    c.SetClip(0, 0, 31, 6);
    c.Ellipse(16, 7, 7, 6.5, 'B');
    c.Ellipse(15.6, 6.6, 6.4, 6, 'b');
    c.ClearClip();
    c.Map(9, 1, {"....c..", "...c"});
    // Two alternating rows, shifted by one key, give the knitted band; it hides the cap's straight
    // lower edge.
    c.Map(9, 5, {"BcBcBcBcBcBcBc", "cBcBcBcBcBcBcB"});
    c.Ellipse(16, 1, 2, 1.5, 'c');
    c.Set(15, 0, 'w');
    c.Set(12, 11, 'p');
    c.Set(19, 11, 'p');
    c.Outline('k');
    return c;
}

PixelCanvas Girl()
{
    PixelCanvas c = Blank();
    // The back hair is painted before the head so that it shows only around it; the fringe follows
    // the head.
    c.Ellipse(16, 9.5, 8.2, 6.8, 'N');
    c.Ellipse(16, 7, 7.4, 6.4, 'n');
    Head(c, 's', 'S');
    c.Map(10, 2, {
        "..nnnnnnnnnnn",
        ".nnnnnnnnnnnn",
        "nnnnNnnnnnnNnn",
        "nnNn......nnnn",
        "nN..........nn",
    });
    c.Set(12, 11, 'p');
    c.Set(19, 11, 'p');
    c.Map(20, 1, {"rr", "rR"});
    c.Outline('k');
    return c;
}

PixelCanvas Boy()
{
    PixelCanvas c = Blank();
    Head(c, 'd', 'D');
    // The gaps in the lower rows let the forehead show between strands of hair.
    c.Map(10, 2, {
        "...KKKKKKKK",
        "..KKKKKKKKKK",
        ".KKKKKKKKKKKK",
        ".KKEKKKKKKEKK",
        ".KK.K..K.KKK",
    });
    c.Outline('k');
    return c;
}

PixelCanvas Grandpa()
{
    PixelCanvas c = Blank();
    Head(c, 's', 'S');
    c.Map(8, 4, {"hh............hh", "hwh..........hwh", "hwh..........hwh", ".hh..........hh."});
    c.Map(9, 7, {".KKKKK..KKKKK", ".Kc.cKKKKc.cK", ".KcccK..KcccK", "..KKK....KKK."});
    c.Map(11, 10, {"hh.hh.hh.h", "hwwwwwwwwh", ".hwwwwwwh.", "..hwwwwh..", "....hh...."});
    // The beard covers the mouth drawn by Head, so two red pixels are put back on top of it.
    c.Set(15, 11, 'R');
    c.Set(16, 11, 'R');
    c.Outline('k');
    return c;
}

PixelCanvas Punk()
{
    PixelCanvas c = Blank();
    Head(c, 's', 'S');
    c.Map(14, 0, {
        "p..p",
        "Pp.P",
        "PpPp",
        "PpPp",
        "PPPP",
    });
    c.Map(11, 5, {"KKK..KKK"});
    // The earring hangs right below the ear, which ends in row 9.
    c.Set(22, 10, 'Y');
    c.Set(22, 11, 'u');
    c.Outline('k');
    return c;
}

PixelCanvas Redhead()
{
    PixelCanvas c = Blank();
    Head(c, 's', 'S');
    c.Map(4, 2, {
        "........oooooooooo",
        ".......oooooooooooo",
        "...oo.oooOooooooOooo.oo",
        "..oOOooooO......ooooOOoo",
        "..oOOo.oo........oo.oOOo",
        "...oo................oo.",
    });
    // The freckles sit one column outside the pink cheeks.
    c.Set(11, 11, 'O');
    c.Set(12, 11, 'p');
    c.Set(19, 11, 'p');
    c.Set(20, 11, 'O');
    c.Map(5, 7, {"gg", "GG"});
    c.Map(25, 7, {"gg", "GG"});
    c.Outline('k');
    return c;
}

PixelCanvas Pirate()
{
    PixelCanvas c = Blank();
    Head(c, 'S', 'd');
    c.Ellipse(16, 5, 7, 4, 'R');
    c.Ellipse(15.6, 4.6, 6.4, 3.4, 'r');
    c.Rect(9, 5, 22, 6, 'r');
    c.Map(11, 2, {".w..w..w..", "..w..w..w."});
    c.Map(22, 5, {"rRr", ".rR", "..r"});
    c.Map(10, 7, {"KKKKKKKKKKKK"});
    c.Rect(12, 8, 14, 9, 'K');
    // The bandana's dark ellipse reaches row 8 and covers the tops of both eyes. The patch hides
    // the left one; the right one is redrawn here.
    c.Set(18, 8, 'w');
    c.Set(18, 9, 'K');
    c.Map(12, 11, {"NN......NN", ".NNNNNNNN.", "..NNNNNN.."});
    c.Rect(14, 12, 17, 12, 'R');
    c.Outline('k');
    return c;
}

PixelCanvas Wizard()
{
    PixelCanvas c = Blank();
    Head(c, 's', 'S');
    c.Map(10, 0, {
        "......vV",
        ".....vvV",
        "....vvvVV",
        "...vvyvvV",
        "..vvyyyvVV",
        ".vvvvyvvvVV",
        "vvvvvvvvvvVV.",
    });
    // The brim overwrites the hat's last row and extends past it on both sides, from column 8 to
    // 23.
    c.Map(8, 6, {"VVVVVVVVVVVVVVVV"});
    c.Map(10, 10, {"hwh....hwh", "hwwwwwwwwh", ".hwwwwwwh.", "..hwwwwh..", "...hwwh...", "....hh...."});
    c.Rect(14, 11, 17, 11, 'R');
    c.Outline('k');
    return c;
}

PixelCanvas Robot()
{
    PixelCanvas c = Blank();
    c.Rect(15, 0, 16, 1, 'E');
    c.Set(15, 0, 'r');
    c.Set(16, 0, 'r');
    c.Rect(9, 3, 22, 14, 'E');
    // Leaving out column 9 and row 14 keeps the darker grey there as a shaded edge.
    c.Rect(10, 3, 22, 13, 'e');
    c.Rect(10, 3, 21, 3, 'h');
    c.Rect(8, 7, 8, 10, 'E');
    c.Rect(23, 7, 23, 10, 'E');
    c.Rect(15, 2, 16, 2, 'E');
    c.Map(11, 5, {"kkkk..kkkk", "kccw..kccw", "kcck..kcck", "kkkk..kkkk"});
    c.Map(12, 10, {"kkkkkkkk", "kykykyky", "kkkkkkkk"});
    c.Outline('k');
    return c;
}

PixelCanvas Alien()
{
    PixelCanvas c = Blank();
    c.Ellipse(16, 6.5, 7.5, 6, 'G');
    c.Ellipse(15.6, 6.1, 6.9, 5.4, 'l');
    // The chin's dark ellipse cuts into the light skull; the lighter one on the next line fills it
    // again, leaving a thin rim.
    c.Ellipse(16, 11, 4, 4, 'G');
    c.Ellipse(15.7, 10.7, 3.5, 3.6, 'l');
    c.Map(10, 5, {"KKKK....KKKK", ".KwKK..KKwK.", "..KKK..KKK.."});
    c.Rect(15, 12, 16, 12, 'G');
    c.Map(10, 0, {"l.........l", ".G.......G."});
    c.Set(10, 0, 'y');
    c.Set(20, 0, 'y');
    c.Outline('k');
    return c;
}

PixelCanvas Ghost()
{
    PixelCanvas c = Blank();
    c.Ellipse(16, 7, 6.5, 6.5, 'h');
    c.Ellipse(15.6, 6.6, 5.9, 5.9, 'w');
    c.Rect(9, 7, 22, 13, 'w');
    c.Rect(21, 7, 22, 13, 'h');
    c.Map(9, 13, {"ww..ww..ww.hh", "w....w....h.."});
    c.Map(9, 14, {"_.__.__.__.__"});
    // With no '.' in its rows, this map decides every pixel it spans. Row 13 ends with gaps at
    // columns 11 to 12, 15 to 16 and 19 to 20, which separate the tails.
    c.Map(9, 13, {"ww__ww__ww__h", "w___w___h____"});
    c.Map(12, 5, {"KK..KK", "KK..KK"});
    c.Map(14, 9, {"KK", "KK"});
    c.Set(11, 8, 'p');
    c.Set(18, 8, 'p');
    c.Outline('k');
    return c;
}

}  // namespace

std::vector<UserIcon> DrawFaceIcons()
{
    // These numbers must not recur in another set: the generator exits with an error when two
    // icons share one.
    return {
        {128, "User", User()},
        {129, "Smile", Smile()},
        {130, "Wink", Wink()},
        {131, "Cool", Cool()},
        {132, "Laugh", Laugh()},
        {133, "Sad", Sad()},
        {134, "Surprised", Surprised()},
        {135, "Sleepy", Sleepy()},
        {136, "Angry", Angry()},
        {137, "Kobalt", Kobalt()},
        {138, "Girl", Girl()},
        {139, "Boy", Boy()},
        {140, "Grandpa", Grandpa()},
        {141, "Punk", Punk()},
        {142, "Redhead", Redhead()},
        {143, "Pirate", Pirate()},
        {144, "Wizard", Wizard()},
        {145, "Robot", Robot()},
        {146, "Alien", Alien()},
        {147, "Ghost", Ghost()},
    };
}
