// Recording stand-in for what the character code asks of the application:
// image paths set, common-dictionary switches, unqueued loads and a loaded-bytes
// counter the test moves. Installed for a test's life.
#pragma once

#include "CharFile.h"

#include <string>
#include <vector>

class FakeCharFileServices : public ICharFileServices {
public:
    FakeCharFileServices() { SetCharFileServices(this); }
    ~FakeCharFileServices() override { SetCharFileServices(nullptr); }
    FakeCharFileServices(const FakeCharFileServices &) = delete;
    FakeCharFileServices &operator=(const FakeCharFileServices &) = delete;

    void SetImagePath(const char *dir) override { m_ImagePaths.push_back(dir); }
    void UseCommonTexDictionary() override
    {
        m_CommonSwitches++;
        if (m_Common != nullptr)
            RwTexDictionarySetCurrent(m_Common);
    }
    void UnqueueCharacterModel(CCharFile *file, CAnimChar *requester, int index) override
    {
        m_Unqueued.push_back(index);
        (void)file;
        (void)requester;
    }
    long GetLoadedBytes() override { return m_LoadedBytes += m_BytesPerLoad; }
    void QueueCharacterModel(CCharFile *file, CAnimChar *requester, int index) override
    {
        m_Queued.push_back(index);
        (void)file;
        (void)requester;
    }

    std::vector<std::string> m_ImagePaths;
    int m_CommonSwitches = 0;
    RwTexDictionary *m_Common = nullptr; // made current by UseCommonTexDictionary when set
    std::vector<int> m_Unqueued;
    std::vector<int> m_Queued;
    long m_LoadedBytes = 0;
    long m_BytesPerLoad = 0; // added on every query
};
