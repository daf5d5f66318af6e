#include "ScriptsDemoKept.h"

#include "ScriptsDemoModes.h"
#include "ScriptsDemoPages.h"

using namespace DemoPages;

namespace {

// The arcade ladder's rounds.
constexpr int kArcadeRounds = 5;

// The court screen's choosing order by set-up (MATCHLAYOUT 10 to 16): a
// person's number, or minus the computer player's number.
const int kPickOrder[kDemoMatchSetups][4] = {
    {1, -1, 0, 0}, {1, 2, 0, 0}, {1, -1, -2, -3}, {1, 2, -1, -2}, {1, -1, 2, -2}, {1, 2, 3, -1}, {1, 2, 3, 4},
};

// The surface groups of the cup's court choice (CHOSENCOURT 0 to 3) and the
// countries whose home court has each.
const char *const kSurfaceNames[4] = {"Grass", "Clay", "Hard", "Carpet"};
const int kSurfaceCountries[4][4] = {{3, 11, 14, 15}, {5, 8, 10, 13}, {0, 1, 7, 9}, {2, 4, 6, 12}};

// The surface shown, and the heading that says whose court has it: the
// person's own (OWNSURFACE, the group of the person's country) or another
// country's of that surface.
std::vector<std::string> SurfaceText()
{
    std::vector<std::string> lines;
    for (int s = 0; s < 4; s++)
        lines.insert(lines.end(), {Format("IF CHOSENCOURT == %d", s), Format(" SETTEXT SURFACEVALUE HOMESURFACE%d", s),
                                   "ENDIF"});
    lines.insert(lines.end(), {"IF CHOSENCOURT == OWNSURFACE", " SETTEXT HEADING HOMETIE", "ELSE",
                               " SETTEXT HEADING HOMETIEAWAY", "ENDIF"});
    return lines;
}

} // namespace

std::vector<std::string> DemoKeptStrings()
{
    std::vector<std::string> words = {
        "SDEFINE PICKKEYS \"Player 1's keys choose every player\"",
        "SDEFINE HOMETIE \"Your home tie: left and right choose\\nthe surface (your own court's)\"",
        "SDEFINE HOMETIEAWAY \"Your home tie: left and right choose\\nthe surface (another country's court)\"",
        "SDEFINE SURFACE \"Surface:\"",
        "SDEFINE SAVEDCUP \"The cup is saved.\"",
        "SDEFINE SAVEDTOURN \"The tournament\\nis saved.\"",
        "SDEFINE SAVEDOPTIONS \"The options\\nare saved.\"",
        "SDEFINE SAVEFAILED \"The save could\\nnot be written.\"",
        "SDEFINE NOCUPSAVED \"No cup is saved.\"",
        "SDEFINE CUPUNREADABLE \"The saved cup\\ncannot be read.\"",
        "SDEFINE NOTOURNSAVED \"No tournament\\nis saved.\"",
        "SDEFINE TOURNUNREADABLE \"The saved tournament\\ncannot be read.\"",
        "SDEFINE ARCADEWON \"You won the\\narcade ladder!\"",
        "SDEFINE CUPOVER \"The cup is over.\"",
        "SDEFINE CUPNEXT \"Your tie is lit: Play goes on with it.\"",
        "SDEFINE CUPOUT \"Your country is out of the cup.\"",
        "SDEFINE CUPWON \"Your country won the cup!\"",
        "SDEFINE CUPWINNER \"Cup winner:\"",
    };
    // How the arcade ended, by the round it ended in: the note beside the
    // main menu's buttons is narrow, so each is its own lines.
    for (int n = 1; n <= kArcadeRounds; n++) {
        const std::string round = std::to_string(n);
        words.push_back(Format("SDEFINE ARCADELOST%d \"You lost in round %s\\nof the arcade.\"", n, round.c_str()));
        words.push_back(Format("SDEFINE ARCADELEFT%d \"You left the arcade\\nin round %s.\"", n, round.c_str()));
    }
    for (int n = 1; n <= 4; n++)
        words.push_back(Format("SDEFINE PICKPERSON%d \"Now choosing: person %s's player\"", n,
                               std::to_string(n).c_str()));
    for (int n = 1; n <= 3; n++)
        words.push_back(Format("SDEFINE PICKCOMPUTER%d \"Now choosing: computer player %s\"", n,
                               std::to_string(n).c_str()));
    for (int s = 0; s < 4; s++)
        words.push_back(Format("SDEFINE HOMESURFACE%d \"%s\"", s, kSurfaceNames[s]));
    // The pause page's titles: the arcade's round ("CROUND" by the rounds
    // before it, then "ARCRND" by the round), and the difficulty.
    for (const char *line : {"SDEFINE CROUND2 \"Quarter-final \"", "SDEFINE CROUND3 \"Semi-final \"",
                             "SDEFINE CROUND4 \"Final \"", "SDEFINE EASY \"Easy\"", "SDEFINE MEDIUM \"Medium\"",
                             "SDEFINE HARD \"Hard\""})
        words.push_back(line);
    for (int n = 1; n <= 5; n++)
        words.push_back(Format("SDEFINE ARCRND%d \"(arcade round %s of 5)\"", n, std::to_string(n).c_str()));
    // The controls page's note of a key two controls share, by the other
    // control (pause last): after a key is taken, and for a set that came with
    // a shared key, naming the row that has it ("KEYPAIR<row>_<other>").
    const char *const controls[10][2] = {{"KEYLEFT", "Left"},   {"KEYRIGHT", "Right"}, {"KEYUP", "Up"},
                                         {"KEYDOWN", "Down"},   {"KEYSHOT", "Shot"},   {"KEYLOB", "Lob"},
                                         {"KEYSLICE", "Slice"}, {"KEYTOPSPIN", "Top spin"},
                                         {"KEYCAMERA", "Change camera"}, {"KEYPAUSE", "Pause"}};
    for (const auto &control : controls)
        words.push_back(std::string("SDEFINE KEYCLASH") + control[0] + " \"The same key as " + control[1] + "\"");
    for (int row = 0; row < 9; row++)
        for (int other = 0; other < 10; other++)
            if (other < row || other == 9)
                words.push_back(Format("SDEFINE KEYPAIR%d_", row) + std::to_string(other) + " \"" +
                                controls[row][1] + ":\\nthe same key as " + controls[other][1] + "\"");
    return words;
}

