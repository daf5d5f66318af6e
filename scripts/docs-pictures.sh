#!/bin/sh
# Retakes every screenshot of the game that the README lists under "Screenshots of the game" and copies
# them into docs/. The pictures are drawn by the running game: the end-to-end cases below drive the real
# program (in the checking build, as the tests run it) through the menus and matches and save the frames.
# Every case runs twice and each picture must come out byte for byte the same both times. Fails, copying
# nothing, when the build or a case fails, when a listed picture was not made by a run or when the two
# runs' pictures differ.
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

# The cases run in UTC: the arena's clock boards show the driven game's fixed wall clock in the local
# time zone, and every machine is to take the same pictures. They run without the leak checker (the
# test run checks for leaks): its stop of every thread at the program's end can itself crash while
# the sound and movie threads wind down, which would fail a retake whose pictures were all made.
asan="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# The first run's pictures, kept for a look when the second run's differ.
first=build/ci/docs-pictures-first-run

# Runs every case once ($1 names the run); fails when a case fails or a
# listed picture was not made by the run.
run_cases() {
    stamp="$logs/started-$1"
    touch "$stamp"
    # Pictures are compared by time with the stamp: a file of the same second counts as made.
    sleep 1
    echo "docs-pictures: $1 run, $(echo "$cases" | wc -l) cases, $jobs at a time (logs in $logs while it runs)"
    failed=0
    echo "$cases" | xargs -P "$jobs" -I{} sh -c '
        log="$1/$(echo "$2" | tr "/" "_").log"
        if (cd "$3" && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ASAN_OPTIONS="$4" TZ=UTC \
            ./test_ostelin_e2e --gtest_filter="$2") >"$log" 2>&1; then
            echo "  made by $2"
        else
            echo "  FAILED: $2 (the end of its output follows)"
            tail -n 40 "$log"
            exit 1
        fi' sh "$logs" {} "$out" "$asan" || failed=1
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
        echo "docs-pictures: not made by the $1 run:$missing; docs/ left as it was" >&2
        exit 1
    fi
}

# Every picture is taken twice, and the two must be the same file: a picture
# that depends on the machine's speed, its clock or the order threads run in
# would change the docs at every retake.
run_cases first
rm -rf "$first"
mkdir -p "$first"
for picture in $pictures; do
    cp "$out/$picture" "$first/$picture"
done
run_cases second
differ=""
for picture in $pictures; do
    cmp -s "$first/$picture" "$out/$picture" || differ="$differ $picture"
done
if [ -n "$differ" ]; then
    echo "docs-pictures: two runs of the same tree made different pictures:$differ (the first run's are in $first);" \
        "docs/ left as it was" >&2
    exit 1
fi
rm -rf "$first"
for picture in $pictures; do
    cp "$out/$picture" "docs/$picture"
done
echo "docs-pictures: $(echo "$pictures" | wc -w) pictures made twice alike and copied into docs/"
