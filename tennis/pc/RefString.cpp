/*
 * Implements a copy-on-write string: copies share one counted buffer, and Assign and Append write
 * in place only when it has a single owner and enough room. m_Chars points just past the header,
 * so count, length and capacity are reached by stepping back from it; a null m_Chars is an empty
 * string with no buffer. The operators that change text go through Assign and Append, which
 * otherwise fill a new buffer before Replace drops the old one. GetBuffer and LockBuffer give raw
 * access, which ReleaseBuffer and UnlockBuffer end.
 */
#include "RefString.h"

#include "trace.h"

#include <cstring>

char *CRefString::NewBuffer(const char *text, int length, int capacity)
{
    if (capacity < length)
        capacity = length;
    // One block holds header, characters and terminator: with 4-byte ints, capacity 5 takes 12 + 5
    // + 1 = 18 bytes.
    char *block = new char[sizeof(Header) + static_cast<size_t>(capacity) + 1];
    auto *header = reinterpret_cast<Header *>(block);
    header->m_Refs = 1;
    header->m_Length = length;
    header->m_Capacity = capacity;
    char *chars = block + sizeof(Header);
    if (length > 0)
        memcpy(chars, text, static_cast<size_t>(length));
    chars[length] = '\0';
    return chars;
}

// chars must come from NewBuffer: stepping back over the header gives the address new[] returned,
// which delete[] needs.
void CRefString::FreeBuffer(char *chars) { delete[] (chars - sizeof(Header)); }

// Takes over the reference chars already carries, so the count is not raised here.
void CRefString::Replace(char *chars)
{
    Release();
    m_Chars = chars;
}

CRefString::CRefString(const char *text) : m_Chars(nullptr)
{
    int length = text ? static_cast<int>(strlen(text)) : 0;
    if (length > 0)
        m_Chars = NewBuffer(text, length, length);
}

CRefString::CRefString(const CRefString &other) : m_Chars(nullptr)
{
    if (other.m_Chars == nullptr)
        return;
    // Counting up from -1 would give 0 and lose the lock mark, so a locked source is copied; the
    // copy itself starts unlocked.
    if (other.Data()->m_Refs < 0) {
        m_Chars = NewBuffer(other.m_Chars, other.GetLength(), other.GetLength());
    } else {
        m_Chars = other.m_Chars;
        Data()->m_Refs++;
    }
}

CRefString &CRefString::operator=(const CRefString &other)
{
    // Covers self-assignment, where Release would clear other before it is read, and two strings
    // that already share a buffer.
    if (m_Chars == other.m_Chars)
        return *this;
    if (other.m_Chars != nullptr && other.Data()->m_Refs < 0) {
        Assign(other.m_Chars, other.GetLength());
        return *this;
    }
    Release();
    m_Chars = other.m_Chars;
    if (m_Chars != nullptr)
        Data()->m_Refs++;
    return *this;
}

CRefString &CRefString::operator=(const char *text)
{
    Assign(text, text ? static_cast<int>(strlen(text)) : 0);
    return *this;
}

void CRefString::Assign(const char *text, int length)
{
    if (length < 0 || (length > 0 && text == nullptr)) {
        TRACE_ASSERT(length >= 0 && (length == 0 || text != nullptr));
        return;
    }
    // A locked buffer does not count as shared, so it too is written in place. Length 0 keeps an
    // unshared buffer for reuse but swaps a shared one for null.
    if (m_Chars != nullptr && !Shared() && Data()->m_Capacity >= length) {
        memmove(m_Chars, text, static_cast<size_t>(length)); // the text may be our own
        Data()->m_Length = length;
        m_Chars[length] = '\0';
        return;
    }
    Replace(length > 0 ? NewBuffer(text, length, length) : nullptr);
}

void CRefString::Release()
{
    if (m_Chars == nullptr)
        return;
    Header *header = Data();
    // A locked buffer (-1) has only this owner.
    if (header->m_Refs <= 1)
        FreeBuffer(m_Chars);
    else
        header->m_Refs--;
    m_Chars = nullptr;
}

