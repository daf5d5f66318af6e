// The pages a player reads, walked by key presses on the built archives: what
// each page names (the court, the roster's players, the cup's countries) is
// checked by the texts its objects hold, and the pages are saved as the
// docs' pictures in the build's test folder (menu-exhibition-court.png,
// menu-players.png, menu-cup-chooser.png, menu-cup-tie.png). Both pages that
// show a player's portrait (the court screen and the tournament chooser)
// show, for every one of the 32 players, the picture that shows that player:
// in the skin the player's kit gives arms and face on court, bare-headed with
// the hair of the head the player wears on court, with the player's whole
// number.
#include "DrivenGame.h"
#include "PageFit.h"
#include "TestOutput.h"

#include "GameScreenHost.h"
#include "MenuDefine.h"
#include "MenuImage.h"
#include "MenuList.h"
#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "PlayerInfo.h"
#include "TennisApp.h"
#include "dinput.h"
#include "rpworld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <strings.h>

namespace {

const std::filesystem::path s_Here = TestOutputFolder();
std::string Here(const char *name) { return (s_Here / name).string(); }

// The text an object of the page shown now holds ("(none)" without the object).
std::string Text(const char *object)
{
    CMenuPage *page = gc_MenuScriptHandler.GetCurrentPage();
    CMenuComponent *found = page != nullptr ? page->FindObject(object) : nullptr;
    return found != nullptr && found->GetText() != nullptr ? found->GetText() : "(none)";
}

// The items of the page's player list, one a line.
std::string ListItems(const char *object)
{
    CMenuPage *page = gc_MenuScriptHandler.GetCurrentPage();
    auto *list = page != nullptr ? dynamic_cast<CMenuList *>(page->FindObject(object)) : nullptr;
    std::string items;
    for (int i = 0; list != nullptr && i < list->GetCount(); i++)
        items += std::string(list->GetItem(i).m_Text != nullptr ? list->GetItem(i).m_Text : "(none)") + "\n";
    return items;
}

// The image a picture object of the page shown now names ("(none)" without it).
std::string ImageOf(const char *object)
{
    CMenuPage *page = gc_MenuScriptHandler.GetCurrentPage();
    CMenuComponent *found = page != nullptr ? page->FindObject(object) : nullptr;
    return found != nullptr && found->GetImageName() != nullptr ? found->GetImageName() : "(none)";
}

// The picture the screens show for roster player p (names compare in any
// case: a script's words are kept in capitals).
std::string PortraitOf(int p)
{
    return "player" + std::to_string(GameScreenPictureNumber(p));
}

// A texture's texels, rows top first (empty when it cannot be read).
struct SPicture {
    int m_Width = 0, m_Height = 0;
    std::vector<RwRGBA> m_Texels;
    const RwRGBA &At(int x, int y) const { return m_Texels[(size_t)y * m_Width + x]; }
};

SPicture Texels(RwTexture *texture)
{
    SPicture picture;
    RwRaster *raster = texture != nullptr ? RwTextureGetRaster(texture) : nullptr;
    if (raster == nullptr)
        return picture;
    RwImage *image = RwImageCreate(RwRasterGetWidth(raster), RwRasterGetHeight(raster), 32);
    if (image == nullptr)
        return picture;
    if (RwImageAllocatePixels(image) != nullptr && RwImageSetFromRaster(image, raster) != nullptr) {
        picture.m_Width = RwImageGetWidth(image);
        picture.m_Height = RwImageGetHeight(image);
        for (int y = 0; y < picture.m_Height; y++) {
            const RwUInt8 *row = RwImageGetPixels(image) + (size_t)y * RwImageGetStride(image);
            for (int x = 0; x < picture.m_Width; x++)
                picture.m_Texels.push_back({row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]});
        }
    }
    RwImageDestroy(image);
    return picture;
}

bool Close(const RwRGBA &a, const RwRGBA &b)
{
    return std::abs(a.red - b.red) <= 8 && std::abs(a.green - b.green) <= 8 && std::abs(a.blue - b.blue) <= 8;
}

