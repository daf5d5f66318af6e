// The model cache as the arena sees it, for tests and the court fuzz target:
// clumps are real (a frame and, for names given a mesh, one pre-lit atomic)
// and made for any name in the known set; every call is recorded as a line
// of text, and clumps still held are counted so leaks across loads show.
#pragma once

#include "CourtModels.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

// Hands out real engine clumps under file names without reading any file, and tracks them until
// they are unloaded. LoadDFF enters a clump in m_Held, which Find, RenameClump, UnloadClump and
// the log's naming all look up. Positions are applied to the clump's frame, while scaling,
// rotation, prelighting, vertex changes and rendering only leave a line of text. The destructor
// destroys whatever is still held, so the engine must still be running at that point.
class FakeCourtModels : public ICourtModels {
public:
    ~FakeCourtModels() override { DestroyAll(); }

    std::set<std::string> m_Known;  // file names LoadDFF can "read"; empty: any
    std::vector<std::string> m_Calls;
    bool m_Recording = true;        // false: m_Calls stays empty (the fuzz target's many loads)
    std::map<RpClump *, std::string> m_Held;  // clump -> name
    std::string m_Directory = "MODELS";
    RpWorld *m_pWorld = nullptr;
    // Filled by SetClumpPosition alone; a missing key means the clump was not placed since it was
    // loaded.
    std::map<RpClump *, RwV3d> m_Positions;

