// CCharTexDictionary: naming, reference-counted create, read and destroy.
// Its reports keep the line numbers the roster's scripts have always shown.
#include "CharTexDictionary.h"

#include "trace.h"

#include <cstdio>
#include <cstring>

namespace {

// The line is passed in by hand, so moving code in this file does not change the number a report
// shows.
void Assert(int line, const char *expression)
{
    TraceAssertFailed("Script.cpp", line, expression);
}

// The buffer must hold CHAR_TEXTURE_NAME_SIZE bytes; a null name is stored as an empty one.
void CopyName(char *out, const char *name)
{
    snprintf(out, CHAR_TEXTURE_NAME_SIZE, "%s", name != nullptr ? name : "");
}

} // namespace

CCharTexDictionary::CCharTexDictionary()
{
    memset(m_Textures, 0, sizeof(m_Textures));
    m_NeckTexture = nullptr;
    m_ReadFromFile = 0;
    memset(m_BodyNames, 0, sizeof(m_BodyNames));
    memset(m_HeadNames, 0, sizeof(m_HeadNames));
    memset(m_Name, 0, sizeof(m_Name));
    m_pDict = nullptr;
    m_RefCount = 0;
}

// Nothing is released here: the engine dictionary goes only through Destroy, so each counted
// Create or Read needs its own Destroy first.
CCharTexDictionary::~CCharTexDictionary() = default;

void CCharTexDictionary::SetName(const char *name, const char *directory)
{
    int length = directory != nullptr
                     ? snprintf(m_Name, sizeof(m_Name), "%s\\chars\\%s.txd", directory, name)
                     : snprintf(m_Name, sizeof(m_Name), "chars\\%s.txd", name);
    // snprintf returns the length the full text needs, so a result of 20 or more means it was cut.
    // Without a directory the fixed parts take 10 characters: a 9-letter name gives 19 and fits, a
    // 10-letter one gives 20 and is refused. Emptying the name makes Create and Read fail instead
    // of using a truncated path.
    if (length < 0 || length >= (int)sizeof(m_Name)) {
        Assert(71, "strlen(m_Name) < sizeof(m_Name)");
        m_Name[0] = '\0';
    }
}

bool CCharTexDictionary::SetBodyTextureName(int index, const char *name)
{
    if (index < 0 || index >= CHAR_BODY_NAMES)
        return false;
    CopyName(m_BodyNames[index], name);
    return true;
}

bool CCharTexDictionary::SetHeadTextureName(int index, const char *name)
{
    if (index < 0 || index >= CHAR_HEAD_NAMES)
        return false;
    CopyName(m_HeadNames[index], name);
    return true;
}

const char *CCharTexDictionary::GetBodyTextureName(int index) const
{
    // An index out of range reads the same as a name never set, and the result is never null.
    return index >= 0 && index < CHAR_BODY_NAMES ? m_BodyNames[index] : "";
}

const char *CCharTexDictionary::GetHeadTextureName(int index) const
{
    return index >= 0 && index < CHAR_HEAD_NAMES ? m_HeadNames[index] : "";
}

// Shares one count with Read, so only a call that finds it at zero reaches the engine. A failure
// leaves the count alone, and a later call tries again.
bool CCharTexDictionary::Create()
{
    Trace(10, TRACE_SCRIPT, "CCharTexDictionary::Create() entry\n");
    bool ok = true;
    if (m_Name[0] == '\0') {
        Assert(126, "*m_Name");
        ok = false;
    } else if (m_RefCount == 0) {
        // A dictionary held at count zero is reported, then kept and counted; overwriting the
        // pointer would lose it.
        if (m_pDict != nullptr)
            Assert(128, "!m_pDict");
        Trace(5, TRACE_SCRIPT, "Creating texture dictionary %s\n", m_Name);
        if (m_pDict == nullptr)
            m_pDict = RwTexDictionaryCreate();
        if (m_pDict == nullptr) {
            Trace(0, TRACE_SCRIPT, "  Could not create TD (?!?)\n");
            ok = false;
        }
    }
    if (ok)
        m_RefCount++;
    Trace(10, TRACE_SCRIPT, "CCharTexDictionary::Create() exit\n");
    return ok;
}

