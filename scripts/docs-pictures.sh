#!/bin/sh
# Retakes every screenshot of the game that the README lists under "Screenshots of the game" and copies
# them into docs/. The pictures are drawn by the running game: the end-to-end cases below drive the real
# program (in the checking build, as the tests run it) through the menus and matches and save the frames.
# Fails, copying nothing, when the build or a case fails or when a listed picture was not made by this run.
#
#   scripts/docs-pictures.sh            # builds what is missing, runs the cases three at a time
#   JOBS=2 scripts/docs-pictures.sh     # fewer at a time
set -eu

cd "$(dirname "$0")/.."
jobs=${JOBS:-3}
out=build/ci/tests

# The cases that save the pictures (tests/tennis/endtoend), one a line.
cases='OstelinEndToEnd.TitleToAnExhibitionCourtAndACupTieSavedAndLoaded
OstelinEndToEnd.ModesOptionsAndKeysFromTheMainMenuAndTheNextStart
OstelinPlayThrough.TitleControlsNameEditorExhibitionPausePracticeAndDoubles
MatchOverlayEndToEnd.PanelAndCallOutOverTheDemoCourt
TournamentEndToEnd.ChosenPlayedRecordedSavedAndLoaded
PagesEndToEnd.ThePagesNameTheCourtThePlayersAndTheCountries
MenuWordsEndToEnd.EveryScriptStatementRunsAndEveryObjectTypeDraws
KeptChoicesEndToEnd.EitherPersonsPauseKeyClosesThePausePage
CourtScreenEndToEnd/CourtChoiceEndToEnd.TheCourtStaysBetweenTheListAndThePictureAfterEachChoice/singles
CourtScreenEndToEnd/CourtChoiceEndToEnd.TheCourtStaysBetweenTheListAndThePictureAfterEachChoice/doubles'

# The README's screenshots: the "- `docs/NAME.png`" lines between "Screenshots of the game" and the
# test pictures' list.
pictures=$(sed -n '/^Screenshots of the game/,/^Test pictures/p' README.md | sed -n 's/^- `docs\/\([^`]*\.png\)`.*/\1/p')
if [ -z "$pictures" ]; then
    echo "docs-pictures: the README lists no screenshots under \"Screenshots of the game\"" >&2
    exit 1
fi

cmake --preset ci >/dev/null
cmake --build --preset ci -j"$jobs" --target test_ostelin_e2e

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
stamp="$logs/started"
touch "$stamp"
# Pictures are compared by time with the stamp: a file of the same second counts as made.
sleep 1

echo "docs-pictures: running $(echo "$cases" | wc -l) cases, $jobs at a time (logs in $logs while it runs)"
failed=0
echo "$cases" | xargs -P "$jobs" -I{} sh -c '
    log="$1/$(echo "$2" | tr "/" "_").log"
    if (cd "$3" && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ./test_ostelin_e2e --gtest_filter="$2") >"$log" 2>&1; then
        echo "  made by $2"
    else
        echo "  FAILED: $2 (the end of its output follows)"
        tail -n 40 "$log"
        exit 1
    fi' sh "$logs" {} "$out" || failed=1
if [ "$failed" -ne 0 ]; then
    echo "docs-pictures: a case failed; docs/ left as it was" >&2
    exit 1
fi

missing=""
for picture in $pictures; do
    if [ ! -f "$out/$picture" ] || [ "$out/$picture" -ot "$stamp" ]; then
        missing="$missing $picture"
    fi
done
if [ -n "$missing" ]; then
    echo "docs-pictures: not made by this run:$missing; docs/ left as it was" >&2
    exit 1
fi
for picture in $pictures; do
    cp "$out/$picture" "docs/$picture"
done
echo "docs-pictures: $(echo "$pictures" | wc -w) pictures copied into docs/"
