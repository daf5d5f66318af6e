// The commentator's two data files. "AV\PACMTRY.BIN" is a u32 record count
// followed by 116-byte phrase records; "AV\PACMTRYL.BIN" is five i16 list
// lengths followed by each non-empty list's i16 entries. Both are read whole,
// checked against their own size and only then taken: the count and lengths
// come from the file, so a count whose records the file cannot hold, or a
// list length below 0 or past the end, refuses both files and the commentator
// stays silent. A phrase name is cut at its last byte whatever the file holds.
#include "Commentator.h"

#include "PakFile.h"
#include "trace.h"

#include <cstring>

namespace {

const char kRecordsPath[] = "AV\\PACMTRY.BIN";
const char kListsPath[] = "AV\\PACMTRYL.BIN";

uint16_t Get16(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t *p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

// The whole file, or false when it is missing or cannot be read.
bool ReadWhole(CPakFile &pak, const char *path, std::vector<uint8_t> *bytes)
{
    int handle = pak.OpenFile(path, "rb");
    if (handle < 0)
        return false;
    int length = pak.GetFileLength(handle);
    bytes->assign(length > 0 ? (size_t)length : 0, 0);
    int got = bytes->empty() ? 0 : pak.ReadFile(bytes->data(), bytes->size(), handle);
    pak.CloseFile(handle);
    return got == length;
}

} // namespace

bool CCommentator::LoadData(CPakFile &pak)
{
    FreeData();
    std::vector<uint8_t> records, lists;
    if (!ReadWhole(pak, kRecordsPath, &records)) {
        Trace(-1, TRACE_COMMENTATOR, "CCommentator::LoadData: %s missing; no commentary\n", kRecordsPath);
        return false;
    }
    if (!ReadWhole(pak, kListsPath, &lists)) {
        Trace(-1, TRACE_COMMENTATOR, "CCommentator::LoadData: %s missing; no commentary\n", kListsPath);
        return false;
    }
    return SetData(records.data(), records.size(), lists.data(), lists.size());
}

bool CCommentator::SetData(const uint8_t *records, size_t recordsSize, const uint8_t *lists, size_t listsSize)
{
    FreeData();
    if (records == nullptr || recordsSize < 4) {
        Trace(0, TRACE_COMMENTATOR, "CCommentator::LoadData: no record count\n");
        return false;
    }
    uint64_t count = Get32(records);
    if (4 + COMMENT_RECORD_SIZE * count > recordsSize) {
        Trace(0, TRACE_COMMENTATOR, "CCommentator::LoadData: %llu records do not fit in %zu bytes\n",
              (unsigned long long)count, recordsSize);
        return false;
    }
    if (lists == nullptr || listsSize < 2 * COMMENT_LIST_COUNT) {
        Trace(0, TRACE_COMMENTATOR, "CCommentator::LoadData: no list lengths\n");
        return false;
    }
    int lengths[COMMENT_LIST_COUNT];
    size_t needed = 2 * COMMENT_LIST_COUNT;
    for (int i = 0; i < COMMENT_LIST_COUNT; i++) {
        lengths[i] = (int16_t)Get16(lists + 2 * i);
        if (lengths[i] < 0) {
            Trace(0, TRACE_COMMENTATOR, "CCommentator::LoadData: list %d has length %d\n", i, lengths[i]);
            return false;
        }
        needed += 2 * (size_t)lengths[i];
    }
    if (needed > listsSize) {
        Trace(0, TRACE_COMMENTATOR, "CCommentator::LoadData: lists need %zu bytes, the file has %zu\n", needed, listsSize);
        return false;
    }

    m_Records.resize((size_t)count);
    for (size_t r = 0; r < count; r++) {
        const uint8_t *p = records + 4 + COMMENT_RECORD_SIZE * r;
        SPhraseRecord &record = m_Records[r];
        memcpy(record.m_Name, p + 8, COMMENT_NAME_SIZE);
        record.m_Name[COMMENT_NAME_SIZE - 1] = '\0';
        record.m_Condition = Get16(p + 100);
        record.m_Event = p[102];
        record.m_Required = Get32(p + 104);
        record.m_Optional = Get32(p + 108);
        record.m_Score = Get32(p + 112);
    }
    const uint8_t *entry = lists + 2 * COMMENT_LIST_COUNT;
    for (int i = 0; i < COMMENT_LIST_COUNT; i++) {
        m_Lists[i].resize((size_t)lengths[i]);
        for (int k = 0; k < lengths[i]; k++, entry += 2)
            m_Lists[i][(size_t)k] = (int16_t)Get16(entry);
    }
    return true;
}

void CCommentator::FreeData()
{
    m_Records.clear();
    for (std::vector<int16_t> &list : m_Lists)
        list.clear();
}

const SPhraseRecord *CCommentator::GetPhraseRecord(int index) const
{
    if (index < 0 || (size_t)index >= m_Records.size())
        return nullptr;
    return &m_Records[(size_t)index];
}

int CCommentator::GetListCount(int list) const
{
    if (list < 0 || list >= COMMENT_LIST_COUNT)
        return 0;
    return (int)m_Lists[list].size();
}
