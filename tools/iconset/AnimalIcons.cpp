#include "IconDrawing.h"
#include "UserIcon.h"

// Pictures are rows of colour keys laid out as they look; keep the formatter off them.
// clang-format off

namespace {

PixelCanvas Blank()
{
    return PixelCanvas(kIconWidth, kIconHeight);
}

// Faces are drawn as their left half (columns 0 to 15) and mirrored onto the right.

PixelCanvas Cat()
{
    PixelCanvas c = Blank();
    c.Map(0, 1, {
        ".........o......",
        ".........oo.....",
        ".........opo....",
        ".........oppoooo",
        "........oooooOoo",
        "........oooooooo",
        "........ogggoooo",
        "........ogKgoooo",
        "........oooooooo",
        "........ooooooop",
        "........Owwwwwww",
        ".........Owwwwww",
        "..........OOOOww",
    });
    c.MirrorLeftToRight();
    c.Outline('k');
    c.Map(14, 11, {".kk.", "k..k"});
    c.Map(2, 9, {"kkkk", "....kk"});
    c.Map(3, 11, {"kkk"});
    c.Map(26, 9, {"kkkk", "kk"});
    c.Map(26, 11, {"kkk"});
    c.Set(24, 10, 'k');
    c.Set(25, 10, 'k');
    return c;
}

PixelCanvas Dog()
{
    PixelCanvas c = Blank();
    c.Map(0, 1, {
        "...........TTTTT",
        ".........TTTTTTT",
        ".......NNTTTTTTT",
        "......NNNTTTTTTT",
        "......NNNTTwKTTT",
        "......NNNTTKKTTT",
        "......NNNTTTTTTT",
        "......NNTTTTTwww",
        ".......N.TTwwwKK",
        ".........TwwwwwK",
        "..........wwwwww",
        "...........wwww.",
    });
    c.MirrorLeftToRight();
    c.Map(15, 12, {"pp", "PP"});
    c.Map(9, 1, {"..nnn", ".nnnn", "..nn"});
    c.Outline('k');
    c.Set(15, 10, 'k');
    c.Set(16, 10, 'k');
    return c;
}

PixelCanvas Bear()
{
    PixelCanvas c = Blank();
    c.Map(0, 0, {
        "........nnn.....",
        ".......nNTnn....",
        ".......nTTnnnnnn",
        "........nnnnnnnn",
        ".......nnnnnnnnn",
        "......nnnnnnnnnn",
        "......nnnnKnnnnn",
        "......nnnnKnnnnn",
        "......nnnnnnnTTT",
        "......nnnnnTTTKK",
        ".......nnnnTTTTK",
        ".......nnnnnTTTT",
        "........nnnnnnnn",
        "..........nnnnnn",
    });
    c.MirrorLeftToRight();
    c.Outline('k');
    c.Map(14, 11, {"kkkk"});
    return c;
}

PixelCanvas Panda()
{
    PixelCanvas c = Blank();
    c.Map(0, 0, {
        "........KKK.....",
        ".......KKKKh....",
        ".......KKKwwwwww",
        "........wwwwwwww",
        ".......wwwwwwwww",
        "......wwwKKwwwww",
        "......wwKKwKwwww",
        "......wwKKKKwwww",
        "......wwwKKwwwww",
        "......wwwwwwwwKK",
        ".......wwwwwwwwK",
        ".......hwwwwwkkk",
        "........hwwwwwww",
        "..........hhhhhh",
    });
    c.MirrorLeftToRight();
    c.Outline('k');
    return c;
}

PixelCanvas Frog()
{
    PixelCanvas c = Blank();
    c.Map(0, 1, {
        ".........llll...",
        "........lwwwwl..",
        "........wwKKwl..",
        ".......lwwKKwlll",
        "......llllllllll",
        ".....lllllllllll",
        ".....lGlllllllll",
        ".....llllllllllll",
        ".....Rlllllllllll",
        "......RRRRRRRRRR",
        ".......gggggpppp",
        ".........ggggggg",
        "...........GGGGG",
    });
    c.MirrorLeftToRight();
    c.Outline('G');
    c.Outline('k');
    return c;
}

PixelCanvas Pig()
{
    PixelCanvas c = Blank();
    c.Map(8, 1, {"PP", "PpP", "PppP", "PpppP"});
    c.Ellipse(16, 9, 7.5, 5.8, 'p');
    c.MirrorLeftToRight();
    c.Map(12, 8, {".PPPPPP.", "PppppppP", "PpRppRpP", "PppppppP", ".PPPPPP."});
    c.Rect(11, 6, 11, 7, 'K');
    c.Rect(20, 6, 20, 7, 'K');
    c.Set(10, 8, 'P');
    c.Set(21, 8, 'P');
    c.Outline('k');
    return c;
}

PixelCanvas Mouse()
{
    PixelCanvas c = Blank();
    c.Map(0, 1, {
        "......eeee......",
        ".....eppppe.....",
        ".....epPPpe.....",
        ".....epPPpeeeeee",
        "......eppeeeeeee",
        ".......eeeeeeeee",
        "........eeeeKeee",
        "........eeeeKeee",
        ".........eeeeeee",
        "..........eeeeeP",
        "...........eeeee",
        "............eeee",
    });
    c.MirrorLeftToRight();
    c.Outline('k');
    c.Map(4, 9, {"EEEE", "....EE"});
    c.Map(24, 9, {"EEEE", "EE"});
    c.Map(11, 11, {"EEEE"});
    c.Map(17, 11, {"EEEE"});
    return c;
}

PixelCanvas Owl()
{
    PixelCanvas c = Blank();
    c.Map(0, 0, {
        "........n.......",
        "........nn......",
        "........nnnnnnnn",
        "........nwwwwnnn",
        ".......nwwyywwnn",
        ".......nwyKKywnn",
        ".......nwyKKywnO",
        ".......NnwwwwnnO",
        ".......NnnTTTTTT",
        "......NNnnTnTTnT",
        "......NNnnTTTnTT",
        "......NNnnTnTTnT",
        ".......NnnnTTTTT",
        "........nnnnnnnn",
        "..........OO..OO",
    });
    c.MirrorLeftToRight();
    c.Outline('k');
    return c;
}

PixelCanvas Penguin()
{
    PixelCanvas c = Blank();
    c.Map(0, 0, {
        "...........KKKKK",
        "..........KKKKKK",
        "..........KKwwww",
        ".........KKwKwww",
        ".........KKwwwoo",
        ".........KKwwwwO",
        "........KKKwwwww",
        ".......KKKwwwwww",
        "......KKKwwwwwww",
        "......KKKwwwwwww",
        "......KEKwwwwwww",
        ".......KKwwwwwww",
        "........KKwwwwww",
        "..........oooo..",
    });
    c.MirrorLeftToRight();
    c.Outline('k');
    return c;
}

PixelCanvas Fox()
{
    PixelCanvas c = Blank();
    c.Map(0, 1, {
        ".......oo.......",
        ".......oKo......",
        ".......oKKo.....",
        ".......oKoooooo",
        ".......ooooooooo",
        "......oooooooooo",
        "......wooKKooooo",
        "......wwoooooooo",
        ".......wwwoooooo",
        "........wwwwowww",
        ".........wwwwwww",
        "..........wwwwwK",
        "............wwww",
    });
    c.MirrorLeftToRight();
    c.Outline('k');
    return c;
}

PixelCanvas Rabbit()
{
    PixelCanvas c = Blank();
    c.Map(0, 0, {
        "..........hw....",
        ".........hpw....",
        ".........hpw....",
        ".........hpw....",
        ".........hpww...",
        "..........hwww..",
        "........hwwwwwww",
        ".......hwwwwwwww",
        ".......hwwwKwwww",
        ".......hwpwKwwww",
        ".......hwwwwwwwp",
        "........hwwwwwww",
        ".........hwwwwww",
        "..........hhhhhh",
    });
    c.MirrorLeftToRight();
    c.Outline('k');
    c.Map(15, 11, {"kk"});
    return c;
}

PixelCanvas Chick()
{
    PixelCanvas c = Blank();
    Ball(c, 16, 8, 6.5, 6.5, 'y', 'Y', 'u');
    c.Map(12, 0, {"...yy", "..y.y"});
    c.Map(13, 6, {"K....K"});
    c.Map(14, 8, {"oooo", ".OO."});
    c.Map(8, 10, {"hwhhwhhwhhwhhwh", "hwwwwwwwwwwwwwh", ".hwwwwwwwwwwwh.", "...hhhhhhhhh"});
    c.Map(9, 10, {"_y__y__y__y__y_"});
    c.Map(8, 10, {"w.w..w..w..w..w"});
    c.Outline('k');
    return c;
}

PixelCanvas Fish()
{
    PixelCanvas c = Blank();
    c.Map(2, 1, {
        "............cc",
        "..........cccbb",
        "....bb.cbbbbbbbbb",
        "...bbbbbbbbbbbbbbbbb",
        "..bbbcbbbcbbbbbbbbbbbb.....bb",
        ".bbbbbcbbbcbbbbbbbbbbbb...bbb",
        "bbwKbbbcbbbcbbbbbbbbbbbb.bbbb",
        "bbKKbbcbbbcbbbbbbbbbbbbbbbbbc",
        ".bbbbbbcbbbcbbbbbbbbbbbbbcbcc",
        "Rbcccccccccccccccccccbb.cccc",
        ".cccccccccccccccccccc....ccc",
        "..cccccccccccccccccc......cc",
        "....ccccc.ccc",
    });
    c.Outline('k');
    return c;
}

PixelCanvas Snail()
{
    PixelCanvas c = Blank();
    c.Map(4, 1, {
        ".......NNNNNN",
        ".....NNnnnnnNN",
        "....NnnTTTTTnnN",
        "...NnTTnnnnTTnN",
        "...NnTnnTTnnTnnN",
        "...NnTnTTnTnTnnN",
        "...NnTnTnnTnTnnN",
        "...NnTnnTTTnTnN..........e.e",
        "....NnTnnnnTnnN..........e.e",
        "....NNnTTTTnnN..........sssss",
        "......NNnnnNN..........sssKss",
        "ssssssssssssssssssssssssssss",
        ".SSSSSSSSSSSSSSSSSSSSSSSSSS",
    });
    c.Outline('k');
    return c;
}

PixelCanvas Turtle()
{
    PixelCanvas c = Blank();
    c.Map(0, 1, {
        "..........gggggggg",
        "........gglGGGGlgggg",
        ".......gGGlGllGlGGgGg",
        "......gGllGGllGGllGlgg",
        ".....gGllGGllllGGllGlg",
        ".....gGGGllGGGGllGGGGg.....lll",
        "....gGllGGllllGGllllGGg...lllll",
        "....GGGGGGGGGGGGGGGGGGGG.llllKl",
        "..lGYYYYYYYYYYYYYYYYYYYYGllllll",
        ".ll.lll..........lll.lllllll",
        "....llll........llll",
        "....ll.l........l.ll",
    });
    c.Outline('k');
    return c;
}

PixelCanvas Ladybug()
{
    PixelCanvas c = Blank();
    c.Map(0, 1, {
        "..........E....K",
        "...........E..KK",
        ".........KKKKKKK",
        "......K.rrrrrrrK",
        "......KrKKrrrrrK",
        ".......rKKrrrrrK",
        ".......rrrrrrrrK",
        "....KK.rrrrrKKrK",
        "......rrrrrrKKrK",
        "......rrKKrrrrrK",
        "......rrKKrrrrrK",
        ".....K.rrrrrrrrK",
        "........rrrrrrrK",
        "..........rrrrrK",
    });
    c.MirrorLeftToRight();
    c.Set(12, 3, 'w');
    c.Set(13, 4, 'w');
    c.Outline('k');
    return c;
}

PixelCanvas Butterfly()
{
    PixelCanvas c = Blank();
    c.Map(0, 0, {
        "............K...",
        "......vvvv...K..",
        "....vvVVVvvv..KK",
        "...vVVyyVVvvv.KK",
        "...vVyyyVVvvvvKK",
        "...vVVyyVVvvvvKK",
        "....vVVVVvvvvvKK",
        ".....vvvvvvvvvKK",
        "......ppppppp.KK",
        ".....pPPPPppp.KK",
        ".....pPwwPPpppKK",
        ".....pPwwPPppKKK",
        "......pPPPpp..KK",
        ".......ppp.....K",
    });
    c.MirrorLeftToRight();
    c.Outline('k');
    return c;
}

PixelCanvas Duck()
{
    PixelCanvas c = Blank();
    c.Map(2, 0, {
        "...............ggg",
        "..............ggggg",
        ".............ggKgggoo",
        ".............ggggggoooo",
        "..............gggg.ooo",
        "..............hhhh",
        "..TT.........nnnnh",
        "..TTTT......nnTTTTT",
        "...TTTTTTTTTnnTTTTTh",
        "...TTNNNNNNNTTTTTTTh",
        "....TTTNNNNNNTTTTTh",
        "......TTTTTTTTTTTh",
        "cc.cccccccccccccccccccccccc",
        ".ccbcccbcccbcccbcccbcccbc",
    });
    c.Outline('k');
    return c;
}

PixelCanvas Whale()
{
    PixelCanvas c = Blank();
    c.Map(0, 0, {
        "........c.c.c",
        ".........ccc",
        "..........c",
        "......bbbbbbbbb",
        "....bbbbbbbbbbbbbb",
        "...bbbbbbbbbbbbbbbbb.........bb",
        "..bbwKbbbbbbbbbbbbbbbbb.....bbb",
        "..bbKKbbbbbbbbbbbbbbbbbbb.bbbb",
        ".bbbbbbbbbbbbbbbbbbbbbbbbbbbb",
        ".BBBcccccccccccccbbbbbbbbbb.b",
        "..BBcBcBcBcccccccccbbbbbb",
        "...Bccccccccccccccccccc",
        ".....cccccccccccccc",
    });
    c.Outline('k');
    return c;
}

PixelCanvas Monkey()
{
    PixelCanvas c = Blank();
    c.Map(0, 1, {
        "..........NNNNNN",
        "........NNNNNNNN",
        ".....TT.NNTTTTNN",
        "....TNTNNTTTTTTT",
        "....TNTNTTwKTTTT",
        "....TTTNTTKKTTTT",
        ".....TTNNTTTTTTT",
        "........NTTTTTTT",
        "........NTTTTTKT",
        "........NNTTkTTT",
        ".........NNTTkkk",
        "...........NNNNN",
    });
    c.MirrorLeftToRight();
    c.Outline('k');
    return c;
}

PixelCanvas Lion()
{
    PixelCanvas c = Blank();
    c.Map(0, 0, {
        "..........O.O.OO",
        ".......O.OOOOOOO",
        "......OOOOooOOOO",
        ".....OOOoyyyyyyy",
        ".....OOoyyyyyyyy",
        "....OOOyyyyKyyyy",
        ".....OOyyyyKyyyy",
        "....OOOyyyyyyyyy",
        ".....OOyyyyyyyNN",
        "....OOOoyyyuyyyN",
        ".....OOOoyyuuuuk",
        "......OOOOyyuuuu",
        ".......OOOOOyyyy",
        ".........OOOOOOO",
        "...........O.OO.",
    });
    c.MirrorLeftToRight();
    c.Outline('k');
    return c;
}

}  // namespace

std::vector<UserIcon> DrawAnimalIcons()
{
    return {
        {148, "Cat", Cat()},
        {149, "Dog", Dog()},
        {150, "Bear", Bear()},
        {151, "Panda", Panda()},
        {152, "Frog", Frog()},
        {153, "Pig", Pig()},
        {154, "Mouse", Mouse()},
        {155, "Owl", Owl()},
        {156, "Penguin", Penguin()},
        {157, "Fox", Fox()},
        {158, "Rabbit", Rabbit()},
        {159, "Chick", Chick()},
        {160, "Fish", Fish()},
        {161, "Snail", Snail()},
        {162, "Turtle", Turtle()},
        {163, "Ladybug", Ladybug()},
        {164, "Butterfly", Butterfly()},
        {165, "Duck", Duck()},
        {166, "Whale", Whale()},
        {167, "Monkey", Monkey()},
        {168, "Lion", Lion()},
    };
}
