// CMenuCommand: one recorded statement of a handler body, its keyword token
// and the rest of its line, parsed again at every execution.
#pragma once

#include "MenuNode.h"

class CMenuCommand : public CMenuNode {
public:
    // With preallocate the command starts with a 256-byte text buffer (the
    // pooled commands of the local effects); without it the text is null.
    explicit CMenuCommand(bool preallocate = false);
    ~CMenuCommand() override;

    void SetToken(int token)
    {
        m_Token = token;
        m_Refused = false;
    }
    int GetToken() const { return m_Token; }
    // Null empties an existing buffer; a text that does not fit gets a new
    // buffer of its length + 4; "" leaves a command without buffer as it is.
    // False when a new buffer could not be had (the text is then null).
    bool SetText(const char *text);
    // The text, "" when there is none (so readers never see null).
    const char *GetText() const { return m_Text != nullptr ? m_Text : ""; }
    int GetCapacity() const { return m_Capacity; }
    // Whether a run has already refused the command (and said so in the log).
    bool IsRefused() const { return m_Refused; }
    void SetRefused() { m_Refused = true; }

private:
    int m_Token;      // -1 until set
    char *m_Text;     // owned
    int m_Capacity;   // bytes of m_Text
    bool m_Refused = false;
};
