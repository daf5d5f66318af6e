// The object commands over the game's storage: memory cards, settings and the
// tournament save slots. Each calls one operation of the installed storage
// and stores its answer in a script variable; a missing result variable is
// reported and the storage is then not asked at all (so SAVEGAMEDATA without
// its result writes nothing).
#include "MenuComponent.h"

#include "MenuArgs.h"
#include "MenuKeywords.h"
#include "MenuSaves.h"
#include "MenuVariable.h"
#include "trace.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Answers of a game without storage.
class CNoSaves : public IMenuSaves {
public:
    int GetAmountMemoryCards() override { return 0; }
    int GetAmountMemoryCardsContainingFile(const char *, int *count, int *flag) override
    {
        *count = *flag = 0;
        // The -1 is what tells a failed search from one that found nothing: GETAVAILABLEMEMCARDSSF
        // tests for it and then stores -1 instead of the count. The CF form stores the three
        // answers as they come, here -1, 0 and 0.
        return -1;
    }
    int GetTotalGameSaves(int) override { return 0; }
    int FindMemoryCard(int) override { return -1; }
    int FindMemoryCardContainingFile(int) override { return -1; }
    bool IsMemoryCardFormatted(int) override { return false; }
    int FormatMemoryCard(int) override { return -1; }
    int SaveGameSettings(int) override { return -1; }
    int LoadGameSettings(int) override { return -1; }
    int SaveGameSave(int, int) override { return -1; }
    // Nothing is saved where nothing can be (-1 would say a save is there that cannot be read).
    int LoadGameSave(int, int) override { return 0; }
    // Null makes GETSAVENAME leave its variable as it was, so without storage a script keeps
    // whatever text it put there before.
    const char *GetGameSaveDisplayName(int) override { return nullptr; }
    bool HasMemoryCardAltered(int, int) override { return false; }
};

CNoSaves s_NoSaves;
// Not owned: nothing here deletes it, so whoever installs a storage keeps it alive until another
// one, or null, is installed.
IMenuSaves *s_Saves;

// Gives the commands an object to call in either case, so none of them tests for null. It is asked
// anew for each command, so a storage installed between two statements answers from the next one
// on.
IMenuSaves &Saves()
{
    return s_Saves != nullptr ? *s_Saves : s_NoSaves;
}

// Picks the format string that ReadSaveResult traces; its one %s takes the name the script gave.
// The command names in the texts differ in places from the token names, so search a trace for the
// text, not for the token.
const char *MissingMessage(int token)
{
    switch (token) {
    case TOKEN_GETAVAILABLEMEMCARDS: return "ERROR: (GETAMOUNTMEMORYCARDS) Variable '%s' not found\n";
    case TOKEN_GETAVAILABLEMEMCARDSSF: return "ERROR: (GETAMOUNTMEMORYCARDSSEEKF) Variable '%s' not found\n";
    case TOKEN_GETAMOUNTGAMESAVES: return "ERROR: (GETAMOUNTGAMESAVES) Variable '%s' not found\n";
    // Both forms share one text, so the trace line alone does not tell which of the two the script
    // used.
    case TOKEN_GETMCID:
    case TOKEN_GETMCIDCF: return "ERROR: (GETMCID) Variable '%s' not found\n";
    case TOKEN_DOESMEMCARDSLOTCF: return "ERROR: (DOESMEMCARDSLOTCF) Variable '%s' not found\n";
    case TOKEN_GETMCFORMATSTATUS: return "ERROR: (GETMCFORMATSTATUS) Variable '%s' not found\n";
    case TOKEN_FORMATMEMORYCARD: return "ERROR: (FORMATMEMORYCARD) Variable '%s' not found\n";
    case TOKEN_SAVEGAMESETTINGS: return "ERROR: (SAVEGAMESETTINGS) Variable '%s' not found\n";
    case TOKEN_LOADGAMESETTINGS: return "ERROR: (LOADGAMESETTINGS) Variable '%s' not found\n";
    case TOKEN_SAVEGAMEDATA: return "ERROR: (SAVEGAMEDATA) Variable '%s' not found\n";
    case TOKEN_LOADGAMEDATA: return "ERROR: (LOADGAMEDATA) Variable '%s' not found\n";
    case TOKEN_GETSAVENAME: return "ERROR: (GETSAVENAME) Variable '%s' not found\n";
    case TOKEN_HASMEMORYCARDALTERED: return "ERROR: (HASMEMORYCARDALTERED) Variable '%s' not found\n";
    // Serves the GETMEMCARDSLOT family. Tokens without a text of their own land here too, but
    // ExecuteSaveCommand does not use the result for them: the CF card count has its own three
    // messages and unknown tokens return 0.
    default: return "ERROR: (GETMEMCARDSLOT) Variable '%s' not found\n";
    }
}

} // namespace

