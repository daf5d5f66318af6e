// The loading queue on character files; see CharFileLoading.h.
#include "CharFileLoading.h"

#include "PlayerSequence.h"
#include "Player.h"
#include "TennisApp.h"
#include "rpspline.h"
#include "trace.h"

#include <cstring>

// Lets the loading queue work on character files through small per-record adapters, and routes the
// character code's load requests into that queue. A request passes from QueueCharacterModel
// through ViewOf, which finds or makes the file's view, into the queue, which then calls back
// through GetCharacter and GetSequence to do the loading. The queue tells files apart by the
// address of their view and keeps that address as a plain pointer, so a view has to outlive its
// queue entries.
class CCharFileLoading::CModel : public ILoadingModel {
public:
    CModel(CCharFile *file, int index) : m_pFile(file), m_Index(index) {}
    // A missing record answers true here and 0 from GetAtomicCount, so the queue goes straight to
    // Load, which does nothing, and then removes the entry instead of retrying it.
    bool AreTexturesLoaded() override { return Data() == nullptr || Data()->TexDictLoaded(); }
    void LoadTextures() override
    {
        if (CCharacterData *data = Data())
            data->LoadTextures();
    }
    // A model loaded meanwhile by its own file (a court placing its officials
    // between two steps) is not loaded again: a second load would take the
    // file's shared models twice and keep the first copies for ever.
    void Load() override
    {
        CCharacterData *data = Data();
        if (data == nullptr)
            return;
        if (data->IsLoaded()) {
            Trace(0, TRACE_MAIN, "Character %s was loaded meanwhile\n", data->m_Name);
            return;
        }
        data->Load("");
    }
    int GetAtomicCount() override { return Data() != nullptr ? Data()->m_nAtomics : 0; }
    void Destroy() override
    {
        if (CCharacterData *data = Data())
            data->Destroy();
    }

private:
    CCharacterData *Data() const { return m_pFile->GetCharacter(m_Index); }
    CCharFile *m_pFile;
    int m_Index;
};

class CCharFileLoading::CSequence : public ILoadingSequence {
public:
    CSequence(CCharFile *file, int index) : m_pFile(file), m_Index(index) {}
    // A missing record counts as loaded, so the queue steps past it.
    bool IsLoaded() override { return Data() == nullptr || Data()->m_pAnimation != nullptr; }
    const char *GetAnimationName() override { return Data() != nullptr ? Data()->m_Name : ""; }
    const char *GetName() override { return Data() != nullptr ? Data()->m_File : ""; }
    void Read() override
    {
        CSequenceData *data = Data();
        if (data == nullptr)
            return;
        data->Read("", true);
        // The two turns off one foot travel too far for the players' steps.
        if (data->m_pSpline != nullptr &&
            (std::strcmp(data->m_Name, "282 - 180 off right foot") == 0 ||
             std::strcmp(data->m_Name, "282 - 180 off left foot") == 0)) {
            const RwInt32 count = RpSplineGetNumControlPoints(data->m_pSpline);
            for (RwInt32 i = 0; i < count; i++) {
                RwV3d point;
                if (RpSplineGetControlPoint(data->m_pSpline, i, &point) == nullptr)
                    continue;
                // Scales about the origin and in place: a point at z = 2 moves to 1.12. A second
                // pass over the same spline would leave 0.3136 of the distance, so this must run
                // once per read.
                RwV3dScale(&point, &point, 0.56f);
                RpSplineSetControlPoint(data->m_pSpline, i, &point);
            }
        }
    }

private:
    CSequenceData *Data() const { return m_pFile->GetSequence(m_Index); }
    CCharFile *m_pFile;
    int m_Index;
};

CCharFileLoading::CCharFileLoading(CCharFile *file) : m_pFile(file) {}
CCharFileLoading::~CCharFileLoading() = default;

// Fills the list up to the index asked for, so position and record index agree: asking for 3 first
// makes adapters 0 to 3. An index out of range gives null, and the queue drops such an entry.
ILoadingModel *CCharFileLoading::GetCharacter(int model)
{
    if (m_pFile == nullptr || model < 0 || model >= m_pFile->GetCharacterCount())
        return nullptr;
    while ((int)m_Models.size() <= model)
        m_Models.push_back(std::make_unique<CModel>(m_pFile, (int)m_Models.size()));
    return m_Models[(size_t)model].get();
}

ILoadingSequence *CCharFileLoading::GetSequence(int index)
{
    if (m_pFile == nullptr || index < 0 || index >= m_pFile->GetSequenceCount())
        return nullptr;
    while ((int)m_Sequences.size() <= index)
        m_Sequences.push_back(std::make_unique<CSequence>(m_pFile, (int)m_Sequences.size()));
    return m_Sequences[(size_t)index].get();
}

void CCharFileLoading::FreeTempLoadBuffers()
{
    if (m_pFile != nullptr)
        m_pFile->FreeTempLoadBuffers();
}

bool CCharFileLoading::IsPlayerSequence(const char *animationName) { return IsPlayerSequenceAnimation(animationName); }

void CCharFileLoading::BuildAnimLists()
{
    if (m_pFile != nullptr)
        CPlayer::BuildAnimLists(m_pFile);
}

void CCharFileLoading::DestroyUnreferencedChars(const void *requester)
{
    // The queue carries the requester as an untyped pointer; the cast back holds because
    // QueueCharacterModel passes in a CAnimChar.
    if (m_pFile != nullptr)
        m_pFile->DestroyUnreferencedChars(static_cast<CAnimChar *>(const_cast<void *>(requester)));
}

// The leading :: reaches the global function; without it the method would call itself without end.
void CAppCharFileServices::SetImagePath(const char *dir) { ::SetImagePath(dir); }

void CAppCharFileServices::UseCommonTexDictionary()
{
    if (CTennisApp *app = GetTennisApp())
        app->UseCommonTexDictionary();
}

CCharFileLoading *CAppCharFileServices::ViewOf(CCharFile *file)
{
    if (file == nullptr)
        return nullptr;
    // A second view of the same file would defeat the queue's duplicate test and its comparison
    // with the player file.
    for (auto &view : m_Views)
        if (view->GetFile() == file)
            return view.get();
    m_Views.push_back(std::make_unique<CCharFileLoading>(file));
    return m_Views.back().get();
}

// Destroys the view together with its model and sequence adapters, so the file's entries and any
// picked job must have left the queue first.
void CAppCharFileServices::Forget(CCharFile *file)
{
    for (size_t i = 0; i < m_Views.size(); i++)
        if (m_Views[i]->GetFile() == file) {
            m_Views.erase(m_Views.begin() + (long)i);
            return;
        }
}

void CAppCharFileServices::QueueCharacterModel(CCharFile *file, CAnimChar *requester, int index)
{
    CTennisApp *app = GetTennisApp();
    if (app == nullptr || file == nullptr)
        return;
    app->GetLoadingQueue().Queue(ViewOf(file), requester, index, app->IsDeferredLoading());
}

void CAppCharFileServices::UnqueueCharacterModel(CCharFile *file, CAnimChar *requester, int index)
{
    // A null file needs no test here: ViewOf gives null, and no entry matches it because Queue
    // refuses null files.
    if (CTennisApp *app = GetTennisApp())
        app->GetLoadingQueue().Unqueue(ViewOf(file), requester, index);
}

long CAppCharFileServices::GetLoadedBytes()
{
    CTennisApp *app = GetTennisApp();
    return app != nullptr ? app->GetLoadedBytes() : 0;
}

CAppCharFileServices &GetAppCharFileServices()
{
    static CAppCharFileServices services;
    return services;
}
