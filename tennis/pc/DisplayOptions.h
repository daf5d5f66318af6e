// The user's display choice without a dialog: command-line options and the
// file "display.cfg", read into one record per source.
//
// Command line: "-subsystem N", "-videomode N" (an engine video-mode index)
// and "-windowed". File, one setting a line: "subsystem=N", "videomode=N",
// "windowed=1"; any other line is ignored with a trace line. The user writes
// the file; the program only reads it. Indices are checked against the engine
// later, by the chooser (DisplayDialog.h).
#pragma once

#include <cstddef>

struct CDisplayChoice {
    bool m_HasSubSystem = false;
    int m_SubSystem = 0;
    bool m_HasVideoMode = false;
    int m_VideoMode = 0;
    bool m_Windowed = false;

    // True when the source named anything at all.
    bool Any() const { return m_HasSubSystem || m_HasVideoMode || m_Windowed; }
};

// The display options among the words (other words are not ours and are skipped).
CDisplayChoice ParseDisplayCommandLine(int count, const char *const *words);

// The settings of a display.cfg text of that many bytes (no terminator needed).
CDisplayChoice ParseDisplayConfigText(const char *text, size_t length);

// The settings of the file; an empty choice when it is missing or cannot be
// read (the latter with a trace line). Of a longer file only the whole lines
// within the first kMaxDisplayConfigBytes are read, and a trace line names the
// first line left unread.
constexpr size_t kMaxDisplayConfigBytes = 16384;
CDisplayChoice ReadDisplayConfig(const char *path);
