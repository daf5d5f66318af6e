// CRefString: a string whose characters live in a buffer shared between
// copies and counted. The buffer is a header {reference count, length,
// capacity} followed by capacity + 1 characters (zero-terminated), taken with
// operator new[] and given back with operator delete[]. A count of -1 marks a
// buffer locked for direct writing: it is never shared, so copies of a locked
// string copy its characters. Anything that writes makes the buffer unique first.
#pragma once

class CRefString {
public:
    CRefString() : m_Chars(nullptr) {}
    CRefString(const char *text); // NOLINT: converts like a C string
    CRefString(const CRefString &other);
    ~CRefString() { Release(); }

    CRefString &operator=(const CRefString &other);
    CRefString &operator=(const char *text);
    // Replaces the characters, reusing the buffer when it is not shared and large enough.
    void Assign(const char *text, int length);
    // Drops this string's reference (the buffer is freed at 0) and becomes empty.
    void Release();

    void Append(const char *text, int length);
    CRefString &operator+=(const char *text);
    CRefString &operator+=(char c);
    CRefString &operator+=(const CRefString &other);
    friend CRefString operator+(const CRefString &a, const CRefString &b);
    friend CRefString operator+(const CRefString &a, const char *b);
    friend CRefString operator+(const char *a, const CRefString &b);

    // A writable buffer of at least minLength characters, unique to this string.
    char *GetBuffer(int minLength);
    // Ends direct writing: the new length, or the C-string length for -1.
    void ReleaseBuffer(int newLength = -1);
    // GetBuffer(0) and mark the buffer locked (count -1) until UnlockBuffer.
    char *LockBuffer();
    void UnlockBuffer();
    // Makes the capacity equal the length.
    void Shrink();
    // Copies the buffer when it is shared.
    void MakeUnique();

    const char *c_str() const { return m_Chars ? m_Chars : ""; }
    int GetLength() const { return m_Chars ? Data()->m_Length : 0; }
    int GetCapacity() const { return m_Chars ? Data()->m_Capacity : 0; }
    // The buffer's reference count: 0 when empty, -1 when locked.
    int RefCount() const { return m_Chars ? Data()->m_Refs : 0; }
    bool IsEmpty() const { return GetLength() == 0; }

private:
    struct Header {
        int m_Refs;
        int m_Length;
        int m_Capacity;
    };

    Header *Data() const { return reinterpret_cast<Header *>(m_Chars) - 1; }
    bool Shared() const { return m_Chars && Data()->m_Refs > 1; }
    // A new buffer (count 1) holding length characters of text, with room for capacity.
    static char *NewBuffer(const char *text, int length, int capacity);
    static void FreeBuffer(char *chars);
    // Points this string at chars, dropping its old buffer; chars may be made from the old one.
    void Replace(char *chars);

    char *m_Chars;
};