std::vector<std::string> DemoKeptGlobals()
{
    return {"// The exhibition's court while the cup's surface dialog borrows CHOSENCOURT (-1: none)",
            "INT SURFACESTASH", "SET SURFACESTASH -1",
            "// The surface of the person's own court in the cup's surface dialog (0 to 3)", "INT OWNSURFACE",
            "// The main menu's note of the last save",
            "INT SAVEDWHAT", "// The controls page: the row that already had the key just taken (0: none)",
            "INT KEYCLASH",
            "// The controls page: the row that shares its key with KEYCLASH's control (0: the row just bound)",
            "INT KEYCLASHROW"};
}

std::vector<std::string> PickWhoObjects()
{
    // Both lines stand clear of the list's scroll arrow, drawn 4 to 10
    // pixels above the list's top (120).
    return {" OBJECT LABEL PICKWHO", "  POSWH 40 54 400 20", "  COLOR 255 255 255 255", "  FONT 2 0", " END",
            " OBJECT LABEL PICKKEYS", "  TEXT PICKKEYS", "  POSWH 40 76 400 20", "  COLOR 255 255 255 255",
            "  FONT 2 0", " END"};
}

std::vector<std::string> PickWhoText()
{
    std::vector<std::string> lines;
    for (int layout = 0; layout < kDemoMatchSetups; layout++) {
        lines.push_back(Format("IF MATCHLAYOUT == %d", kDemoFirstLayoutCall + layout));
        for (int choice = 0; choice < 4; choice++) {
            const int who = kPickOrder[layout][choice];
            if (who == 0)
                continue;
            const std::string word = who > 0 ? Format("PICKPERSON%d", who) : Format("PICKCOMPUTER%d", -who);
            lines.insert(lines.end(), {Format(" IF COURTCHOICES == %d", choice), "  SETTEXT PICKWHO " + word, " ENDIF"});
        }
        lines.push_back("ENDIF");
    }
    return lines;
}

void SurfaceDialog(std::vector<std::string> &lines)
{
    // The heading's lines run some 245 pixels: the backing reaches 30 past
    // the dialog's 230 on either side, so the dialog stays centred.
    lines.insert(lines.end(), {" OBJECT PANEL BACKING", "  POSWH -30 0 290 110", "  COLOR 20 40 90 230", " END",
                               " OBJECT LABEL HEADING", "  TEXT HOMETIE", "  POSWH -20 4 270 36",
                               "  COLOR 255 255 255 255", "  FONT 2 0", " END"});
    lines.insert(lines.end(), {" OBJECT LABEL SURFACEWORD", "  TEXT SURFACE", "  POSWH 10 44 120 20",
                               "  COLOR 255 255 255 255", "  FONT 2 0", " END", " OBJECT LABEL SURFACEVALUE",
                               "  POSWH 130 44 90 20", "  COLOR 255 255 255 255", "  FONT 2 0", " END"});
    // Left and right on the button change the surface; select plays the tie.
    ButtonAt(lines, "SURFACEOK", "PLAY", 10, 74, 210, 28, "", "",
             {"ENDDIALOG 1", "GOTOMENU DAVISCUPCURRENTROUNDRESULTSTABLE"}, true);
    Stepper(lines, "CHOSENCOURT", 1, 0, 3, true, SurfaceText());
    lines.push_back(" END");
    // The home court's surface first: the chosen country's group.
    lines.insert(lines.end(), {" ONDIALOGENTER", "  IF SURFACESTASH < 0", "   SET SURFACESTASH CHOSENCOURT", "  ENDIF"});
    for (int s = 0; s < 4; s++)
        for (int country : kSurfaceCountries[s])
            lines.insert(lines.end(), {Format("  IF DCCOUNTRY == %d", country), Format("   SET CHOSENCOURT %d", s),
                                       Format("   SET OWNSURFACE %d", s), "  ENDIF"});
    for (const std::string &line : SurfaceText())
        lines.push_back("  " + line);
    lines.insert(lines.end(), {"  ACTIVATE SURFACEOK", " END", " ONDIALOGCANCEL"});
    for (const std::string &line : RestoreChosenCourt())
        lines.push_back("  " + line);
    lines.insert(lines.end(), {"  ENDDIALOG 0", " END"});
}