// The skin of roster player p on court: the middle of the arm texture of the
// player's own kit dictionary (the arms, hands and face share it).
bool SkinOnCourt(int p, RwRGBA *skin)
{
    const CPlayerInfo *info = GetTennisApp()->GetPlayerInfo(p);
    CCharTexDictionary *kit = info != nullptr ? info->GetDictionary() : nullptr;
    if (kit == nullptr || !kit->Read())
        return false;
    RwTexture *arm = RwTexDictionaryFindNamedTexture(kit->GetDictionary(), kit->GetBodyTextureName(4));
    const SPicture texels = Texels(arm);
    const bool found = !texels.m_Texels.empty();
    if (found)
        *skin = texels.At(texels.m_Width / 2, texels.m_Height / 2);
    kit->Destroy();
    return found;
}

// The hair of roster player p's head on court: the crown of the face
// picture its head model reads (the first texture of the model's materials),
// as the match loads it from CHARS and TEXTURES. Read into a dictionary of
// its own, so that nothing the menus or a later match use changes.
bool HairOnCourt(int p, RwRGBA *hair)
{
    const CPlayerInfo *info = GetTennisApp()->GetPlayerInfo(p);
    if (info == nullptr || info->m_HeadModel[0] == '\0')
        return false;
    const std::string file = std::string("CHARS\\") + info->m_HeadModel + ".DFF";
    const std::string path = RwImageGetPath() != nullptr ? RwImageGetPath() : "";
    RwTexDictionary *current = RwTexDictionaryGetCurrent();
    RwTexDictionary *own = RwTexDictionaryCreate();
    RwTexDictionarySetCurrent(own);
    SetImagePath("TEXTURES");
    RpClump *head = nullptr;
    if (RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, file.c_str())) {
        if (RwStreamFindChunk(stream, rwID_CLUMP, nullptr, nullptr))
            head = RpClumpStreamRead(stream);
        RwStreamClose(stream, nullptr);
    }
    RwImageSetPath(path.c_str());
    RwTexDictionarySetCurrent(current);
    RwTexture *face = nullptr;
    if (head != nullptr)
        RpClumpForAllAtomics(
            head,
            [](RpAtomic *atomic, void *data) -> RpAtomic * {
                RpGeometry *geometry = RpAtomicGetGeometry(atomic);
                auto *found = static_cast<RwTexture **>(data);
                for (int m = 0; geometry != nullptr && *found == nullptr && m < RpGeometryGetNumMaterials(geometry); m++)
                    *found = RpMaterialGetTexture(RpGeometryGetMaterial(geometry, m));
                return atomic;
            },
            &face);
    // The face picture's top rows are the crown, all hair.
    const SPicture texels = Texels(face);
    const bool found = !texels.m_Texels.empty();
    if (found)
        *hair = texels.At(texels.m_Width / 2, 1);
    if (head != nullptr)
        RpClumpDestroy(head);
    RwTexDictionaryDestroy(own);
    return found;
}

// The portrait's number as its white seven-segment digits in the top right
// corner read it (two boxes of 7 x 14 at x 46 and 55, y 3; -1 unreadable).
int NumberOn(const SPicture &portrait)
{
    static const int kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    auto digit = [&portrait](int x) {
        // Segments a to g: top, top right, bottom right, bottom, bottom left, top left, middle.
        const int at[7][2] = {{x + 3, 4}, {x + 6, 6}, {x + 6, 13}, {x + 3, 16}, {x, 13}, {x, 6}, {x + 3, 9}};
        int lit = 0;
        for (int s = 0; s < 7; s++) {
            const RwRGBA &c = portrait.At(at[s][0], at[s][1]);
            if (c.red > 200 && c.green > 200 && c.blue > 200)
                lit |= 1 << s;
        }
        for (int d = 0; d < 10; d++)
            if (kSegments[d] == lit)
                return d;
        return lit == 0 ? -2 : -1;  // -2: no digit
    };
    const int tens = digit(46), ones = digit(55);
    if (ones < 0 || tens == -1)
        return -1;
    return tens == -2 ? ones : tens * 10 + ones;
}

