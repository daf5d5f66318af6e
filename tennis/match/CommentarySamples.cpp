// The commentary sample table: 544 recordings in the order the sound back end
// numbers its commentary streams. Two entries are empty; every other one is
// stream k when it is the k-th non-empty name, and the back end opens it as
// "comm\<name>.wav" in the language's voice-over archive. The phrase lists
// of the commentator refer to the recordings by that stream number.
#include "CommentarySamples.h"

namespace {

// Fixes which recording each commentary stream number means and offers the list whole, as a count,
// or by number. A stream number is a position among the non-null names, so it equals the array
// index until the two empty entries at 448 and 449 and is two less after them: TAGT207B is index
// 447 and stream 447, TAGT208A is index 450 and stream 448, W243B is index 543 and stream 541.
// Inserting, removing or swapping a name therefore changes what existing numbers play. The
// counting and lookup functions below must skip empty entries by the same test to agree on the
// numbering.
const CommentaryPhrase kSamples[COMMENTARY_SAMPLE_ENTRIES] = {
    {"GP1A", 0}, {"GP1B", 0}, {"GP2A", 0}, {"GP2B", 0}, {"GP3A", 0}, {"GP3B", 0}, {"GP4A", 0}, {"GP4B", 0},
    {"GP5A", 0}, {"GP6A", 0}, {"GP6B", 0}, {"GP7A", 0}, {"GP7B", 0}, {"GP8A", 0}, {"GP8B", 0}, {"GP8C", 0},
    {"GP9A", 0}, {"GP9B", 0}, {"SC10A", 0}, {"SC10B", 0}, {"SC10C", 0}, {"SC10D", 0}, {"SC11A", 0},
    {"SC12A", 0}, {"SC12B", 0}, {"SC13A", 0}, {"SC13B", 0}, {"SC13C", 0}, {"SC14A", 0}, {"SC14B", 0},
    {"SC14C", 0}, {"SC15A", 0}, {"SC15B", 0}, {"SC15C", 0}, {"SC16A", 0}, {"SC16B", 0}, {"SC16C", 0},
    {"SC17A", 0}, {"SC17B", 0}, {"SC18A", 0}, {"SC18B", 0}, {"SC19A", 0}, {"SC19B", 0}, {"SC19C", 0},
    {"SC20A", 0}, {"SC20B", 0}, {"SC21A", 0}, {"SC21B", 0}, {"SC21C", 0}, {"SC21D", 0}, {"SC22A", 0},
    {"SC22B", 0}, {"SC22C", 0}, {"SC23A", 0}, {"SC23B", 0}, {"SC24A", 0}, {"SC24B", 0}, {"SC25A", 0},
    {"SC25B", 0}, {"SC26A", 0}, {"SC26B", 0}, {"SC27A", 0}, {"SC27B", 0}, {"GE28A", 0}, {"GE28B", 0},
    {"GE29A", 0}, {"GE29B", 0}, {"GE30A", 0}, {"GE30B", 0}, {"GE31A", 0}, {"GE31B", 0}, {"GE32A", 0},
    {"GE32B", 0}, {"GE33A", 0}, {"GE33B", 0}, {"GE34A", 0}, {"GE34B", 0}, {"GE34C", 0}, {"GE34D", 0},
    {"GE35A", 0}, {"GE35B", 0}, {"GE36A", 0}, {"GE36B", 0}, {"GE36C", 0}, {"GE37A", 0}, {"GE37B", 0},
    {"GE37C", 0}, {"GE38A", 0}, {"GE38B", 0}, {"GE39A", 0}, {"GE39B", 0}, {"GE40A", 0}, {"GE40B", 0},
    {"GE41A", 0}, {"GE41B", 0}, {"GE42A", 0}, {"GE42B", 0}, {"GE43A", 0}, {"GE43B", 0}, {"GE44A", 0},
    {"GE44B", 0}, {"GE45A", 0}, {"GE45B", 0}, {"GE46A", 0}, {"GE46B", 0}, {"GE47A", 0}, {"GE47B", 0},
    {"GE48A", 0}, {"GE48B", 0}, {"GE48C", 0}, {"GE49A", 0}, {"GE49B", 0}, {"GE49C", 0}, {"GE49D", 0},
    {"GE50A", 0}, {"GE51A", 0}, {"GE52A", 0}, {"GE52B", 0}, {"GE53A", 0}, {"GE53B", 0}, {"GE53C", 0},
    {"GE54A", 0}, {"GE54B", 0}, {"GE55A", 0}, {"GE55B", 0}, {"GE56A", 0}, {"GE56B", 0}, {"GE57A", 0},
    {"GE57B", 0}, {"GE57C", 0}, {"GE58A", 0}, {"GE58B", 0}, {"GE58C", 0}, {"A59A", 0}, {"A59B", 0},
    {"A60A", 0}, {"A60B", 0}, {"A60C", 0}, {"A61A", 0}, {"A61B", 0}, {"A61C", 0}, {"A62A", 0}, {"A62B", 0},
    {"A63A", 0}, {"A64A", 0}, {"A65A", 0}, {"A65B", 0}, {"A66A", 0}, {"A66B", 0}, {"A66C", 0}, {"A66D", 0},
    {"A66E", 0}, {"A66F", 0}, {"A67A", 0}, {"A67B", 0}, {"A68A", 0}, {"A68B", 0}, {"A69A", 0}, {"A69B", 0},
    {"A69C", 0}, {"A70A", 0}, {"A70B", 0}, {"A71A", 0}, {"A71B", 0}, {"A72A", 0}, {"A72B", 0}, {"A73A", 0},
    {"A73B", 0}, {"A74A", 0}, {"A74B", 0}, {"A75A", 0}, {"A75B", 0}, {"A75C", 0}, {"A76A", 0}, {"A76B", 0},
    {"A76C", 0}, {"AC77A", 0}, {"AC77B", 0}, {"AC78A", 0}, {"AC79A", 0}, {"AC79B", 0}, {"AC80A", 0},
    {"AC81A", 0}, {"AC81B", 0}, {"AC82A", 0}, {"AC82B", 0}, {"AC83A", 0}, {"AC83B", 0}, {"AC84A", 0},
    {"AC85A", 0}, {"AC85B", 0}, {"AC86A", 0}, {"AC86B", 0}, {"AC87A", 0}, {"AC87B", 0}, {"AC87C", 0},
    {"AC88A", 0}, {"AC88B", 0}, {"AC89A", 0}, {"AC89B", 0}, {"AC89C", 0}, {"AC90A", 0}, {"AC90B", 0},
    {"AC90C", 0}, {"AC91A", 0}, {"AC91B", 0}, {"AC91C", 0}, {"AC92A", 0}, {"AC92B", 0}, {"AC93A", 0},
    {"AC93B", 0}, {"AC94A", 0}, {"AC94B", 0}, {"AC94C", 0}, {"AC95A", 0}, {"AC95B", 0}, {"LG96A", 0},
    {"LG96B", 0}, {"LG96C", 0}, {"LG97A", 0}, {"LG97B", 0}, {"LG98A", 0}, {"LG98B", 0}, {"LG98C", 0},
    {"LG99A", 0}, {"LG99B", 0}, {"LG100A", 0}, {"LG100B", 0}, {"LG100C", 0}, {"LG101A", 0}, {"LG101B", 0},
    {"LG102A", 0}, {"LG102B", 0}, {"LG103A", 0}, {"LG103B", 0}, {"LG104C", 0}, {"LG104D", 0}, {"LG105A", 0},
    {"LG105B", 0}, {"LG106A", 0}, {"LG106B", 0}, {"LG107A", 0}, {"LG107B", 0}, {"LG108A", 0}, {"LG109A", 0},
    {"LG110A", 0}, {"LG111A", 0}, {"LG111B", 0}, {"LG112A", 0}, {"LG112B", 0}, {"LG113A", 0}, {"LG113B", 0},
    {"WC114A", 0}, {"WC114B", 0}, {"WC114C", 0}, {"WC115A", 0}, {"WC115B", 0}, {"WC115C", 0}, {"WC116A", 0},
    {"WC116B", 0}, {"WC116C", 0}, {"WC117A", 0}, {"WC117B", 0}, {"WC117C", 0}, {"WC118A", 0}, {"WC118B", 0},
    {"WC119A", 0}, {"WC119B", 0}, {"WC120A", 0}, {"WC121A", 0}, {"WC122A", 0}, {"WC124A", 0}, {"WC125A", 0},
    {"WC126A", 0}, {"WC127A", 0}, {"WC128A", 0}, {"WC128B", 0}, {"WC129A", 0}, {"WC130A", 0}, {"WIN131A", 0},
    {"WIN131B", 0}, {"WIN132A", 0}, {"WIN132B", 0}, {"WIN133A", 0}, {"WIN134A", 0}, {"WIN134B", 0},
    {"WIN135A", 0}, {"WIN136A", 0}, {"WIN136B", 0}, {"WIN136C", 0}, {"WIN136D", 0}, {"WIN137A", 0},
    {"WIN137B", 0}, {"WIN137C", 0}, {"WIN138A", 0}, {"WIN138B", 0}, {"WIN139A", 0}, {"WIN139B", 0},
    {"WIN140A", 0}, {"WIN140B", 0}, {"WIN140C", 0}, {"WCD141A", 0}, {"WCD141B", 0}, {"WCD142A", 0},
    {"WCD143A", 0}, {"WCD143B", 0}, {"WCD144A", 0}, {"WCD145A", 0}, {"WCD145B", 0}, {"WCD146A", 0},
    {"WCD146B", 0}, {"WCD146C", 0}, {"WCD147A", 0}, {"WCD147B", 0}, {"WCD147C", 0}, {"DC148A", 0},
    {"DC148B", 0}, {"DC148C", 0}, {"DC149A", 0}, {"DC149B", 0}, {"DC149C", 0}, {"DC149D", 0}, {"DC150A", 0},
    {"DC150B", 0}, {"DC150C", 0}, {"DC150D", 0}, {"DC151A", 0}, {"DC151B", 0}, {"DC152A", 0}, {"DC152B", 0},
    {"DC152C", 0}, {"DC153A", 0}, {"DC153B", 0}, {"DC154A", 0}, {"DC154B", 0}, {"DC154C", 0}, {"DC154D", 0},
    {"DPC155A", 0}, {"DPC155B", 0}, {"DPC155C", 0}, {"DPC156A", 0}, {"DPC156B", 0}, {"DPC156C", 0},
    {"DPC156D", 0}, {"DPC156E", 0}, {"DPC157A", 0}, {"DPC157B", 0}, {"DPC158A", 0}, {"DPC158B", 0},
    {"DPC159A", 0}, {"DPC159B", 0}, {"DPC160A", 0}, {"DPC160B", 0}, {"DPC161A", 0}, {"DPC161B", 0},
    {"DPC162A", 0}, {"DPC162B", 0}, {"DWD163A", 0}, {"DWD163B", 0}, {"DWD164A", 0}, {"DWD164B", 0},
    {"DWD165A", 0}, {"DWD165B", 0}, {"DWD166A", 0}, {"DWD167A", 0}, {"DWD167B", 0}, {"DWD168A", 0},
    {"DWD169A", 0}, {"DWD169B", 0}, {"DWD169C", 0}, {"DWD170A", 0}, {"DWD171A", 0}, {"DWD171B", 0},
    {"DWD171C", 0}, {"DWD172A", 0}, {"DWD172B", 0}, {"DWD173A", 0}, {"DWD173B", 0}, {"TAG174A", 0},
    {"TAG174B", 0}, {"TAG174C", 0}, {"TAG175A", 0}, {"TAG175B", 0}, {"TAG175C", 0}, {"TAG175D", 0},
    {"TAG176A", 0}, {"TAG176B", 0}, {"TAG177A", 0}, {"TAG177B", 0}, {"TAG178A", 0}, {"TAG178B", 0},
    {"TAG178C", 0}, {"TAG179A", 0}, {"TAG179B", 0}, {"TAG180A", 0}, {"TAG180B", 0}, {"TAG181A", 0},
    {"TAG181B", 0}, {"TAG182A", 0}, {"TAG183A", 0}, {"TAG183B", 0}, {"TAG184A", 0}, {"TAG185A", 0},
    {"TAG185B", 0}, {"TAG185C", 0}, {"TAG186A", 0}, {"TAG186B", 0}, {"TAG187A", 0}, {"TAG187B", 0},
    {"TAGW188A", 0}, {"TAGW188B", 0}, {"TAGW188C", 0}, {"TAGW189A", 0}, {"TAGW189B", 0}, {"TAGW190A", 0},
    {"TAGW191", 0}, {"TAGW192", 0}, {"TAGW193A", 0}, {"TAGW193B", 0}, {"TAGW194A", 0}, {"TAGW194B", 0},
    {"TAGW195A", 0}, {"TAGW195B", 0}, {"TAGW196A", 0}, {"TAGW196B", 0}, {"TAGW197A", 0}, {"TAGT198A", 0},
    {"TAGT198B", 0}, {"TAGT199A", 0}, {"TAGT199B", 0}, {"TAGT200A", 0}, {"TAGT200B", 0}, {"TAGT201A", 0},
    {"TAGT201B", 0}, {"TAGT202A", 0}, {"TAGT202B", 0}, {"TAGT202C", 0}, {"TAGT203A", 0}, {"TAGT203B", 0},
    {"TAGT204A", 0}, {"TAGT204B", 0}, {"TAGT205A", 0}, {"TAGT205B", 0}, {"TAGT206A", 0}, {"TAGT206B", 0},
    {"TAGT206C", 0}, {"TAGT207A", 0}, {"TAGT207B", 0}, {nullptr, 0}, {nullptr, 0}, {"TAGT208A", 0},
    {"TAGT208B", 0}, {"TAGT208C", 0}, {"TAGT209A", 0}, {"TAGT209B", 0}, {"TAGT209C", 0}, {"TAGT210A", 0},
    {"TAGT210B", 0}, {"TAGT210C", 0}, {"TAGT211A", 0}, {"TAGT211B", 0}, {"TAGT212A", 0}, {"TAGT212B", 0},
    {"AB213A", 0}, {"AB213B", 0}, {"AB214A", 0}, {"AB214B", 0}, {"AB214C", 0}, {"AB215A", 0}, {"AB215B", 0},
    {"AB215C", 0}, {"AB215D", 0}, {"AB216A", 0}, {"AB216B", 0}, {"AB217A", 0}, {"AR219A", 0}, {"AR219B", 0},
    {"AR219C", 0}, {"AR219D", 0}, {"AR220A", 0}, {"AR220B", 0}, {"AR220C", 0}, {"AR221A", 0}, {"AR221B", 0},
    {"AR221C", 0}, {"AR222A", 0}, {"AR222B", 0}, {"AR222C", 0}, {"AR222D", 0}, {"AR222E", 0}, {"AR223A", 0},
    {"AR223B", 0}, {"AR224A", 0}, {"AR224B", 0}, {"AR224C", 0}, {"AR224D", 0}, {"AR225A", 0}, {"AR225B", 0},
    {"AR225C", 0}, {"AR226A", 0}, {"AR226B", 0}, {"AR226C", 0}, {"AR227A", 0}, {"AR227B", 0}, {"AR227C", 0},
    {"AR228A", 0}, {"AR228B", 0}, {"AR229A", 0}, {"AR229B", 0}, {"AR229C", 0}, {"W230A", 0}, {"W230B", 0},
    {"W231A", 0}, {"W231B", 0}, {"W232A", 0}, {"W232B", 0}, {"W233A", 0}, {"W233B", 0}, {"W233C", 0},
    {"W233D", 0}, {"W233E", 0}, {"W234A", 0}, {"W234B", 0}, {"W235A", 0}, {"W235B", 0}, {"W236A", 0},
    {"W236B", 0}, {"W237A", 0}, {"W237B", 0}, {"W237C", 0}, {"W238A", 0}, {"W238B", 0}, {"W238C", 0},
    {"W239A", 0}, {"W239B", 0}, {"W239C", 0}, {"W240A", 0}, {"W240B", 0}, {"W241A", 0}, {"W241B", 0},
    {"W242A", 0}, {"W242C", 0}, {"W243A", 0}, {"W243B", 0},
};

} // namespace