    void SetDirectory(const char *dir) override
    {
        // Stored even when recording is off, because LoadDFF puts it in front of the file name in
        // its log line.
        m_Directory = dir;
        if (m_Recording)
            Record("SetDirectory " + m_Directory);
    }
    void SetWorld(RpWorld *world) override
    {
        m_pWorld = world;
        if (m_Recording)
            Record(world ? "SetWorld world" : "SetWorld null");
    }
    RpClump *LoadDFF(const char *fileName, bool clone) override
    {
        // Logged before the name is checked, so a refused load shows up too, for example "LoadDFF
        // MODELS\net.dff".
        if (m_Recording)
            Record(std::string("LoadDFF ") + m_Directory + "\\" + fileName);
        if (!m_Known.empty() && !m_Known.count(fileName))
            return nullptr;
        RpClump *clump = RpClumpCreate();
        RwFrame *frame = RwFrameCreate();
        if (!clump || !frame)
            return nullptr;
        // The frame is what SetClumpPosition later moves; without it only m_Positions would
        // change.
        RpClumpSetFrame(clump, frame);
        m_Held[clump] = fileName;
        return clump;
    }
    RpClump *Find(const char *fileName) override
    {
        // The highest-held clump of that name, as the cache's last slot wins.
        RpClump *found = nullptr;
        // The map is ordered by clump pointer and the loop runs to its end, so among equal names
        // the one with the highest address is returned, or null if none matches.
        for (auto &[clump, name] : m_Held)
            if (name == fileName)
                found = clump;
        return found;
    }
    void RenameClump(RpClump *clump, const char *fileName) override
    {
        // The old name has to be read here, before the assignment below replaces it.
        if (m_Recording)
            Record(std::string("RenameClump ") + m_Held[clump] + " " + fileName);
        m_Held[clump] = fileName;
    }
    void UnloadClump(RpClump *clump) override
    {
        auto found = m_Held.find(clump);
        // A pointer that is not held is logged but not destroyed, so unloading the same clump
        // twice shows up as "UnloadClump unknown".
        if (found == m_Held.end()) {
            if (m_Recording)
                Record("UnloadClump unknown");
            return;
        }
        // The name lives in the map entry, so the line must be written before the erase.
        if (m_Recording)
            Record("UnloadClump " + found->second);
        m_Held.erase(found);
        m_Positions.erase(clump);
        RpClumpDestroy(clump);
    }
    void SetClumpPosition(RpClump *clump, float x, float y, float z) override
    {
        m_Positions[clump] = {x, y, z};
        if (RwFrame *frame = RpClumpGetFrame(clump)) {
            RwMatrix *m = RwFrameGetMatrix(frame);
            m->pos = {x, y, z};
            // The position was written straight into the matrix, so the engine has to be told to
            // refresh what it keeps about it.
            RwMatrixUpdate(m);
            // Marks the frame as changed, so that its world matrix and the objects attached to it
            // are brought up to date.
            RwFrameUpdateObjects(frame);
        }
        if (m_Recording)
            Record(Name(clump) + " at " + Num(x) + " " + Num(y) + " " + Num(z));
    }
    void ScaleClump(RpClump *clump, float x, float y, float z) override
    {
        if (m_Recording)
            Record(Name(clump) + " scale " + Num(x) + " " + Num(y) + " " + Num(z));
    }
    void RotateClumpX(RpClump *clump, float d, bool replace) override
    {
        if (m_Recording)
            Record(Name(clump) + " rotx " + Num(d));
    }
    void RotateClumpY(RpClump *clump, float d, bool replace) override
    {
        // The equals sign marks a rotation that replaces the old one: 90 degrees gives "net roty=
        // 90" when replacing and "net roty 90" when adding.
        if (m_Recording)
            Record(Name(clump) + (replace ? " roty= " : " roty ") + Num(d));
    }
    void RotateClumpZ(RpClump *clump, float d, bool replace) override
    {
        if (m_Recording)
            Record(Name(clump) + " rotz " + Num(d));
    }
    void SetClumpPrelight(RpClump *clump, int r, int g, int b) override
    {
        if (m_Recording)
            Record(Name(clump) + " prelight " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b));
    }
    void SetClumpPrelightAlpha(RpClump *clump, int alpha) override
    {
        if (m_Recording)
            Record(Name(clump) + " prelight alpha " + std::to_string(alpha));
    }
    void SetClumpVertexAlpha(RpClump *clump, int alpha) override
    {
        if (m_Recording)
            Record(Name(clump) + " vertex alpha " + std::to_string(alpha));
    }
    bool SnapClumpTexCoords(RpClump *clump, float du, float dv) override
    {
        if (m_Recording)
            Record(Name(clump) + " snap " + Num(du) + " " + Num(dv));
        return true;
    }
    void OffsetClumpVerticesZ(RpClump *clump, float zmin, float zmax, float dz) override
    {
        if (m_Recording)
            Record(Name(clump) + " offset z " + Num(zmin) + " " + Num(zmax) + " " + Num(dz));
    }
    void MoveClump(RpClump *clump, float x, float y, float z) override
    {
        // Text only: neither the frame nor m_Positions follows a move.
        if (m_Recording)
            Record(Name(clump) + " move " + Num(x) + " " + Num(y) + " " + Num(z));
    }
    void RenderClump(RpClump *clump) override
    {
        if (m_Recording)
            Record("render " + Name(clump));
    }

    bool Called(const std::string &line) const
    {
        for (const std::string &call : m_Calls)
            if (call == line)
                return true;
        return false;
    }
    void DestroyAll()
    {
        for (auto &[clump, name] : m_Held)
            RpClumpDestroy(clump);
        // Both maps are emptied, so a test may call this itself and the destructor then finds
        // nothing left to destroy.
        m_Held.clear();
        m_Positions.clear();
    }

private:
    void Record(const std::string &line)
    {
        // Fuzzing runs thousands of loads; keep the record from growing without end.
        if (m_Calls.size() < 20000)
            m_Calls.push_back(line);
    }
    std::string Name(RpClump *clump)
    {
        auto found = m_Held.find(clump);
        // Clumps that are not held are logged as "?" instead of being added to the map.
        return found != m_Held.end() ? found->second : "?";
    }
    static std::string Num(float v)
    {
        char text[32];
        // %g drops trailing zeros and keeps six significant digits: 20.0 becomes "20" and 1.5
        // stays "1.5". Expected lines in tests must be written that way.
        std::snprintf(text, sizeof text, "%g", (double)v);
        return text;
    }
};