void SetMenuSaves(IMenuSaves *saves)
{
    s_Saves = saves;
}

IMenuSaves *GetMenuSaves()
{
    return s_Saves;
}

// An id: the current cell of the variable of that name, else the word's
// leading decimal digits (0 for none).
int CMenuComponent::ReadSaveId(const char *text, int &position)
{
    char word[MENU_LINE_SIZE];
    ReadArgWord(text, position, word, sizeof word);
    if (CMenuVariable *variable = FindVariable(word)) {
        // Starts at 0, so the id is 0 should GetInt store nothing.
        int value = 0;
        variable->GetInt(&value);
        return value;
    }
    // "12abc" gives 12. A misspelt variable name usually has no leading digits and so becomes id
    // 0, without a trace line.
    return (int)strtol(word, nullptr, 10);
}

// The result variable named next, or null after the message.
CMenuVariable *CMenuComponent::ReadSaveResult(const char *text, int &position, const char *message)
{
    char name[MENU_VARIABLE_NAME_SIZE];
    ReadArgWord(text, position, name, sizeof name);
    // The name is read before the lookup, so position has moved past it whether or not the
    // variable exists.
    CMenuVariable *variable = FindVariable(name);
    if (variable == nullptr)
        Trace(0, TRACE_MENUS, message, name);
    return variable;
}