void CRefString::Append(const char *text, int length)
{
    if (length < 0 || (length > 0 && text == nullptr)) {
        TRACE_ASSERT(length >= 0 && (length == 0 || text != nullptr));
        return;
    }
    if (length == 0)
        return;
    int old = GetLength();
    if (m_Chars != nullptr && !Shared() && Data()->m_Capacity - old >= length) {
        memmove(m_Chars + old, text, static_cast<size_t>(length));
        Data()->m_Length = old + length;
        m_Chars[old + length] = '\0';
        return;
    }
    // Growth is exact: at length 5 and capacity 5, adding one character makes capacity 6, and the
    // next one allocates again.
    char *chars = NewBuffer(m_Chars, old, old + length);
    memcpy(chars + old, text, static_cast<size_t>(length)); // text may lie in the old buffer: still alive
    // NewBuffer recorded only the old length.
    reinterpret_cast<Header *>(chars)[-1].m_Length = old + length;
    chars[old + length] = '\0';
    Replace(chars);
}

CRefString &CRefString::operator+=(const char *text)
{
    Append(text, text ? static_cast<int>(strlen(text)) : 0);
    return *this;
}

CRefString &CRefString::operator+=(char c)
{
    Append(&c, 1);
    return *this;
}

CRefString &CRefString::operator+=(const CRefString &other)
{
    Append(other.m_Chars, other.GetLength());
    return *this;
}

CRefString operator+(const CRefString &a, const CRefString &b)
{
    CRefString result;
    // Room for both parts lets Append finish in place: "ab" + "cde" starts with length 2 and
    // capacity 5, leaving the 3 characters needed.
    result.Replace(CRefString::NewBuffer(a.m_Chars, a.GetLength(), a.GetLength() + b.GetLength()));
    result.Append(b.m_Chars, b.GetLength());
    return result;
}

CRefString operator+(const CRefString &a, const char *b)
{
    int length = b ? static_cast<int>(strlen(b)) : 0;
    CRefString result;
    result.Replace(CRefString::NewBuffer(a.m_Chars, a.GetLength(), a.GetLength() + length));
    result.Append(b, length);
    return result;
}

CRefString operator+(const char *a, const CRefString &b)
{
    int length = a ? static_cast<int>(strlen(a)) : 0;
    CRefString result;
    result.Replace(CRefString::NewBuffer(a, length, length + b.GetLength()));
    result.Append(b.m_Chars, b.GetLength());
    return result;
}

// The stored length does not change here, so a caller that writes a different length must follow
// with ReleaseBuffer.
char *CRefString::GetBuffer(int minLength)
{
    if (minLength < 0) {
        TRACE_ASSERT(minLength >= 0);
        minLength = 0;
    }
    if (m_Chars == nullptr || Shared() || Data()->m_Capacity < minLength) {
        int length = GetLength();
        int refs = m_Chars ? Data()->m_Refs : 1;
        char *chars = NewBuffer(m_Chars, length, minLength > length ? minLength : length);
        if (refs < 0)
            reinterpret_cast<Header *>(chars)[-1].m_Refs = -1; // a locked buffer stays locked
        Replace(chars);
    }
    return m_Chars;
}

void CRefString::ReleaseBuffer(int newLength)
{
    if (m_Chars == nullptr)
        return;
    Header *header = Data();
    // The search stops at the capacity: text that fills the buffer without a terminator gets
    // length m_Capacity, and the extra slot takes the zero.
    if (newLength == -1)
        newLength = static_cast<int>(strnlen(m_Chars, static_cast<size_t>(header->m_Capacity)));
    if (newLength < 0 || newLength > header->m_Capacity) {
        TRACE_ASSERT(newLength >= 0 && newLength <= header->m_Capacity);
        newLength = newLength < 0 ? 0 : header->m_Capacity;
    }
    header->m_Length = newLength;
    m_Chars[newLength] = '\0';
}

char *CRefString::LockBuffer()
{
    // Even an empty string gets a buffer here, so there is a header to mark; a shared one is
    // copied first, so the mark does not reach the other owners.
    char *chars = GetBuffer(0);
    Data()->m_Refs = -1;
    return chars;
}

void CRefString::UnlockBuffer()
{
    if (m_Chars != nullptr && Data()->m_Refs == -1)
        Data()->m_Refs = 1;
}

void CRefString::Shrink()
{
    if (m_Chars == nullptr || Data()->m_Length == Data()->m_Capacity)
        return;
    int refs = Data()->m_Refs;
    // The other owners of a shared buffer keep it at its old capacity; only this string moves to
    // the exact copy.
    char *chars = NewBuffer(m_Chars, GetLength(), GetLength());
    if (refs < 0)
        reinterpret_cast<Header *>(chars)[-1].m_Refs = -1;
    Replace(chars);
}

void CRefString::MakeUnique()
{
    // Keeps the capacity, so spare room survives the copy.
    if (Shared())
        Replace(NewBuffer(m_Chars, GetLength(), Data()->m_Capacity));
}
