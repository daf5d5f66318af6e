// The key-name tables of the five languages (see KeyNames.h). The French and
// German tables name the letter and punctuation keys after those countries'
// keyboard layouts (the key at a scan code's place carries another letter);
// they serve only until the keyboard's own layout is known, which then names
// every key that types a character the menus' fonts can draw: ASCII and
// Latin-1, so a German keyboard's umlaut keys read as their letters. The
// tables' own names are plain ASCII.
#include "KeyNames.h"

#include "dinput.h"

#include <cstdio>

// Read again at each name lookup and cached nowhere, so a change takes effect with the next call.
// A value outside the table range makes the lookups fall back to English.
int Glanguage = LANGUAGE_ENGLISH;

namespace {

// clang-format off
const CKeyName kEnglish[KEY_NAME_ENTRIES] = {
    {0, "Joy 1"}, {1, "Joy 2"}, {2, "Joy 3"}, {3, "Joy 4"}, {4, "Joy 5"}, {5, "Joy 6"}, {6, "Joy 7"},
    {7, "Joy 8"}, {8, "Joy 9"}, {9, "Joy 10"}, {10, "Joy 11"}, {11, "Joy 12"}, {12, "Joy 13"}, {13, "Joy 14"},
    {14, "Joy 15"}, {15, "Joy 16"}, {16, "Joy 17"}, {17, "Joy 18"}, {18, "Joy 19"}, {19, "Joy 20"},
    {20, "Joy 21"}, {21, "Joy 22"}, {22, "Joy 23"}, {23, "Joy 24"}, {24, "Joy 25"}, {25, "Joy 26"},
    {26, "Joy 27"}, {27, "Joy 28"}, {28, "Joy 29"}, {29, "Joy 30"}, {30, "Joy 31"}, {31, "Joy 32"},
    {32, "Joy Left"}, {33, "Joy Right"}, {34, "Joy Up"}, {35, "Joy Down"}, {1, "Escape"}, {2, "1"}, {3, "2"},
    {4, "3"}, {5, "4"}, {6, "5"}, {7, "6"}, {8, "7"}, {9, "8"}, {10, "9"}, {11, "0"}, {12, "-"}, {13, "="},
    {14, "Backspace"}, {15, "TAB"}, {16, "Q"}, {17, "W"}, {18, "E"}, {19, "R"}, {20, "T"}, {21, "Y"}, {22, "U"},
    {23, "I"}, {24, "O"}, {25, "P"}, {26, "["}, {27, "]"}, {28, "Enter"}, {29, "Left CTRL"}, {30, "A"},
    {31, "S"}, {32, "D"}, {33, "F"}, {34, "G"}, {35, "H"}, {36, "J"}, {37, "K"}, {38, "L"}, {39, ";"},
    {40, "'"}, {41, "`"}, {42, "Left SHIFT"}, {43, "\\"}, {44, "Z"}, {45, "X"}, {46, "C"}, {47, "V"}, {48, "B"},
    {49, "N"}, {50, "M"}, {51, ","}, {52, "."}, {53, "/"}, {54, "Right SHIFT"}, {55, "*"}, {56, "Left ALT"},
    {57, "Space"}, {58, "CAPS"}, {59, "F1"}, {60, "F2"}, {61, "F3"}, {62, "F4"}, {63, "F5"}, {64, "F6"},
    {65, "F7"}, {66, "F8"}, {67, "F9"}, {68, "F10"}, {69, "Num Lock"}, {70, "Scroll Lock"}, {71, "Num Pad 7"},
    {72, "Num Pad 8"}, {73, "Num Pad 9"}, {74, "Num Pad -"}, {75, "Num Pad 4"}, {76, "Num Pad 5"},
    {77, "Num Pad 6"}, {78, "Num Pad +"}, {79, "Num Pad 1"}, {80, "Num Pad 2"}, {81, "Num Pad 3"},
    {82, "Num Pad 0"}, {83, "Num Pad ."}, {86, "\\"}, {87, "F11"}, {88, "F12"}, {100, "F13"}, {101, "F14"},
    {102, "F15"}, {112, "Kana"}, {115, "ABNT C1"}, {121, "Convert"}, {123, "No Convert"}, {125, "Yen"},
    {126, "ABNT C2"}, {141, "Num Pad ="}, {144, "Prev Track"}, {145, "AT"}, {146, ";"}, {147, "_"},
    {148, "KANJI"}, {149, "Stop"}, {150, "AX"}, {151, "Unlabel"}, {153, "Next Track"}, {156, "Num Pad Enter"},
    {157, "Right CTRL"}, {160, "MUTE"}, {161, "Calculator"}, {162, "Play/Pause"}, {164, "Media Stop"},
    {174, "Vol Down"}, {176, "Vol Up"}, {178, "Web Home"}, {179, "num Pad ,"}, {181, "Num Pad /"},
    {183, "SysRq"}, {184, "right ALT"}, {197, "Pause"}, {199, "Home"}, {200, "Up"}, {201, "Page Up"},
    {203, "Left"}, {205, "Right"}, {207, "End"}, {208, "Down"}, {209, "Page Down"}, {210, "Insert"},
    {211, "Delete"}, {219, "Left WIN Key"}, {220, "right WIN Key"}, {221, "Apps"}, {222, "Power"},
    {223, "Sleep"}, {227, "Wake"}, {229, "Web Search"}, {230, "Web Fav."}, {231, "Web Refresh"},
    {232, "Web Stop"}, {233, "Web Forw,"}, {234, "Web Back"}, {235, "My computer"}, {236, "Mail"},
    {237, "Media Select"},
};

// Rows are found by their code, not their position, so their order matters only in that the
// joystick rows come before the keyboard rows. The same code can name different letters from table
// to table: 16 is "A" here and "Q" in kEnglish, 39 is "M" here and ";" there.
const CKeyName kFrench[KEY_NAME_ENTRIES] = {
    {0, "Joy 1"}, {1, "Joy 2"}, {2, "Joy 3"}, {3, "Joy 4"}, {4, "Joy 5"}, {5, "Joy 6"}, {6, "Joy 7"},
    {7, "Joy 8"}, {8, "Joy 9"}, {9, "Joy 10"}, {10, "Joy 11"}, {11, "Joy 12"}, {12, "Joy 13"}, {13, "Joy 14"},
    {14, "Joy 15"}, {15, "Joy 16"}, {16, "Joy 17"}, {17, "Joy 18"}, {18, "Joy 19"}, {19, "Joy 20"},
    {20, "Joy 21"}, {21, "Joy 22"}, {22, "Joy 23"}, {23, "Joy 24"}, {24, "Joy 25"}, {25, "Joy 26"},
    {26, "Joy 27"}, {27, "Joy 28"}, {28, "Joy 29"}, {29, "Joy 30"}, {30, "Joy 31"}, {31, "Joy 32"},
    {32, "Joy Gauche"}, {33, "Joy Droite"}, {34, "Joy Haut"}, {35, "Joy Bas"}, {1, "Echap"}, {2, "1"}, {3, "2"},
    {4, "3"}, {5, "4"}, {6, "5"}, {7, "6"}, {8, "7"}, {9, "8"}, {10, "9"}, {11, "0"}, {12, ")"}, {13, "="},
    {14, "Retour arr."}, {15, "Tab"}, {16, "A"}, {17, "Z"}, {18, "E"}, {19, "R"}, {20, "T"}, {21, "Y"},
    {22, "U"}, {23, "I"}, {24, "O"}, {25, "P"}, {26, "^"}, {27, "$"}, {28, "Entree"}, {29, "Ctrl gauche"},
    {30, "Q"}, {31, "S"}, {32, "D"}, {33, "F"}, {34, "G"}, {35, "H"}, {36, "J"}, {37, "K"}, {38, "L"},
    {39, "M"}, {40, "%"}, {41, "Exposant 2"}, {42, "Maj gauche"}, {43, "*"}, {44, "W"}, {45, "X"}, {46, "C"},
    {47, "V"}, {48, "B"}, {49, "N"}, {50, ","}, {51, ";"}, {52, ":"}, {53, "!"}, {54, "Maj droite"}, {55, "*"},
    {56, "Alt gauche"}, {57, "Espace"}, {58, "Verr Maj"}, {59, "F1"}, {60, "F2"}, {61, "F3"}, {62, "F4"},
    {63, "F5"}, {64, "F6"}, {65, "F7"}, {66, "F8"}, {67, "F9"}, {68, "F10"}, {69, "Verr Num"},
    {70, "Arret defil"}, {71, "Pave num 7"}, {72, "Pave num 8"}, {73, "Pave num 9"}, {74, "Pave num -"},
    {75, "Pave num 4"}, {76, "Pave num 5"}, {77, "Pave num 6"}, {78, "Pave num +"}, {79, "Pave num 1"},
    {80, "Pave num 2"}, {81, "Pave num 3"}, {82, "Pave num 0"}, {83, "Pave num ."}, {86, "<"}, {87, "F11"},
    {88, "F12"}, {100, "F13"}, {101, "F14"}, {102, "F15"}, {112, "Kana"}, {115, "ABNT C1"}, {121, "Conversion"},
    {123, "Sans conversion"}, {125, "Yen"}, {126, "ABNT C2"}, {141, "Pave num ="}, {144, "Piste prec."},
    {145, "AT"}, {146, ";"}, {147, "_"}, {148, "KANJI"}, {149, "Stop"}, {150, "AX"}, {151, "Unlabel"},
    {153, "Piste suiv."}, {156, "Pave num Entree"}, {157, "Ctrl droite"}, {160, "Muet"}, {161, "Calculatrice"},
    {162, "Lecture/Pause"}, {164, "Arret media"}, {174, "Volume -"}, {176, "Volume +"}, {178, "Web Accueil"},
    {179, "Pave num ,"}, {181, "Pave num /"}, {183, "Syst"}, {184, "Alt droite"}, {197, "Pause"},
    {199, "Origine"}, {200, "Haut"}, {201, "Page prec."}, {203, "Gauche"}, {205, "Droite"}, {207, "Fin"},
    {208, "Bas"}, {209, "Page suiv."}, {210, "Inser"}, {211, "Suppr"}, {219, "WIN gauche"}, {220, "WIN droite"},
    {221, "Applications"}, {222, "Marche/Arret"}, {223, "Veille"}, {227, "Reveil"}, {229, "Web Recherche"},
    {230, "Web Favoris"}, {231, "Web Actualiser"}, {232, "Web Arret"}, {233, "Web Suivant"},
    {234, "Web Precedent"}, {235, "Poste travail"}, {236, "Courrier"}, {237, "Choix media"},
};

// Codes 21 and 44 are "Z" and "Y", the reverse of kEnglish. The umlaut keys are spelled with two
// ASCII letters ("Ue", "Oe", "Ae"), so TypedByAnotherKey treats them as words and they are not
// replaced by a "Key n" name.
const CKeyName kGerman[KEY_NAME_ENTRIES] = {
    {0, "Joy 1"}, {1, "Joy 2"}, {2, "Joy 3"}, {3, "Joy 4"}, {4, "Joy 5"}, {5, "Joy 6"}, {6, "Joy 7"},
    {7, "Joy 8"}, {8, "Joy 9"}, {9, "Joy 10"}, {10, "Joy 11"}, {11, "Joy 12"}, {12, "Joy 13"}, {13, "Joy 14"},
    {14, "Joy 15"}, {15, "Joy 16"}, {16, "Joy 17"}, {17, "Joy 18"}, {18, "Joy 19"}, {19, "Joy 20"},
    {20, "Joy 21"}, {21, "Joy 22"}, {22, "Joy 23"}, {23, "Joy 24"}, {24, "Joy 25"}, {25, "Joy 26"},
    {26, "Joy 27"}, {27, "Joy 28"}, {28, "Joy 29"}, {29, "Joy 30"}, {30, "Joy 31"}, {31, "Joy 32"},
    {32, "Joy Links"}, {33, "Joy Rechts"}, {34, "Joy Oben"}, {35, "Joy Unten"}, {1, "Esc"}, {2, "1"}, {3, "2"},
    {4, "3"}, {5, "4"}, {6, "5"}, {7, "6"}, {8, "7"}, {9, "8"}, {10, "9"}, {11, "0"}, {12, "ss"}, {13, "Akut"},
    {14, "Ruecktaste"}, {15, "Tab"}, {16, "Q"}, {17, "W"}, {18, "E"}, {19, "R"}, {20, "T"}, {21, "Z"},
    {22, "U"}, {23, "I"}, {24, "O"}, {25, "P"}, {26, "Ue"}, {27, "+"}, {28, "Eingabe"}, {29, "Strg links"},
    {30, "A"}, {31, "S"}, {32, "D"}, {33, "F"}, {34, "G"}, {35, "H"}, {36, "J"}, {37, "K"}, {38, "L"},
    {39, "Oe"}, {40, "Ae"}, {41, "Zirkumflex"}, {42, "Umschalt links"}, {43, "#"}, {44, "Y"}, {45, "X"},
    {46, "C"}, {47, "V"}, {48, "B"}, {49, "N"}, {50, "M"}, {51, ","}, {52, "."}, {53, "-"},
    {54, "Umschalt rechts"}, {55, "*"}, {56, "Alt links"}, {57, "Leertaste"}, {58, "Feststell"}, {59, "F1"},
    {60, "F2"}, {61, "F3"}, {62, "F4"}, {63, "F5"}, {64, "F6"}, {65, "F7"}, {66, "F8"}, {67, "F9"}, {68, "F10"},
    {69, "Num"}, {70, "Rollen"}, {71, "Ziffernbl. 7"}, {72, "Ziffernbl. 8"}, {73, "Ziffernbl. 9"},
    {74, "Ziffernbl. -"}, {75, "Ziffernbl. 4"}, {76, "Ziffernbl. 5"}, {77, "Ziffernbl. 6"},
    {78, "Ziffernbl. +"}, {79, "Ziffernbl. 1"}, {80, "Ziffernbl. 2"}, {81, "Ziffernbl. 3"},
    {82, "Ziffernbl. 0"}, {83, "Ziffernbl. ."}, {86, "<"}, {87, "F11"}, {88, "F12"}, {100, "F13"}, {101, "F14"},
    {102, "F15"}, {112, "Kana"}, {115, "ABNT C1"}, {121, "Umwandeln"}, {123, "Nicht umwandeln"}, {125, "Yen"},
    {126, "ABNT C2"}, {141, "Ziffernbl. ="}, {144, "Vorher. Titel"}, {145, "AT"}, {146, ";"}, {147, "_"},
    {148, "KANJI"}, {149, "Stopp"}, {150, "AX"}, {151, "Unlabel"}, {153, "Naechst. Titel"},
    {156, "Ziffernbl.Enter"}, {157, "Strg rechts"}, {160, "Stumm"}, {161, "Rechner"}, {162, "Wiedergabe"},
    {164, "Medien Stopp"}, {174, "Leiser"}, {176, "Lauter"}, {178, "Web Start"}, {179, "Ziffernbl. ,"},
    {181, "Ziffernbl. /"}, {183, "S-Abf"}, {184, "Alt Gr"}, {197, "Pause"}, {199, "Pos1"}, {200, "Oben"},
    {201, "Bild auf"}, {203, "Links"}, {205, "Rechts"}, {207, "Ende"}, {208, "Unten"}, {209, "Bild ab"},
    {210, "Einfg"}, {211, "Entf"}, {219, "WIN links"}, {220, "WIN rechts"}, {221, "Kontextmenue"},
    {222, "Ein/Aus"}, {223, "Ruhezustand"}, {227, "Aufwecken"}, {229, "Web Suche"}, {230, "Web Favoriten"},
    {231, "Web Neu laden"}, {232, "Web Stopp"}, {233, "Web Vorwaerts"}, {234, "Web Zurueck"},
    {235, "Arbeitsplatz"}, {236, "E-Mail"}, {237, "Medienauswahl"},
};

// The letter, digit and punctuation rows carry the same signs as kEnglish; the differences are in
// the keys named by words, such as "Invio" for 28. The array bound is shared by all five tables:
// too many rows do not compile, while missing ones would silently become zeroed rows at the end.
const CKeyName kItalian[KEY_NAME_ENTRIES] = {
    {0, "Joy 1"}, {1, "Joy 2"}, {2, "Joy 3"}, {3, "Joy 4"}, {4, "Joy 5"}, {5, "Joy 6"}, {6, "Joy 7"},
    {7, "Joy 8"}, {8, "Joy 9"}, {9, "Joy 10"}, {10, "Joy 11"}, {11, "Joy 12"}, {12, "Joy 13"}, {13, "Joy 14"},
    {14, "Joy 15"}, {15, "Joy 16"}, {16, "Joy 17"}, {17, "Joy 18"}, {18, "Joy 19"}, {19, "Joy 20"},
    {20, "Joy 21"}, {21, "Joy 22"}, {22, "Joy 23"}, {23, "Joy 24"}, {24, "Joy 25"}, {25, "Joy 26"},
    {26, "Joy 27"}, {27, "Joy 28"}, {28, "Joy 29"}, {29, "Joy 30"}, {30, "Joy 31"}, {31, "Joy 32"},
    {32, "Joy Sinistra"}, {33, "Joy Destra"}, {34, "Joy Su"}, {35, "Joy Giu"}, {1, "Esc"}, {2, "1"}, {3, "2"},
    {4, "3"}, {5, "4"}, {6, "5"}, {7, "6"}, {8, "7"}, {9, "8"}, {10, "9"}, {11, "0"}, {12, "-"}, {13, "="},
    {14, "Backspace"}, {15, "Tab"}, {16, "Q"}, {17, "W"}, {18, "E"}, {19, "R"}, {20, "T"}, {21, "Y"}, {22, "U"},
    {23, "I"}, {24, "O"}, {25, "P"}, {26, "["}, {27, "]"}, {28, "Invio"}, {29, "Ctrl sinistro"}, {30, "A"},
    {31, "S"}, {32, "D"}, {33, "F"}, {34, "G"}, {35, "H"}, {36, "J"}, {37, "K"}, {38, "L"}, {39, ";"},
    {40, "'"}, {41, "`"}, {42, "Maiusc sinistro"}, {43, "\\"}, {44, "Z"}, {45, "X"}, {46, "C"}, {47, "V"},
    {48, "B"}, {49, "N"}, {50, "M"}, {51, ","}, {52, "."}, {53, "/"}, {54, "Maiusc destro"}, {55, "*"},
    {56, "Alt sinistro"}, {57, "Spazio"}, {58, "Bloc Maiusc"}, {59, "F1"}, {60, "F2"}, {61, "F3"}, {62, "F4"},
    {63, "F5"}, {64, "F6"}, {65, "F7"}, {66, "F8"}, {67, "F9"}, {68, "F10"}, {69, "Bloc Num"},
    {70, "Bloc Scorr"}, {71, "Tast num 7"}, {72, "Tast num 8"}, {73, "Tast num 9"}, {74, "Tast num -"},
    {75, "Tast num 4"}, {76, "Tast num 5"}, {77, "Tast num 6"}, {78, "Tast num +"}, {79, "Tast num 1"},
    {80, "Tast num 2"}, {81, "Tast num 3"}, {82, "Tast num 0"}, {83, "Tast num ."}, {86, "\\"}, {87, "F11"},
    {88, "F12"}, {100, "F13"}, {101, "F14"}, {102, "F15"}, {112, "Kana"}, {115, "ABNT C1"}, {121, "Converti"},
    {123, "Non convertire"}, {125, "Yen"}, {126, "ABNT C2"}, {141, "Tast num ="}, {144, "Traccia prec."},
    {145, "AT"}, {146, ";"}, {147, "_"}, {148, "KANJI"}, {149, "Stop"}, {150, "AX"}, {151, "Unlabel"},
    {153, "Traccia succ."}, {156, "Tast num Invio"}, {157, "Ctrl destro"}, {160, "Muto"}, {161, "Calcolatrice"},
    {162, "Play/Pausa"}, {164, "Stop media"}, {174, "Volume -"}, {176, "Volume +"}, {178, "Web Home"},
    {179, "Tast num ,"}, {181, "Tast num /"}, {183, "Rsist"}, {184, "Alt Gr"}, {197, "Pausa"}, {199, "Home"},
    {200, "Su"}, {201, "Pag su"}, {203, "Sinistra"}, {205, "Destra"}, {207, "Fine"}, {208, "Giu"},
    {209, "Pag giu"}, {210, "Ins"}, {211, "Canc"}, {219, "WIN sinistro"}, {220, "WIN destro"},
    {221, "Applicazioni"}, {222, "Accensione"}, {223, "Sospensione"}, {227, "Riattiva"}, {229, "Web Cerca"},
    {230, "Web Preferiti"}, {231, "Web Aggiorna"}, {232, "Web Stop"}, {233, "Web Avanti"},
    {234, "Web Indietro"}, {235, "Risorse comp."}, {236, "Posta"}, {237, "Selez. media"},
};

// As in kItalian, the single-character names match kEnglish and only word names are translated.
// Codes 43 and 86 both read "\", one of the cases in which GetKeyName may have to tell two keys
// apart by number.
const CKeyName kSpanish[KEY_NAME_ENTRIES] = {
    {0, "Joy 1"}, {1, "Joy 2"}, {2, "Joy 3"}, {3, "Joy 4"}, {4, "Joy 5"}, {5, "Joy 6"}, {6, "Joy 7"},
    {7, "Joy 8"}, {8, "Joy 9"}, {9, "Joy 10"}, {10, "Joy 11"}, {11, "Joy 12"}, {12, "Joy 13"}, {13, "Joy 14"},
    {14, "Joy 15"}, {15, "Joy 16"}, {16, "Joy 17"}, {17, "Joy 18"}, {18, "Joy 19"}, {19, "Joy 20"},
    {20, "Joy 21"}, {21, "Joy 22"}, {22, "Joy 23"}, {23, "Joy 24"}, {24, "Joy 25"}, {25, "Joy 26"},
    {26, "Joy 27"}, {27, "Joy 28"}, {28, "Joy 29"}, {29, "Joy 30"}, {30, "Joy 31"}, {31, "Joy 32"},
    {32, "Joy Izq."}, {33, "Joy Derecha"}, {34, "Joy Arriba"}, {35, "Joy Abajo"}, {1, "ESC"}, {2, "1"},
    {3, "2"}, {4, "3"}, {5, "4"}, {6, "5"}, {7, "6"}, {8, "7"}, {9, "8"}, {10, "9"}, {11, "0"}, {12, "-"},
    {13, "="}, {14, "Retroceso"}, {15, "Tab"}, {16, "Q"}, {17, "W"}, {18, "E"}, {19, "R"}, {20, "T"}, {21, "Y"},
    {22, "U"}, {23, "I"}, {24, "O"}, {25, "P"}, {26, "["}, {27, "]"}, {28, "Intro"}, {29, "Ctrl izq."},
    {30, "A"}, {31, "S"}, {32, "D"}, {33, "F"}, {34, "G"}, {35, "H"}, {36, "J"}, {37, "K"}, {38, "L"},
    {39, ";"}, {40, "'"}, {41, "`"}, {42, "Mayus izq."}, {43, "\\"}, {44, "Z"}, {45, "X"}, {46, "C"}, {47, "V"},
    {48, "B"}, {49, "N"}, {50, "M"}, {51, ","}, {52, "."}, {53, "/"}, {54, "Mayus der."}, {55, "*"},
    {56, "Alt izq."}, {57, "Espacio"}, {58, "Bloq Mayus"}, {59, "F1"}, {60, "F2"}, {61, "F3"}, {62, "F4"},
    {63, "F5"}, {64, "F6"}, {65, "F7"}, {66, "F8"}, {67, "F9"}, {68, "F10"}, {69, "Bloq Num"},
    {70, "Bloq Despl"}, {71, "Tecl num 7"}, {72, "Tecl num 8"}, {73, "Tecl num 9"}, {74, "Tecl num -"},
    {75, "Tecl num 4"}, {76, "Tecl num 5"}, {77, "Tecl num 6"}, {78, "Tecl num +"}, {79, "Tecl num 1"},
    {80, "Tecl num 2"}, {81, "Tecl num 3"}, {82, "Tecl num 0"}, {83, "Tecl num ."}, {86, "\\"}, {87, "F11"},
    {88, "F12"}, {100, "F13"}, {101, "F14"}, {102, "F15"}, {112, "Kana"}, {115, "ABNT C1"}, {121, "Convertir"},
    {123, "No convertir"}, {125, "Yen"}, {126, "ABNT C2"}, {141, "Tecl num ="}, {144, "Pista ant."},
    {145, "AT"}, {146, ";"}, {147, "_"}, {148, "KANJI"}, {149, "Detener"}, {150, "AX"}, {151, "Unlabel"},
    {153, "Pista sig."}, {156, "Tecl num Intro"}, {157, "Ctrl der."}, {160, "Silencio"}, {161, "Calculadora"},
    {162, "Reprod./Pausa"}, {164, "Detener medio"}, {174, "Bajar volumen"}, {176, "Subir volumen"},
    {178, "Web Inicio"}, {179, "Tecl num ,"}, {181, "Tecl num /"}, {183, "Pet Sis"}, {184, "Alt Gr"},
    {197, "Pausa"}, {199, "Inicio"}, {200, "Arriba"}, {201, "Re Pag"}, {203, "Izquierda"}, {205, "Derecha"},
    {207, "Fin"}, {208, "Abajo"}, {209, "Av Pag"}, {210, "Insert"}, {211, "Supr"}, {219, "WIN izq."},
    {220, "WIN der."}, {221, "Aplicaciones"}, {222, "Encendido"}, {223, "Suspender"}, {227, "Activar"},
    {229, "Web Buscar"}, {230, "Web Favoritos"}, {231, "Web Actualizar"}, {232, "Web Detener"},
    {233, "Web Adelante"}, {234, "Web Atras"}, {235, "Mi PC"}, {236, "Correo"}, {237, "Selec. medio"},
};
// clang-format on

const CKeyName *const kTables[LANGUAGE_COUNT] = {kEnglish, kFrench, kGerman, kItalian, kSpanish};

// The table for Glanguage, never null, so that TableName and GetJoystickCodeName can index the
// result without a test.
const CKeyName *CurrentTable()
{
    const CKeyName *table = GetKeyNameTable(Glanguage);
    // An unknown language number gets English names here, whereas GetKeyNameTable reports it to
    // its callers as null.
    return table != nullptr ? table : kEnglish;
}

// The language's name of a keyboard scan code (only the keyboard part is searched).
const char *TableName(int scanCode)
{
    const CKeyName *table = CurrentTable();
    // The search has to start after the joystick rows because both parts reuse the same small
    // numbers: code 1 is "Joy 2" in the first part and "Escape" in the second. Starting at 0 would
    // name the Escape key after a joystick button.
    for (int i = KEY_NAME_JOYSTICK_ENTRIES; i < KEY_NAME_ENTRIES; i++) {
        if (table[i].m_Code == scanCode)
            return table[i].m_Name;
    }
    // The codes have gaps, for example 84 and 85 between "Num Pad ." and the key at 86. GetKeyName
    // passes this null on to its caller when the key types no character either.
    return nullptr;
}

// The one-byte name of a character a key types: the character itself where
// the menus' fonts draw it (printable ASCII and the Latin-1 letters and
// signs, which they hold at their own codes), a small letter as its capital;
// 0 for a character they cannot draw.
int KeyCharacterName(int character)
{
    // The space is left out on purpose: as a character it would give a blank name, so it falls
    // through to the next test, yields 0, and the space bar keeps its word from the table.
    if (character > ' ' && character < 0x7F)
        return character;
    // This also catches everything below the printable range, 0 included, and the control codes
    // 0x7F to 0x9F, so a key that types nothing visible ends up with no character name.
    if (character <= 0xA0 || character > 0xFF || character == 0xAD)
        return 0; // beyond Latin-1, no-break space and soft hyphen
    // Latin-1's small letters sit 0x20 above their capitals (the division
    // sign between them excepted); sharp s and y diaeresis have none there.
    if (character >= 0xE0 && character <= 0xFE && character != 0xF7)
        return character - 0x20;
    // What is left is already in its final form: the signs and capitals from 0xA1 to 0xDF, the
    // division sign 0xF7 and y diaeresis 0xFF. A small a umlaut, 0xE4, has become 0xC4 above, the
    // same result as its capital gives. Every result of this function lies in 0 to 255, which
    // GetKeyName relies on when it uses it as an array index.
    return character;
}

// Whether a key other than scanCode types the single character `name` spells.
bool TypedByAnotherKey(const char *name, int scanCode)
{
    // The empty string is tested first, so name[1] is read only when name[0] is a real character.
    // "F1" and "Ue" stop here; "M" and ";" go on to the search.
    if (name[0] == '\0' || name[1] != '\0')
        return false; // words name no character a key types
    // Plain char may be signed, and a byte such as 0xC4 would then turn negative and match none of
    // the results of KeyCharacterName, which are never below 0. The tables hold only ASCII, where
    // the cast changes nothing.
    const int sign = (unsigned char)name[0];
    // Tries each scan code from 1 to 255, so one call can ask for the character of up to 254 other
    // keys.
    for (int other = 1; other < 256; other++) {
        // The other key goes through KeyCharacterName as well, so both sides are compared in the
        // form in which names are shown. A key with no drawable character gives 0 and cannot
        // match, since sign is not 0 here.
        if (other != scanCode && KeyCharacterName(DInputKeyCharacter(other)) == sign)
            return true;
    }
    // No other key types the sign, so the table's name is unambiguous and GetKeyName can use it as
    // it stands.
    return false;
}

} // namespace

