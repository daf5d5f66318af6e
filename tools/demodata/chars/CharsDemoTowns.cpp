// The roster's home towns (see CharsDemoTowns.h).
#include "CharsDemoTowns.h"

namespace {

// Two a country, in the countries' order. Plain letters only, as the menu
// fonts draw them, and short enough for the court screen's facts column.
const char *const kTowns[32] = {
    "Wattle Bend", "Emu Crossing", // Australia
    "Porto Serrano", "Vila Aurora", // Brazil
    "Kawaminato", "Shiraumi-cho", // Japan
    "Stari Kamen", "Novi Brijeg", // Croatia
    "Horni Lipov", "Zlata Hora", // Czech Republic
    "Saint-Aubrac", "Val-Fleuri", // France
    "Eichenwalde", "Hohenbruck", // Germany
    "Ashcombe Green", "Millbrook Heath", // Great Britain
    "Borgo Fiorito", "Castelmare Alto", // Italy
    "Mlima Juu", "Mto Safi", // Kenya
    "Villa Serena", "San Isidro Alto", // Mexico
    "Ain Zahra", "Tizi Nour", // Morocco
    "Stara Breza", "Horna Luka", // Slovakia
    "Puerto Alba", "Villapinar", // Spain
    "Norra Solvik", "Alvby Bruk", // Sweden
    "Maple Ridge", "Pine Hollow", // United States
};

} // namespace

std::string DemoRosterHomeTown(int player) { return kTowns[player & 31]; }