// Joining a dictionary that Create already made only adds a reference: the file is not opened and
// m_ReadFromFile stays 0.
bool CCharTexDictionary::Read()
{
    Trace(10, TRACE_SCRIPT, "CCharTexDictionary::Read() entry\n");
    bool ok = true;
    if (m_Name[0] == '\0') {
        Assert(82, "*m_Name");
        ok = false;
    } else if (m_RefCount == 0) {
        if (m_pDict != nullptr)
            Assert(84, "!m_pDict");
        Trace(5, TRACE_SCRIPT, "Reading texture dictionary %s\n", m_Name);
        // The stream is also null when a dictionary is already held, so the chain below must test
        // m_pDict before it takes a null stream for a failed open.
        RwStream *stream = m_pDict == nullptr ? RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, m_Name) : nullptr;
        if (m_pDict != nullptr) {
            // Already holds one: keep it rather than leak it.
        } else if (stream == nullptr) {
            Trace(-1, TRACE_SCRIPT, "  Cannot open %s\n", m_Name);
            ok = false;
        } else if (!RwStreamFindChunk(stream, rwID_TEXDICTIONARY, nullptr, nullptr)) {
            Trace(-1, TRACE_SCRIPT, "  Cannot find TD chunk\n");
            ok = false;
        } else if ((m_pDict = RwTexDictionaryStreamRead(stream)) == nullptr) {
            Trace(-1, TRACE_SCRIPT, "  Cannot read TD from TD chunk\n");
            ok = false;
        } else {
            Trace(5, TRACE_SCRIPT, "  Finished\n");
            m_ReadFromFile = 1;
        }
        // One close serves success and every failure after the open.
        if (stream != nullptr)
            RwStreamClose(stream, nullptr);
    }
    if (ok)
        m_RefCount++;
    Trace(10, TRACE_SCRIPT, "CCharTexDictionary::Read() exit\n");
    return ok;
}

bool CCharTexDictionary::Write()
{
    Trace(10, TRACE_SCRIPT, "CCharTexDictionary::Write() entry\n");
    if (!m_ReadFromFile)
        Trace(-1, TRACE_SCRIPT, "  Could not open file %s for writing\n", m_Name);
    Trace(10, TRACE_SCRIPT, "CCharTexDictionary::Write() exit\n");
    return false;
}

// The texture pointers are cleared on every call, even while references remain. After two Reads
// the first Destroy leaves the count at 1 and the dictionary alive, the second destroys it, and a
// third is only logged, so the count never goes negative.
void CCharTexDictionary::Destroy()
{
    Trace(10, TRACE_SCRIPT, "CCharTexDictionary::Destroy() entry\n");
    memset(m_Textures, 0, sizeof(m_Textures));
    m_NeckTexture = nullptr;
    // An empty name is only reported; the reference is still released below.
    if (m_Name[0] == '\0')
        Assert(197, "*m_Name");
    if (m_RefCount > 0) {
        if (m_pDict == nullptr)
            Assert(199, "m_pDict");
        if (--m_RefCount == 0) {
            Trace(0, TRACE_SCRIPT, "Destroying texture dictionary %s (refCount = %d)\n", m_Name, m_RefCount);
            if (m_pDict != nullptr)
                RwTexDictionaryDestroy(m_pDict);
            // With the pointer null and the count at zero, the next Create or Read starts afresh
            // under the name still stored.
            m_pDict = nullptr;
            m_ReadFromFile = 0;
        }
    } else {
        Trace(0, TRACE_SCRIPT, "Not destroying texture dictionary %s (it is unreferenced!)\n", m_Name);
    }
    Trace(10, TRACE_SCRIPT, "CCharTexDictionary::Destroy() exit\n");
}