std::vector<std::string> PauseTitleObjects()
{
    return {" OBJECT LABEL BOTTOMTITLETEXT", "  POSWH 200 290 400 22", "  COLOR 255 255 255 255", "  FONT 2 0",
            "  NOTVISIBLE", " END", " OBJECT LABEL BOTTOMTITLETEXT2", "  POSWH 200 314 400 22",
            "  COLOR 255 255 255 255", "  FONT 2 0", "  NOTVISIBLE", " END"};
}

std::vector<std::string> RestoreChosenCourt()
{
    return {"IF SURFACESTASH >= 0", " SET CHOSENCOURT SURFACESTASH", " SET SURFACESTASH -1", "ENDIF"};
}

std::vector<std::string> SaveNoteObjects()
{
    return {" OBJECT LABEL SAVENOTE", "  POSWH 450 110 180 44", "  COLOR 255 255 255 255", "  FONT 2 0",
            "  NOTVISIBLE", " END"};
}

std::vector<std::string> SaveNoteText()
{
    std::vector<std::string> lines = {"SETNOTVISIBLE SAVENOTE"};
    const char *const saved[3] = {"SAVEDCUP", "SAVEDTOURN", "SAVEDOPTIONS"};
    for (int n = 1; n <= 3; n++)
        lines.insert(lines.end(), {Format("IF SAVEDWHAT == %d", n), " IF SAVERESULT == 1",
                                   std::string("  SETTEXT SAVENOTE ") + saved[n - 1], " ELSE",
                                   "  SETTEXT SAVENOTE SAVEFAILED", " ENDIF", " SETVISIBLE SAVENOTE", "ENDIF"});
    // A load of the cup (5) or the tournament (6) that did not load:
    // SAVERESULT 0 when nothing was saved, else the save cannot be read.
    const char *const unloaded[2][2] = {{"NOCUPSAVED", "CUPUNREADABLE"}, {"NOTOURNSAVED", "TOURNUNREADABLE"}};
    for (int n = 5; n <= 6; n++)
        lines.insert(lines.end(), {Format("IF SAVEDWHAT == %d", n), " IF SAVERESULT == 0",
                                   std::string("  SETTEXT SAVENOTE ") + unloaded[n - 5][0], " ELSE",
                                   std::string("  SETTEXT SAVENOTE ") + unloaded[n - 5][1], " ENDIF",
                                   " SETVISIBLE SAVENOTE", "ENDIF"});
    // Play on the draw of a cup that is over for the person's country.
    lines.insert(lines.end(), {"IF SAVEDWHAT == 7", " SETTEXT SAVENOTE CUPOVER", " SETVISIBLE SAVENOTE", "ENDIF"});
    // Back from the arcade ladder: won, lost in a round, or left from the pause page.
    auto byRound = [](const char *note) {
        std::vector<std::string> lines;
        for (int n = 1; n <= kArcadeRounds; n++)
            lines.insert(lines.end(), {Format("   IF ARCADEROUND == %d", n),
                                       Format(("    SETTEXT SAVENOTE " + std::string(note)).c_str(), n), "   ENDIF"});
        return lines;
    };
    lines.insert(lines.end(), {"IF SAVEDWHAT == 4", " IF ARCADEWINNERPLAYER1CAPTION == 0", "  SETTEXT SAVENOTE ARCADEWON",
                               " ELSE", "  IF ARCADEWINNERPLAYER1CAPTION == 1"});
    for (const std::string &line : byRound("ARCADELOST%d"))
        lines.push_back(line);
    lines.push_back("  ELSE");
    for (const std::string &line : byRound("ARCADELEFT%d"))
        lines.push_back(line);
    lines.insert(lines.end(), {"  ENDIF", " ENDIF", " SETVISIBLE SAVENOTE", "ENDIF"});
    lines.push_back("SET SAVEDWHAT 0");
    return lines;
}