// Every roster player's portrait as the menus loaded it: the player's skin
// on the face and neck, the head's hair on the crown (no cap or band the
// figure on court does not wear), and the player's number.
void ExpectEachPortraitShowsItsPlayer()
{
    ASSERT_EQ(GetTennisApp()->GetRosterSize(), 32);
    for (int p = 0; p < 32; p++) {
        SCOPED_TRACE("player " + std::to_string(p + 1) + ", " + PortraitOf(p));
        CMenuImage *image = gc_MenuScriptHandler.FindImage(PortraitOf(p).c_str());
        ASSERT_NE(image, nullptr);
        const SPicture portrait = Texels(image->GetTexture());
        ASSERT_EQ(portrait.m_Width, 64);
        ASSERT_EQ(portrait.m_Height, 64);
        RwRGBA skin{}, hair{};
        ASSERT_TRUE(SkinOnCourt(p, &skin));
        ASSERT_TRUE(HairOnCourt(p, &hair));
        const struct {
            int x, y;
            const char *what;
            RwRGBA colour;
        } looks[] = {{32, 28, "the skin", skin}, {32, 40, "the skin", skin}, {32, 13, "the hair", hair}};
        for (const auto &look : looks) {
            const RwRGBA &shown = portrait.At(look.x, look.y);
            const RwRGBA &c = look.colour;
            EXPECT_TRUE(Close(shown, c)) << "at (" << look.x << ", " << look.y << "): (" << (int)shown.red << ", "
                                         << (int)shown.green << ", " << (int)shown.blue << ") against " << look.what
                                         << " (" << (int)c.red << ", " << (int)c.green << ", " << (int)c.blue << ")";
        }
        EXPECT_EQ(NumberOn(portrait), p + 1);
    }
}