// Returns 1 for a token that belongs to this group, even when the result variable was missing and
// nothing was done, and 0 for others with position untouched, so a caller can try the token
// elsewhere. Arguments are read in script order through position; changing the order of the reads
// changes the script syntax.
int CMenuComponent::ExecuteSaveCommand(int token, const char *text, int &position)
{
    IMenuSaves &saves = Saves();
    const char *missing = MissingMessage(token);
    switch (token) {
    case TOKEN_GETAVAILABLEMEMCARDS:
        if (CMenuVariable *result = ReadSaveResult(text, position, missing))
            result->SetInt(saves.GetAmountMemoryCards());
        return 1;
    case TOKEN_GETAVAILABLEMEMCARDSCF: {
        CMenuVariable *results[3];
        static const char *const messages[3] = {"ERROR: (GETAMOUNTMEMORYCARDSCF) Variable '%s' not found\n",
                                                "ERROR: (GETAMOUNTMEMORYCARDSCF) Variable2 '%s' not found\n",
                                                "ERROR: (GETAMOUNTMEMORYCARDSCF) Variable3 '%s' not found\n"};
        // The three variables are resolved before the storage is asked. If the second is missing,
        // the first keeps its old value, so a script does not see a half-filled answer.
        for (int i = 0; i < 3; i++) {
            results[i] = ReadSaveResult(text, position, messages[i]);
            if (results[i] == nullptr)
                return 1;
        }
        char file[MENU_LINE_SIZE];
        ReadArgWord(text, position, file, sizeof file);
        int a = 0, b = 0;
        int n = saves.GetAmountMemoryCardsContainingFile(file, &a, &b);
        results[0]->SetInt(n);
        results[1]->SetInt(a);
        // Keeps the low byte of the flag: 1 stays 1, 256 becomes 0 and -1 becomes 255.
        results[2]->SetInt((uint8_t)b);
        return 1;
    }
    case TOKEN_GETAVAILABLEMEMCARDSSF: {
        CMenuVariable *result = ReadSaveResult(text, position, missing);
        if (result == nullptr)
            return 1;
        char file[MENU_LINE_SIZE];
        ReadArgWord(text, position, file, sizeof file);
        int a = 0, b = 0;
        int n = saves.GetAmountMemoryCardsContainingFile(file, &a, &b);
        // One variable has to carry both failure and count. With n = 2 and a = 1 the script gets
        // 1; with n = -1 it gets -1 whatever a holds.
        result->SetInt(n == -1 ? -1 : a);
        return 1;
    }
    case TOKEN_GETAMOUNTGAMESAVES: {
        // The number stands before the result variable in the script, so it is read first even if
        // the variable then proves missing.
        int which = MenuTruncate(ReadArgNumber(text, position));
        if (CMenuVariable *result = ReadSaveResult(text, position, missing))
            result->SetInt(saves.GetTotalGameSaves(which));
        return 1;
    }
    case TOKEN_GETMEMCARDSLOT:
    case TOKEN_GETMEMCARDSLOTCF:
    case TOKEN_GETMEMCARDSLOTID:
    case TOKEN_GETMEMCARDSLOTIDCF:
    case TOKEN_EUGETMEMCARDSLOTID:
    case TOKEN_EUGETMEMCARDSLOTIDCF:
    case TOKEN_DOESMEMCARDSLOTCF: {
        // Read for its effect on position alone: without it the number would be taken for the name
        // of the result variable.
        ReadArgNumber(text, position);
        CMenuVariable *result = ReadSaveResult(text, position, missing);
        // These commands do not ask the storage. The one yes-or-no question gets the number 0, the
        // others an empty string.
        if (result != nullptr && token == TOKEN_DOESMEMCARDSLOTCF)
            result->SetInt(0);
        else if (result != nullptr)
            result->SetString("");
        return 1;
    }
    // Seven commands of the same shape, an id and then a result variable. The inner switch runs
    // after the variable is found, so a misspelt name cannot format a card or overwrite settings.
    case TOKEN_GETMCID:
    case TOKEN_GETMCIDCF:
    case TOKEN_GETMCFORMATSTATUS:
    case TOKEN_FORMATMEMORYCARD:
    case TOKEN_SAVEGAMESETTINGS:
    case TOKEN_LOADGAMESETTINGS:
    case TOKEN_HASMEMORYCARDALTERED: {
        int id = ReadSaveId(text, position);
        CMenuVariable *result = ReadSaveResult(text, position, missing);
        if (result == nullptr)
            return 1;
        int answer = 0;
        switch (token) {
        case TOKEN_GETMCID: answer = saves.FindMemoryCard(id); break;
        case TOKEN_GETMCIDCF: answer = saves.FindMemoryCardContainingFile(id); break;
        case TOKEN_GETMCFORMATSTATUS: answer = saves.IsMemoryCardFormatted(id) ? 1 : 0; break;
        case TOKEN_FORMATMEMORYCARD: answer = saves.FormatMemoryCard(id); break;
        case TOKEN_SAVEGAMESETTINGS: answer = saves.SaveGameSettings(id); break;
        case TOKEN_LOADGAMESETTINGS: answer = saves.LoadGameSettings(id); break;
        // Reached by HASMEMORYCARDALTERED alone, as the outer cases let no other token through.
        // The id packs port and slot with four slots to a port: id 6 gives port 1 (6 >> 2) and
        // slot 2 (6 % 4).
        default: answer = saves.HasMemoryCardAltered(id >> 2, id % 4) ? 1 : 0; break;
        }
        result->SetInt(answer);
        return 1;
    }
    case TOKEN_SAVEGAMEDATA:
    case TOKEN_LOADGAMEDATA: {
        // Two ids in a row, each a variable or a number; swapping these reads would swap the
        // arguments of the storage call.
        int which = ReadSaveId(text, position);
        int slot = ReadSaveId(text, position);
        CMenuVariable *result = ReadSaveResult(text, position, missing);
        if (result != nullptr)
            result->SetInt(token == TOKEN_SAVEGAMEDATA ? saves.SaveGameSave(which, slot) : saves.LoadGameSave(which, slot));
        return 1;
    }
    case TOKEN_GETSAVENAME: {
        int slot = ReadSaveId(text, position);
        CMenuVariable *result = ReadSaveResult(text, position, missing);
        if (result == nullptr)
            return 1;
        // A slot without a name leaves the variable unchanged, so a script that must notice this
        // has to clear the variable first.
        if (const char *name = saves.GetGameSaveDisplayName(slot))
            result->SetString(name);
        return 1;
    }
    default:
        return 0;
    }
}