// Hands out the whole table, joystick rows first and keyboard rows after them. The tables are
// constant and live as long as the program, so the pointer stays valid and must not be freed.
const CKeyName *GetKeyNameTable(int language)
{
    // Both ends are checked because the number is used directly as an index: -1 or LANGUAGE_COUNT
    // would read outside kTables.
    if (language < 0 || language >= LANGUAGE_COUNT)
        return nullptr;
    // The language number is the position in kTables: 0 English, 1 French, 2 German, 3 Italian, 4
    // Spanish. A language added or moved has to change place in both the constants and that array.
    return kTables[language];
}

// Tries three sources in turn: the character the key types on the present layout, the language's
// table, and "Key n" when the table's sign would be mistaken for another key. The result is null
// when the key types nothing drawable and has no row. The text lies in static storage, which the
// caller must not free.
const char *GetKeyName(int scanCode)
{
    // A key that types a character is named by what the person's own layout
    // puts on it, whatever the language: the key-name tables spell the letter
    // keys of one country's keyboard, and a French table on an American
    // keyboard would call the Q key "A". The keys with words keep the language's.
    static char s_Characters[256][2];
    // One buffer for each scan code, as s_Characters has one for each character, so names of
    // several keys can be held at the same time: a later call for another key does not overwrite
    // an earlier result, and one for the same key writes the same text.
    static char s_Codes[256][16]; // "Key 255" at most
    // Asked anew on each call, so a change in what DInputKeyCharacter reports shows in the next
    // name. If it gives 0xE9, a small e acute, the name becomes the single byte 0xC9.
    const int character = KeyCharacterName(DInputKeyCharacter(scanCode));
    // Zero stands for a key without a drawable character, such as one named by a word, and sends
    // it on to the table.
    if (character != 0) {
        // Only the first byte is written. The second is 0 from static initialisation and is never
        // touched, so it ends the string. The index is 1 to 255 here, within the 256 entries.
        s_Characters[character][0] = (char)character;
        return s_Characters[character];
    }
    const char *name = TableName(scanCode);
    // The order of the tests matters. The null test comes first because TypedByAnotherKey reads
    // the name, and the range test guards the index into s_Codes. The search through all keys
    // comes last, so it runs only when needed. For example, if key 86 types nothing and key 43
    // types a backslash, the English table's "\" for 86 would name the wrong key, and the result
    // is "Key 86". If no other key types it, "\" is returned.
    if (name == nullptr || scanCode <= 0 || scanCode > 255 || !TypedByAnotherKey(name, scanCode))
        return name;
    // The table's sign is what another key of this keyboard types: the code
    // tells the two apart.
    std::snprintf(s_Codes[scanCode], sizeof(s_Codes[scanCode]), "Key %d", scanCode);
    // Reached only with scanCode from 1 to 255; the longest text, "Key 255", takes 8 of the 16
    // bytes with its terminator.
    return s_Codes[scanCode];
}

// Names a joystick input in the current language, from the table alone, as the keyboard's layout
// has no bearing on it. Codes 0 to 31 are the buttons, shown counting from 1, so code 0 is "Joy
// 1"; 32 to 35 are left, right, up and down. Code 33 is "Joy Right" in English and "Joy Droite" in
// French.
const char *GetJoystickCodeName(int code)
{
    const CKeyName *table = CurrentTable();
    // Stops before the keyboard rows, the counterpart of the start in TableName: a joystick code
    // must not find a key's name, nor a key's code a joystick's.
    for (int i = 0; i < KEY_NAME_JOYSTICK_ENTRIES; i++) {
        if (table[i].m_Code == code)
            return table[i].m_Name;
    }
    // A code without a joystick row, such as -1, has no substitute name, so the caller has to be
    // ready for null.
    return nullptr;
}