// The returned pointer refers to the static array itself, so it stays valid for the whole run and
// the caller must not free it. A caller walking the entries has to expect null names in the middle
// and must not treat the first one as an end marker, since 94 more recordings follow the gap.
const CommentaryPhrase *GetCommentarySamples(int *count)
{
    // The count is optional: passing null skips the write and still returns the table. The number
    // reported is the array size of 544, not the 542 playable streams, so it is the right bound
    // for indexing entries and the wrong one for checking a stream number.
    if (count != nullptr)
        *count = COMMENTARY_SAMPLE_ENTRIES;
    // The array decays to a pointer to its first entry here, which loses the length. That is why
    // the entry count has to travel separately through the out parameter.
    return kSamples;
}

// Counts from the table each time instead of returning COMMENTARY_STREAM_COUNT, so the result
// follows an edit of the names while the constant does not. The two have to agree, because the
// commentator checks its stream numbers against the constant: naming one of the empty entries
// would make this 543 and leave that limit at 542.
int CountCommentaryStreams()
{
    int streams = 0;
    // The comparison yields 1 for a named entry and 0 for an empty one, so adding it counts the
    // names without a branch. Entries left out of the initializer would be null as well and would
    // simply lower the total.
    for (const CommentaryPhrase &sample : kSamples)
        streams += sample.m_Name != nullptr;
    return streams;
}

// Finds a name by walking the entries and counting down, because the gap rules out indexing the
// array directly with the stream number. The cost grows with the number, up to the full 544
// entries. The result points to a string literal, so it needs no release, and null is the answer
// for a number that has no recording.
const char *GetCommentaryStreamName(int stream)
{
    // A negative number could never reach zero by counting down, so it is answered at once. This
    // also keeps the decrement below from overflowing on the lowest int value.
    if (stream < 0)
        return nullptr;
    for (const CommentaryPhrase &sample : kSamples) {
        // An empty entry must be passed over before the countdown is touched. If it used up a
        // number, stream 448 would land on the first empty entry instead of TAGT208A.
        if (sample.m_Name == nullptr)
            continue;
        // The test reads the value before the decrement, so zero means that this entry is the one
        // asked for. For stream 2 the values tested are 2 at GP1A, 1 at GP1B and 0 at GP2A, which
        // is returned.
        if (stream-- == 0)
            return sample.m_Name;
    }
    // Reached when the names run out first, as for stream 542: the last name, W243B, is tested
    // with 1 left.
    return nullptr;
}
