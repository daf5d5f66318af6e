// Edits of a saved national-team cup record (WORLD_GROUP_RECORD_SIZE bytes,
// one signed byte a field) into counts the game never writes, shared by the
// cup's own tests and the load walked through the menus.
#pragma once

#include "WorldGroupTournament.h"

#include <cstddef>
#include <vector>

// The tie at byte tieAt made three rubbers in, won 3-0 by side `winner`
// while every one of those rubbers' sets goes to the other side, 6-0: rubbers
// won that its rubbers' sets do not give.
inline void EditRubbersWonAgainstTheirSets(std::vector<unsigned char> &record, size_t tieAt, int winner)
{
    const int loser = 1 - winner;
    record[tieAt + 4] = 3;          // the next rubber
    record[tieAt + 8 + winner] = 3; // rubbers won by each side
    record[tieAt + 8 + loser] = 0;
    for (int r = 0; r < 3; r++) {
        const size_t rubber = tieAt + 10 + WORLD_GROUP_RUBBER_SIZE * (size_t)r;
        record[rubber + loser] = r == WORLD_GROUP_DOUBLES ? 3 : 2; // sets won
        for (int set = 0; set < record[rubber + loser]; set++)
            record[rubber + 2 + 2 * set + loser] = 6;
    }
}