TEST(PagesEndToEnd, ThePagesNameTheCourtThePlayersAndTheCountries)
{
    CDrivenGame game;
    CPageFit fit;
    game.SetEachFrame([&fit] { fit.NextFrame(); });
    const SDrivenFrame &frame = game.LastFrame();
    std::vector<SDrivenStep> steps = {
        {"title", 0, OnPage("TitleScreen", "TITLE"),
         [&] { EXPECT_EQ(Text("PROMPT"), "Press Enter to start"); },
         120},
        {"language", DIK_RETURN, OnPage("LanguageSelectionMenu", "ENGLISH")},
        {"main menu", DIK_RETURN, OnPage("MAINMENU", "EXHIBITION"), ExpectEachPortraitShowsItsPlayer},
        {"exhibition", DIK_RETURN, OnPage("EXHIBITIONMENU", "COURTCHOICE"),
         [&] {
             EXPECT_EQ(Text("COURTCHOICE"), "Court: Australia");
             EXPECT_EQ(Text("COURTINFOTEXT"), "Australia\nHard court");
         }},
        {"next court", DIK_RIGHT, [] { return DrivenInt("CHOSENCOURT") == 1; },
         [&] {
             EXPECT_EQ(Text("COURTCHOICE"), "Court: Brazil");
             EXPECT_EQ(Text("COURTINFOTEXT"), "Brazil\nHard court");
         }},
        {"exhibition at rest", 0, PageAtRest(game), [&] { frame.Save(Here("menu-exhibition-court.png")); }},
        {"set-up focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "SETUP")},
        {"play focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "PLAY")},
        {"players", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU"), [] {}, 300},
        {"players shown", 0, [] { return true; },
         [&] {
             const std::string items = ListItems("PLAYERSUBMENU");
             EXPECT_EQ(items.substr(0, items.find('\n', items.find('\n') + 1) + 1), "1 - Ana Ferro\n2 - Ben Lund\n");
             EXPECT_EQ(std::count(items.begin(), items.end(), '\n'), 32);
             EXPECT_EQ(items.find("Player "), std::string::npos) << items;
             EXPECT_EQ(Text("STATNAME"), "Ana Ferro");
         },
         300},
        {"second player", DIK_DOWN, [] { return Text("STATNAME") == "Ben Lund"; },
         [&] {
             // The roster's home town, then its country.
             EXPECT_EQ(Text("STATCOUNTRY"), "Emu Crossing\n  Australia");
             frame.Save(Here("menu-players.png"));
         }},
    };
    // Down the whole list: the picture beside it is each player's own.
    for (int p = 2; p < 32; p++)
        steps.push_back({"court screen player " + std::to_string(p + 1), DIK_DOWN,
                         [p] { return DrivenInt("STATPLAYER") == 51 + p; },
                         [p] { EXPECT_STRCASEEQ(ImageOf("PLAYERPICY").c_str(), PortraitOf(p).c_str()) << "court screen, player " << p + 1; }});
    // The list scrolled to its end, its arrow blinking over its top.
    int held = 0;
    steps.push_back({"list end shown", 0, [held]() mutable { return ++held > 24; }, [&] {
                         frame.Save(Here("menu-players-end.png"));
                     }});
    steps.insert(steps.end(), {
        {"back", DIK_ESCAPE, OnPage("EXHIBITIONMENU")},
        {"main again", DIK_ESCAPE, OnPage("MAINMENU", "EXHIBITION")},
    });
    // The tournament chooser: right walks the players; the picture is the chosen one's.
    MainMenuMove(steps, "EXHIBITION", "TOURNAMENT");
    steps.push_back({"tournament chooser", DIK_RETURN, OnPage("TOURNMENU", "TOURNCHOICE")});
    steps.push_back({"player choice", DIK_DOWN, OnPage("TOURNMENU", "PLAYERCHOICE"),
                     [] { EXPECT_STRCASEEQ(ImageOf("PLAYERPIC").c_str(), PortraitOf(0).c_str()); }});
    for (int p = 1; p < 32; p++)
        steps.push_back({"tournament player " + std::to_string(p + 1), DIK_RIGHT,
                         [p] { return DrivenInt("TOURNPLAYER") == p; }, [p] {
                             const CPlayerInfo *info = GetTennisApp()->GetPlayerInfo(p);
                             ASSERT_NE(info, nullptr);
                             EXPECT_EQ(Text("PLAYERCHOICE"), std::to_string(p + 1) + " - " + info->m_Name);
                             EXPECT_STRCASEEQ(ImageOf("PLAYERPIC").c_str(), PortraitOf(p).c_str()) << "tournament chooser, player " << p + 1;
                         }});
    steps.push_back({"main from the tournament", DIK_ESCAPE, OnPage("MAINMENU", "TOURNAMENT")});
    MainMenuMove(steps, "TOURNAMENT", "CUP");
    steps.insert(steps.end(), {
        {"cup country", DIK_RETURN, OnPage("DCCOUNTRYMENU", "CHOOSER"),
         [&] { EXPECT_EQ(Text("COUNTRYNAME"), "Australia"); }},
        {"next country", DIK_RIGHT, [] { return DrivenInt("DCCOUNTRY") == 1; },
         [&] {
             EXPECT_EQ(Text("COUNTRYNAME"), "Brazil");
             EXPECT_NE(Text("PLAYERINFOTEXT1").find("Name:"), std::string::npos) << Text("PLAYERINFOTEXT1");
             EXPECT_NE(Text("PLAYERINFOTEXT1").find(", Porto Serrano\n"), std::string::npos) << Text("PLAYERINFOTEXT1");
             EXPECT_NE(Text("PLAYERINFOTEXT2").find(", Vila Aurora\n"), std::string::npos) << Text("PLAYERINFOTEXT2");
         },
         120},
        // The docs' picture with the cup's news typed out.
        {"cup chooser at rest", 0, PageAtRest(game, 300), [&] { frame.Save(Here("menu-cup-chooser.png")); }, 400},
        {"cup draw", DIK_RETURN, OnPage("DCDRAWMENU", "PLAYTIE"),
         [&] { EXPECT_EQ(Text("HOMENOTE"), "(c) the home side,\nwho chooses the court"); }},
        {"tie", DIK_RETURN,
         [] { return OnPage("DAVISCUPCURRENTROUNDRESULTSTABLE", "PLAYMATCH")() || !DrivenDialog().empty(); }},
        {"current tie", 0, OnPage("DAVISCUPCURRENTROUNDRESULTSTABLE", "PLAYMATCH"),
         [&] {
             EXPECT_EQ(Text("HEADING"), "Current tie");
             frame.Save(Here("menu-cup-tie.png"));
         },
         300, [] { return DrivenDialog().empty() ? 0 : DIK_RETURN; }},
    });
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "") << failed;
    EXPECT_GT(fit.JudgedFrames(), 0);
    EXPECT_EQ(fit.Faults(), "");
    // Every object the walk's keys went to has a text to name it by in the
    // menus' trace; "null!" there stands for an object whose text is missing.
    const std::string log = game.Log();
    const size_t missing = log.find("text: null!");
    EXPECT_EQ(missing, std::string::npos) << log.substr(log.rfind('\n', missing) + 1,
                                                        log.find('\n', missing) - log.rfind('\n', missing));
}

} // namespace
